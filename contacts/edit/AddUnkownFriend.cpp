/*
 * Carries the sender of a message into the add pop-up and the result back to the reading screen.
 * AddFriend opens the pop-up with the code taken from the Opp preferences; applyAddedSender later
 * stores the new friend's name, address and tag, then refreshes the buttons and the name line. It
 * is static, so its caller needs no component.
 */
#include "contacts/edit/AddUnkownFriend.h"

#include <nlohmann/json.hpp>

#include "contacts/tags/ColorDefinition.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/engine/FindNamed.h"
#include "platform/engine/Wiring.h"
#include "platform/json/BoundedJson.h"

namespace qv {

void AddUnkownFriend::AddFriend() {
    View* root = app_.scenes().root();
    View* popup = root ? need(*root, kAddPopupPath) : nullptr;
    if (!popup) {
        app_.log().write("Add friend pop-up missing");
        return;
    }
    popup->setActive(true);
    if (View* addFriend = need(*popup, "Add Friend")) {
        if (View* p = need(*addFriend, "MyInfoPanel")) p->setActive(false);
        if (View* p = need(*addFriend, "AddFriendPanel")) p->setActive(true);
        if (View* code = needNamed(*addFriend, "FriendCodeInput")) {
            code->setInputText(app_.prefs().GetString(prefkeys::OppAddress) + "+" +
                               app_.prefs().GetString(prefkeys::OppBoxPublicKey));
        }
    }
}

// Anything but an object with a whole-number count gives "0": {"count":3} yields "3",
// {"count":"3"} yields "0".
static std::string messageCountText(AppProcess& app) {
    auto j = tryParseJson(app.prefs().GetString(prefkeys::OppMessageInfoList));
    if (j && j->is_object()) {
        auto it = j->find("count");
        if (it != j->end() && it->is_number_integer()) return std::to_string(it->get<int64_t>());
    }
    return "0";
}

void AddUnkownFriend::applyAddedSender(AppProcess& app, View& seeMsg, const FriendInfo& added) {
    app.prefs().apply(PrefBatch()
                          .setString(prefkeys::OppNickName.str(), added.NickName)
                          .setString(prefkeys::FriendNickName.str(), added.NickName)
                          .setString(prefkeys::OppAddress.str(), added.Address)
                          .setString(prefkeys::FriendTag.str(), added.Tag));
    if (View* b = findNamed(seeMsg, "AddUnkownFriend")) b->setActive(false);
    // TagBtn0 takes the default button colour and is not looked up among the tag colours.
    Color c = added.Tag == "TagBtn0" ? ColorDefinition::defaultButtonColor()
                                     : ColorDefinition::colorOf(app, added.Tag);
    if (View* b = findNamed(seeMsg, "RePlyBtn")) b->color = c;
    if (View* b = findNamed(seeMsg, "ConfirmBtn")) b->color = c;
    // For a friend named Ann and a stored count of 3 the line reads "Ann (3)".
    if (View* t = findNamed(seeMsg, "NameText"))
        t->text = added.NickName + " (" + messageCountText(app) + ")";
}

}  // namespace qv
