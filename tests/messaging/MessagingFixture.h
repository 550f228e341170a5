/*
 * Sets up a signed-in user on a connected phone, so that a test can act as the user and as the
 * server. SetUp puts the fake sockets, the keys and one friend in place before it loads the scene,
 * because loading starts the connection that uses them. From then on a frame the client sends is
 * recorded in `sent` and handed to the virtual answer(), which a derived fixture overrides to play
 * a server that behaves differently. Tests send frames the other way with push() or reply(), let
 * virtual time pass, and read the result from views found by their path.
 */
#pragma once
// A phone with the messaging screens in a small main scene ("Main Camera" with
// the server connection, "MainCanvas" with "Message", "Contact" holding the
// compose screen, and "Settings/Friends" with the blocked accounts) talking to
// a scripted server on the virtual clock.
#include <gtest/gtest.h>
#include "shell/fps/FpsController.h"

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contacts/store/SaveFriendData.h"
#include "identity/crypto/Libsodium.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/time/DeviceCulture.h"
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "server_link/ServerCommunication.h"
#include "server_link/SignedTransactions.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"
#include "tests/support/TestAccount.h"

namespace qv::test {

using json = nlohmann::ordered_json;

struct Account : TestAccount {
    static Account make() { return {TestAccount::fresh()}; }
    SignerKeys keys() const { return {seed, publicKey}; }
};

// A note from `from` to `to` as the server lists it.
inline MessageData noteFor(const Account& from, const Account& to, const std::string& text,
                           int64_t timestampMicros) {
    // The note is built as a whole envelope, then its fields are read back from the transaction
    // text, so nonce, key, sealed text and time belong together and the thash is that of the same
    // envelope.
    SendMessageInput in;
    in.text = text;
    in.myAddress = from.address;
    in.friendAddress = to.address;
    in.friendBoxPublicKey = to.boxPublicKey;
    in.myBoxPublicKey = from.boxPublicKey;
    // Whole milliseconds go in: 1700000000123456 becomes 1700000000123. The note's timestamp is
    // the one in the built chunk, not the argument, so the last three digits may not come back.
    in.nowUnixMs = timestampMicros / 1000;
    in.nonce = Libsodium::make_Nonce();
    QuorvelTransaction env = buildSendMessage(in, from.keys());
    auto chunk = json::parse(env.transaction).get<SendTransactionChunk>();
    return {chunk.nonce, chunk.box_public_key, chunk.transactional_data, env.thash,
            chunk.timestamp};
}

// Fixed culture and zone keep the times on screen the same on whatever machine the tests run.
inline const DeviceCulture kInvariantUtc{"en_US_POSIX", "UTC"};

// The main scene of these tests.
inline void buildMessagingScene(View& root, AppProcess& app) {
    View& camera = ui::node(root, "Main Camera");
    camera.add<FpsController>(app);  // as in the app: the frame-rate policy first
    camera.add<ServerCommunication>(app);
    View& canvas = ui::node(root, "MainCanvas");
    View& message = ui::page(canvas, "Message");
    buildMessagePage(message, app);
    View& contact = ui::page(canvas, "Contact");
    // Contact and Settings start hidden, so a test that writes a note must activate Contact first,
    // as openComposeTo() does.
    contact.setActive(false);
    buildWriteMessage(contact, app);
    View& settings = ui::page(canvas, "Settings");
    settings.setActive(false);
    View& friends = ui::page(settings, "Friends");
    buildBlockedAccounts(friends, app);
    // The names count from 1, and badges() looks up number 2 of the last kind by its full path.
    for (int i = 1; i <= 4; ++i) {
        ui::text(canvas, "MsgNotificationBottom" + std::to_string(i), "", {}, {20, 20});
        ui::image(canvas, "RedNotificationImageBot" + std::to_string(i), {}, {8, 8});
        ui::image(canvas, "SentFailedBottomNoti" + std::to_string(i), {}, {8, 8});
    }
}

class MessagingTest : public ::testing::Test {
  protected:
    static constexpr const char* kMsg = "MainCanvas/Message";
    static constexpr const char* kSee = "MainCanvas/Message/SeeMsg";
    static constexpr const char* kRows =
        "MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message";
    static constexpr const char* kWrite = "MainCanvas/Contact/Write Message";

    // The app's own scenes stay unregistered, since SetUp registers the reduced scene under
    // kMainScene.
    MessagingTest() : phone(PhoneOptions{.registerAppScenes = false}) {}

    void SetUp() override {
        AppProcess& a = phone.app();
        a.state<DeviceCulture>() = kInvariantUtc;
        a.webSockets = sockets;
        sockets->autoAccept = true;
        // The handler is set after construction, so the call to answer() reaches a derived
        // fixture's override.
        sockets->onSent = [this](FakeWebSocket& ws, const std::string& text) {
            json frame = json::parse(text);
            // Recorded before it is answered, so a frame that gets no reply, or whose answer
            // closes the link, still shows up in sentOf().
            sent.push_back(frame);
            answer(ws, frame);
        };
        PreferenceStore& p = a.prefs();
        p.SetString(prefkeys::MyAddress, me.address);
        p.SetString(prefkeys::MyPublicKey, me.publicKey);
        p.SetString(prefkeys::MyBoxPublicKey, me.boxPublicKey);
        UnlockedIdentity::of(a).MyPrivateKeyMemory = me.seed;
        // Alice is the one friend known from the start; a test that needs `stranger` as a friend
        // appends that account itself.
        SaveFriendData::state(a).FriendList.append(
            {alice.boxPublicKey, "Alice", "TagBtn2", alice.address});
        a.scenes().registerScene(kMainScene, buildMessagingScene);
        phone.load(kMainScene);
        phone.run(100);  // connected; start-up requests answered
    }

    // The scripted server's automatic answers.
    virtual void answer(FakeWebSocket& ws, const json& frame) {
        // Types not named below, "messaging" among them, get no answer here.
        const std::string type = frame["type"];
        if (type == "serverChecking" || type == "checkUpdate")
            reply(ws, type, false);
        else if (type == "sendTimeOffsetGap")
            reply(ws, type, 0);
        else if (type == "fetchAllMessageCountList")
            reply(ws, type, counts);
        else if (type == "fetchSendFailedMessageMap")
            reply(ws, type, failedMap);
    }
    static void reply(FakeWebSocket& ws, const std::string& type, const json& data,
                      int64_t code = 0) {
        ws.deliver(json{{"type", type}, {"data", data}, {"code", code}}.dump());
    }
    // A frame from the server, handled at the next fixed steps.
    void push(const std::string& type, const json& data, int64_t code = 0) {
        // Goes to the newest socket. To speak on a link that has since been replaced, keep that
        // socket and call reply() with it.
        reply(*sockets->last(), type, data, code);
        phone.run(60);
    }
    std::vector<json> sentOf(const std::string& type) const {
        std::vector<json> out;
        for (auto& f : sent)
            if (f["type"] == type) out.push_back(f);
        return out;
    }
    static std::string rowPath(int i) {
        return std::string(kRows) + "/InboxRow" + std::to_string(i);
    }
    View& row(int i) { return phone.view(rowPath(i)); }
    static constexpr const char* kList =
        "MainCanvas/Message/SendFailedMessageList/Send Failed Scroll View/Viewport/"
        "PanelForMessage";

    // The compose screen opened for a friend, as a friend row opens it.
    void openComposeTo(const Account& to, const std::string& name) {
        // The friend is stored before the screen becomes active, so that it already finds the
        // address and key of this friend. Contact, the parent, has to be active as well for the
        // compose screen to show.
        phone.prefs().SetString(prefkeys::FriendAddress, to.address);
        phone.prefs().SetString(prefkeys::FriendBoxPublicKey, to.boxPublicKey);
        phone.prefs().SetString(prefkeys::FriendNickName, name);
        phone.view(kMsg).setActive(false);
        phone.view("MainCanvas/Contact").setActive(true);
        phone.view(kWrite).at("Write Message To").text = name;
        phone.view(kWrite).setActive(true);
        phone.frame();
    }
    std::string input() { return std::string(kWrite) + "/MsgInput"; }
    static std::string failedRowPath(int i) {
        return std::string(kList) + "/SendFailedRow" + std::to_string(i);
    }
    View& failedRow(int i) { return phone.view(failedRowPath(i)); }
    // Counts row views, not entries: a long list keeps views just for the rows near its viewport,
    // so compare large numbers with state().sendFailed->rows.
    size_t failedRows() { return phone.view(kList).children().size(); }
    // Set to show (their page may be hidden).
    bool badges() {
        // True when both badges are set, so a false result does not prove that both are off.
        return phone.view("MainCanvas/Message/MessageMain/SentFailedNoti").activeSelf() &&
               phone.view("MainCanvas/SentFailedBottomNoti2").activeSelf();
    }
    size_t rowCount() { return phone.view(kRows).children().size(); }
    MessagingState& state() { return messagingState(phone.app()); }
    std::string notice() {
        // The notice may not exist yet, hence find() and the null check; a missing and a hidden
        // notice both read as an empty text.
        View* n = phone.find("MainCanvas/MessagingNotice");
        return n && n->activeInHierarchy() ? n->at("Card/NoticeText").text : std::string();
    }

    // Declared before `phone`, so it is constructed earlier and destroyed later than the phone
    // that uses it.
    std::shared_ptr<FakeWebSocketFactory> sockets = std::make_shared<FakeWebSocketFactory>();
    Phone phone;
    Account me = Account::make(), alice = Account::make(), stranger = Account::make();
    // The data of the two start-up lists, read anew at each request. Both are empty during SetUp;
    // a change made in a test body shows with the next request or a push().
    json counts = json::object();
    json failedMap = json::object();
    std::vector<json> sent;
};

}  // namespace qv::test
