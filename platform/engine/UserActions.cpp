/*
 * Carries out user actions on views found by path and answers with an empty string or the reason
 * for refusal. The checks come first (does the path resolve, is the view shown and uncovered, does
 * its state allow the action), so a refused action changes nothing. A tap goes to the nearest
 * ancestor that takes clicks, while the other actions go through reach() and want a view of the
 * exact kind at the path. Handlers run inside the call, so a view may be hidden or destroyed by
 * the time an action returns.
 */
#include "platform/engine/UserActions.h"

#include "platform/AppProcess.h"

namespace qv::actions {

namespace {

// Texts here are appended piece by piece: GCC 12 warns falsely (-Wrestrict)
// on chains of "text" + std::string in Release builds.
std::string quoted(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q += '\'';
    q += s;
    q += '\'';
    return q;
}

bool takesClicks(const View& v) {
    return !v.onClick.empty() || v.kind == ViewKind::Button || v.kind == ViewKind::Toggle ||
           v.kind == ViewKind::Input;
}

// Pop-ups are drawn over everything else: an open pop-up that does not hold
// the view covers it, unless the view is in a pop-up drawn after that one.
const View* coveringPopup(AppProcess& app, const View& target) {
    View* root = app.scenes().root();
    if (!root) return nullptr;
    bool inPopup = false;
    // The search includes the target itself, so a pop-up counts as being inside a pop-up.
    for (const View* up = &target; up && !inPopup; up = up->parent()) inPopup = up->modal;
    const View* cover = nullptr;
    bool seen = false;
    root->forEachActive([&](View& v) {
        if (&v == &target) {
            seen = true;
            return;
        }
        // The first match is kept. With pop-ups A and B open in that order, a view in A is covered
        // by B, a view in B is not covered by A, and a view outside both is covered by A.
        if (cover || !v.modal || (inPopup && !seen)) return;
        // A pop-up that holds the target does not cover it.
        for (const View* up = target.parent(); up; up = up->parent())
            if (up == &v) return;
        cover = &v;
    });
    return cover;
}

// A shown view is also one no pop-up covers.
std::string whyNotShown(AppProcess& app, const View& v, std::string_view path) {
    if (!v.activeInHierarchy()) {
        const View* hidden = &v;
        // The loop runs up to the root without stopping, so the outermost hidden view is named:
        // with A and A/B both hidden, the message for A/B/C names A.
        for (const View* up = &v; up; up = up->parent())
            if (!up->activeSelf()) hidden = up;
        if (hidden == &v) return quoted(path) + " is hidden";
        return quoted(path) + " is hidden (its ancestor " + quoted(hidden->path()) + " is hidden)";
    }
    if (const View* popup = coveringPopup(app, v))
        return quoted(path) + " is covered by the open pop-up " + quoted(popup->path());
    return {};
}

// Resolves PATH to a view of the wanted kind that is shown; `out` gets it.
std::string reach(AppProcess& app, std::string_view path, ViewKind kind, const char* what,
                  View*& out) {
    View* v = resolve(app, path);
    if (!v) return describeMissing(app, path);
    if (v->kind != kind) return quoted(path) + " is not " + what;
    if (auto why = whyNotShown(app, *v, path); !why.empty()) return why;
    // Set only on success; the callers use their pointer only after an empty answer.
    out = v;
    return {};
}

}  // namespace

View* resolve(AppProcess& app, std::string_view path) {
    View* root = app.scenes().root();
    if (!root) return nullptr;
    if (path.empty()) return root;
    return root->find(path);
}

std::string describeMissing(AppProcess& app, std::string_view path) {
    View* cur = app.scenes().root();
    if (!cur) return "no scene is loaded";
    std::string_view rest = path;
    std::string walked;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Empty parts are skipped as in View::find, so "A//B" means "A/B" in both places.
        if (part.empty()) continue;
        View* next = cur->child(part);
        // For "A/X/Y", where A has children B and C, the walk stops at X and says: no view at
        // 'A/X/Y': 'A' has children 'B', 'C'.
        if (!next) {
            std::string msg = "no view at ";
            msg += quoted(path);
            msg += ": ";
            msg += walked.empty() ? std::string("the scene root") : quoted(walked);
            msg += " has ";
            if (cur->children().empty()) return msg + "no children";
            msg += "children ";
            for (size_t i = 0; i < cur->children().size(); ++i) {
                if (i) msg += ", ";
                msg += quoted(cur->children()[i]->name);
            }
            return msg;
        }
        if (!walked.empty()) walked += '/';
        walked += part;
        cur = next;
    }
    // Reached when each part does resolve, or when the path holds no parts at all.
    return "no view at " + quoted(path);
}

// The interactable flag plays no part in the search, so a disabled button stops it and the tap
// does not pass on to a clickable view further out.
View* tapTarget(View& view) {
    for (View* v = &view; v; v = v->parent())
        if (takesClicks(*v)) return v;
    return nullptr;
}

std::string whyNotTappable(AppProcess& app, std::string_view path) {
    View* v = resolve(app, path);
    if (!v) return describeMissing(app, path);
    // This also settles that the tap target is active, since the ancestors of an active view are
    // active themselves.
    if (auto why = whyNotShown(app, *v, path); !why.empty()) return why;
    View* target = tapTarget(*v);
    if (!target) return "nothing at " + quoted(path) + " takes a tap";
    if (!target->interactable) {
        if (target == v) return quoted(path) + " is not interactable";
        return quoted(path) + " is not interactable (its button " + quoted(target->path()) +
               " is not)";
    }
    if (target->kind == ViewKind::Input && target->readOnly)
        return quoted(path) + " is a read-only field";
    return {};
}

std::string tap(AppProcess& app, std::string_view path) {
    if (auto why = whyNotTappable(app, path); !why.empty()) return why;
    // Neither pointer can be null here: whyNotTappable() has just refused missing views and views
    // without a target, and nothing has run in between.
    View& target = *tapTarget(*resolve(app, path));
    switch (target.kind) {
        case ViewKind::Toggle:
            target.setToggle(!target.isOn);
            break;
        case ViewKind::Input:
            target.focused = true;
            app.input.keyboardVisible = true;
            break;
        default:
            // A tap elsewhere puts the on-screen keyboard away.
            app.input.keyboardVisible = false;
            target.click();
            break;
    }
    return {};
}

std::string type(AppProcess& app, std::string_view path, const std::string& text) {
    View* v = nullptr;
    if (auto why = reach(app, path, ViewKind::Input, "an input field", v); !why.empty()) return why;
    if (!v->interactable) return quoted(path) + " is not interactable";
    if (v->readOnly) return quoted(path) + " is a read-only field";
    v->focused = true;
    app.input.keyboardVisible = true;
    // Focus and keyboard are set first, so the change handlers already see the field being edited.
    // The text may be cut to the character limit, and the handlers stay silent when it equals the
    // present content.
    v->setInputText(text);
    return {};
}

std::string submit(AppProcess& app, std::string_view path) {
    View* v = nullptr;
    if (auto why = reach(app, path, ViewKind::Input, "an input field", v); !why.empty()) return why;
    // The keyboard goes down before the handlers run, so one that brings it up again for another
    // field is not overruled.
    app.input.keyboardVisible = false;
    v->endEdit();
    return {};
}

std::string toggle(AppProcess& app, std::string_view path) {
    View* v = nullptr;
    if (auto why = reach(app, path, ViewKind::Toggle, "a toggle", v); !why.empty()) return why;
    if (!v->interactable) return quoted(path) + " is not interactable";
    v->setToggle(!v->isOn);
    return {};
}

std::string scroll(AppProcess& app, std::string_view path, Vec2 target) {
    View* v = nullptr;
    if (auto why = reach(app, path, ViewKind::Scroll, "a scroll area", v); !why.empty()) return why;
    // Out-of-range positions are refused here, whereas View::setScroll and View::scrollTo would
    // silently clamp them.
    if (target.x < 0 || target.x > 1 || target.y < 0 || target.y > 1)
        return "scroll position must lie between 0 and 1";
    // This only sets the glide going; runUpdate() moves the area in later frames.
    v->scrollTo(target);
    return {};
}

std::string drag(AppProcess& app, std::string_view path, Vec2 target) {
    View* v = nullptr;
    if (auto why = reach(app, path, ViewKind::Scroll, "a scroll area", v); !why.empty()) return why;
    if (target.x < 0 || target.x > 1 || target.y < 0 || target.y > 1)
        return "scroll position must lie between 0 and 1";
    v->beginDrag();
    // setScroll() marks movement only when the position changes, so this makes a drag to the
    // current position count as movement too.
    v->contentMoved = true;
    v->setScroll(target);
    v->endDrag();
    return {};
}

}  // namespace qv::actions
