/*
 * Colours the buttons each time a screen is enabled, with one branch for each screen kind. The
 * address of the other party and the friend tag come from the preferences, and the friend record
 * from the friend store. FromSeeMsg leaves a one-time mark in MessagingState, which the next
 * enabling of the writing screen reads and clears.
 */
#include "messaging/read/SyncLabel.h"

#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "platform/theme/Contrast.h"
#include "platform/theme/Theme.h"

namespace qv {
namespace {

// Group colours are light and dark: the label stays white where it reads,
// and turns to ink on the yellow and green groups.
void paint(View* button, Color c) {
    if (!button) return;
    button->color = c;
    if (View* label = button->child("Text"))
        label->textColor = theme::readableOn(c, Color{1, 1, 1, 1}, theme::kInk);
}

}  // namespace

void SyncLabel::FromSeeMsg() {
    messagingState(app_).isFromSeeMsg = true;
}

void SyncLabel::onEnable() {
    // The burn view starts switched off whenever this screen is enabled; a confirmed note switches
    // it on later.
    if (BurningAnimation) BurningAnimation->setActive(false);
    PreferenceStore& prefs = app_.prefs();
    const std::string opp = prefs.GetString(prefkeys::OppAddress);
    if (ReportTargetAddress) ReportTargetAddress->text = opp;
    const Color def = ColorDefinition::defaultButtonColor();
    // Null when the address belongs to no friend, so each use below needs a fallback.
    const FriendInfo* oppFriend = SaveFriendData::findFriend(app_, opp);

    switch (screen_) {
        case Screen::SeeMsg: {
            // SyncMessageInfo sets this view's active flag before it shows the reading screen, so
            // the flag already tells here whether the sender is unknown. Such a sender gets the
            // default colour.
            if (AddUnkownFriend && AddUnkownFriend->activeSelf()) {
                paint(QuorvelBtn, def);
                paint(RePlyBtn, def);
                break;
            }
            std::string tag = oppFriend ? oppFriend->Tag : std::string();
            // An empty tag and "TagBtn0" both mean no group colour, so neither is looked up.
            Color c =
                (!tag.empty() && tag != "TagBtn0") ? ColorDefinition::colorOf(app_, tag) : def;
            paint(QuorvelBtn, c);
            paint(RePlyBtn, c);
            break;
        }
        case Screen::WriteMessage: {
            const std::string friendTag = prefs.GetString(prefkeys::FriendTag);
            MessagingState& state = messagingState(app_);
            if (state.isFromSeeMsg) {
                if (friendTag.empty() || friendTag == "TagBtn0")
                    paint(QuorvelBtn, def);
                else
                    paint(QuorvelBtn,
                          ColorDefinition::colorOf(app_, oppFriend ? oppFriend->Tag : "TagBtn0"));
                // Cleared after one use, so a later visit that did not start from the reply button
                // takes its colour from the stored FriendTag alone.
                state.isFromSeeMsg = false;
            } else {
                paint(QuorvelBtn, friendTag != "TagBtn0" && !friendTag.empty()
                                      ? ColorDefinition::colorOf(app_, friendTag)
                                      : def);
            }
            break;
        }
        case Screen::ReportPopup:
            break;
    }
}

}  // namespace qv
