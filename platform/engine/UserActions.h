#pragma once
// What a person can do to the views of the loaded scene, addressed by path
// from the scene root ("MainCanvas/Contact/AddBtn"). Shared by the headless
// driver and the scene tests so both refuse what a user could not do: a view
// that is hidden, not interactable or under an open pop-up cannot be tapped.
// Each action returns an empty text when done, otherwise why it was refused.
#include <string>
#include <string_view>

#include "platform/engine/View.h"

namespace qv {

class AppProcess;

namespace actions {

// The view at PATH below the scene root, or nullptr.
View* resolve(AppProcess& app, std::string_view path);
// "no view at 'A/B/X': 'A/B' has children 'C', 'D'" for a path that does not resolve.
std::string describeMissing(AppProcess& app, std::string_view path);

// The view a tap at PATH lands on: the view itself when it takes clicks,
// else its nearest ancestor that does (a button's label taps the button).
View* tapTarget(View& view);
// Why a tap at PATH would be refused; empty when a user could tap it.
std::string whyNotTappable(AppProcess& app, std::string_view path);

// Taps: a button runs its click handlers, a toggle flips, an input field
// takes the focus (the on-screen keyboard comes up).
std::string tap(AppProcess& app, std::string_view path);
// Focuses the input field and replaces its content as typing would.
std::string type(AppProcess& app, std::string_view path, const std::string& text);
// Ends the edit of an input field (the keyboard's return key).
std::string submit(AppProcess& app, std::string_view path);
// Flips a toggle.
std::string toggle(AppProcess& app, std::string_view path);
// Flings a scroll area towards a normalised position; the movement plays over
// the following frames and dies down there.
std::string scroll(AppProcess& app, std::string_view path, Vec2 target);
// Drags a scroll area to a normalised position and lets go without a fling.
std::string drag(AppProcess& app, std::string_view path, Vec2 target);

}  // namespace actions
}  // namespace qv
