#pragma once
// Shared pieces of the contact tests: real identities (address + box key), a
// built-in contact of our own, and a main scene that holds only the contact
// page and the friend settings, so the tests do not depend on the other pages.
#include <string>

#include "contacts/store/FriendInfo.h"
#include "identity/crypto/Libsodium.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "tests/support/BuiltinContact.h"
#include "tests/support/Phone.h"
#include "tests/support/TestAccount.h"

namespace qv::contacts_test {

using Identity = test::TestAccount;

inline Identity makeIdentity() {
    return Identity::fresh();
}

inline FriendInfo friendNamed(const std::string& name, const std::string& tag) {
    Identity id = makeIdentity();
    return FriendInfo{id.boxPublicKey, name, tag, id.address};
}

inline void signInAs(AppProcess& app, const Identity& id) {
    app.prefs().SetString(prefkeys::MyAddress, id.address);
    app.prefs().SetString(prefkeys::MyBoxPublicKey, id.boxPublicKey);
}

// "MainCanvas" with "Message" (holding an empty "SeeMsg"), "Contact" and
// "Settings", built by the real page builders of this area.
inline void buildContactsScene(View& root, AppProcess& app) {
    View& canvas = ui::node(root, "MainCanvas");
    View& message = ui::page(canvas, "Message");
    View& seeMsg = ui::node(message, "SeeMsg");
    seeMsg.setActive(false);
    View& contact = ui::page(canvas, "Contact");
    View& settings = ui::page(canvas, "Settings");
    buildContactPage(contact, app);
    buildFriendSettings(settings, app);
}

inline test::PhoneOptions contactsPhone(std::string dataDir = {}) {
    test::PhoneOptions o;
    o.config = test::builtinContactConfig();
    o.registerAppScenes = false;
    o.dataDir = std::move(dataDir);
    return o;
}

struct ContactsPhone {
    explicit ContactsPhone(std::string dataDir = {}) : phone(contactsPhone(std::move(dataDir))) {
        phone.app().scenes().registerScene(kMainScene, buildContactsScene);
    }
    test::Phone phone;
};

inline constexpr const char* kMainList =
    "MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List";
inline constexpr const char* kAddPanel = "MainCanvas/AddFriendPopUp/Add Friend/AddFriendPanel";
inline constexpr const char* kSelected = "MainCanvas/Contact/Panel/ContactSelected";

}  // namespace qv::contacts_test
