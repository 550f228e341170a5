// A note is delivered only when the server answers "messaging" with code 0.
// Against scripted servers that never answer the handshake, close after a
// note, go silent or refuse, every note comes back to the user with its text,
// named in a notice; nothing is sent again without the user.
#include "MessagingFixture.h"
#include "messaging/compose/MsgManager.h"
#include "messaging/compose/NoteDelivery.h"
#include "messaging/sendfailed/SyncSendFailedMessageList.h"
#include "platform/text/PercentCodec.h"

namespace qv::test {
namespace {

class DeliveryTest : public MessagingTest {
  protected:
    // StallsNotes answers everything but notes, which it keeps in `stalled`.
    enum class Server { Answers, Refuses, ClosesOnNote, Silent, StallsNotes };
    Server mode = Server::Answers;
    std::vector<std::string> taken;  // the notes the server answered with code 0
    std::vector<json> stalled;

    void answer(FakeWebSocket& ws, const json& frame) override {
        if (frame["type"] != "messaging") {
            if (mode != Server::Silent) MessagingTest::answer(ws, frame);
            return;
        }
        switch (mode) {
            case Server::Answers:
                taken.push_back(noteText(frame));
                reply(ws, "messaging", frame["data"]["thash"], 0);
                break;
            case Server::Refuses:
                reply(ws, "messaging", json::object(), -1);
                break;
            case Server::ClosesOnNote:
                ws.endByPeer();
                break;
            case Server::Silent:
                break;
            case Server::StallsNotes:
                stalled.push_back(frame);
                break;
        }
    }
    // The server's answer, code 0, to a note it stalled, on the link it came by.
    void answerStalled(FakeWebSocket& ws, const json& frame) {
        taken.push_back(noteText(frame));
        reply(ws, "messaging", frame["data"]["thash"], 0);
    }
    // Time passes with the server pinging every 5 s, so the link stays heard from.
    void runWithPings(int64_t ms) {
        for (; ms > 0; ms -= 5000) {
            phone.run(std::min<int64_t>(ms, 5000));
            push("heartbeatPing", json::object());
        }
    }
    std::string noteText(const json& frame) {
        auto chunk = json::parse(frame["data"]["transaction"].get<std::string>());
        const Account& to = chunk["to"] == alice.address ? alice : stranger;
        return percentDecode(
            Libsodium::Decryption(chunk["transactional_data"].get<std::string>(),
                                  chunk["nonce"].get<std::string>(), to.seed, me.boxPublicKey),
            PercentTable::MessageText);
    }

    // Types and sends a note to Alice; true when it was handed to the link
    // (the compose screen went; "on its way" showed, unless the note came back
    // within the same frame).
    bool write(const std::string& text, const Account* to = nullptr, const char* name = "Alice") {
        for (const std::string& popup : {std::string(kOnItsWay), std::string(kNotice)})
            if (phone.shown(popup)) phone.tap(popup + "/Card/OkBtn");
        if (!phone.shown(kWrite) || to) openComposeTo(to ? *to : alice, name);
        phone.type(input(), text);
        phone.submit(input());
        phone.tap(std::string(kWrite) + "/QuorvelBtn");
        return !phone.shown(kWrite);
    }
    // What the "Not sent" list shows of the notes that came back.
    std::vector<std::string> heldTexts() {
        std::vector<std::string> texts;
        for (size_t i = 0; i < failedRows(); ++i)
            texts.push_back(failedRow(int(i)).at("Thash").text);
        return texts;
    }
    // The server stops accepting handshakes (it accepts TCP, never answers).
    void handshakesNeverAnswered() {
        sockets->autoAccept = false;
        sockets->last()->endByPeer();
        phone.run(60);
    }
    void handshakesAnswered() {
        sockets->autoAccept = true;
        auto last = sockets->last();
        if (last->state() == CustomState::CONNECTING && !last->closeRequested && !last->aborted)
            last->acceptConnect();
        phone.run(60);
    }
    NotesInFlight& notes() { return notesInFlight(phone.app()); }
    // From wherever the user is: the messages tab, then the "Not sent" badge.
    void openNotSentList() {
        if (phone.shown(kNotice)) phone.tap(std::string(kNotice) + "/Card/OkBtn");
        phone.view("MainCanvas/Contact").setActive(false);
        phone.view(kMsg).setActive(true);
        phone.tap("MainCanvas/Message/MessageMain/SentFailedNoti");
    }

    static constexpr const char* kOnItsWay = "MainCanvas/Contact/SuccessMessage";
    static constexpr const char* kNotice = "MainCanvas/MessagingNotice";
    static constexpr const char* kLinkEnded =
        "Your note to Alice was not sent: the connection to the server ended before the server "
        "took it.";
    static constexpr const char* kInList =
        " It is in the \"Not sent\" list: send it again or dismiss it there.";
};

TEST_F(DeliveryTest, ANoteWrittenWhileAHandshakeIsNeverAnsweredComesBack) {
    handshakesNeverAnswered();
    ASSERT_TRUE(write("while connecting"));
    phone.run(15000);
    EXPECT_EQ(notice(), "") << "still pending: the handshake may yet be answered";
    EXPECT_TRUE(phone.shown(kOnItsWay));
    phone.run(1100);
    EXPECT_EQ(notice(), std::string(kLinkEnded) + kInList);
    EXPECT_FALSE(phone.shown(kOnItsWay)) << "'on its way' turned out false";
    EXPECT_EQ(heldTexts(), std::vector<std::string>{"while connecting"});
    EXPECT_TRUE(badges());
    EXPECT_TRUE(sentOf("messaging").empty()) << "never reached a server";

    // The server is back: nothing goes by itself; the user sends it again.
    handshakesAnswered();
    phone.run(3000);
    EXPECT_TRUE(taken.empty());
    openNotSentList();
    failedRow(0).at("ResendBtn").click();
    phone.run(60);
    EXPECT_EQ(taken, std::vector<std::string>{"while connecting"}) << notice();
    EXPECT_EQ(failedRows(), 0u);
    EXPECT_FALSE(badges());
    EXPECT_TRUE(notes().pending.empty());
}

TEST_F(DeliveryTest, TheComposeFieldTakesTheTextBackWhenItIsOpenForThatFriend) {
    handshakesNeverAnswered();
    ASSERT_TRUE(write("first try"));
    phone.tap(std::string(kOnItsWay) + "/Card/OkBtn");
    openComposeTo(alice, "Alice");  // writing to her again, nothing typed yet
    phone.run(16100);
    EXPECT_EQ(phone.view(input()).text, "first try");
    EXPECT_TRUE(phone.view(std::string(kWrite) + "/QuorvelBtn").interactable);
    EXPECT_EQ(notice(), std::string(kLinkEnded) + " Its text is back where you are writing.");
    EXPECT_EQ(failedRows(), 0u);

    // Typed meanwhile: nothing of the user's is overwritten; the list takes it.
    phone.tap("MainCanvas/MessagingNotice/Card/OkBtn");
    phone.tap(std::string(kWrite) + "/QuorvelBtn");
    ASSERT_FALSE(phone.shown(kWrite)) << "handed over again";
    phone.tap(std::string(kOnItsWay) + "/Card/OkBtn");
    openComposeTo(alice, "Alice");
    phone.type(input(), "second thoughts");
    phone.run(16100);
    EXPECT_EQ(phone.view(input()).text, "second thoughts");
    EXPECT_EQ(heldTexts(), std::vector<std::string>{"first try"});
}

TEST_F(DeliveryTest, AServerThatClosesAfterTheFirstNoteLosesNothing) {
    ASSERT_TRUE(write("first"));
    phone.run(60);
    EXPECT_EQ(taken, std::vector<std::string>{"first"});
    EXPECT_EQ(notice(), "");
    mode = Server::ClosesOnNote;
    const size_t links = sockets->created.size();
    ASSERT_TRUE(write("second"));
    phone.run(60);
    EXPECT_EQ(notice(), std::string(kLinkEnded) + kInList);
    EXPECT_EQ(heldTexts(), std::vector<std::string>{"second"});
    EXPECT_GT(sockets->created.size(), links) << "the usual reconnection ran";
    EXPECT_EQ(taken, std::vector<std::string>{"first"});
}

TEST_F(DeliveryTest, SilenceWhileTheUserSendsEvery10sTimesOutAndBringsBothBack) {
    mode = Server::Silent;
    ASSERT_TRUE(write("one"));
    phone.run(10000);
    ASSERT_TRUE(write("two")) << "the link still looks open";
    EXPECT_EQ(notice(), "");
    phone.run(10000);
    EXPECT_EQ(notice(),
              "2 notes to Alice were not sent: the connection to the server ended before the "
              "server took them. They are in the \"Not sent\" list: send them again or dismiss "
              "them there.");
    EXPECT_EQ(heldTexts(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(notes().pending.empty());
}

// A server that answers pings but not notes keeps the link alive: a note with
// no answer in its deadline comes back as after an ended link, and its answer
// coming later marks nothing as sent.
TEST_F(DeliveryTest, ANoteThatIsNeverAnsweredWhileThePingsGoOnComesBack) {
    mode = Server::StallsNotes;
    ASSERT_TRUE(write("answered late"));
    runWithPings(15000);
    ASSERT_EQ(stalled.size(), 1u);
    answerStalled(*sockets->last(), stalled[0]);  // late, within the deadline: delivered
    phone.run(100);
    EXPECT_EQ(notice(), "");
    EXPECT_TRUE(notes().pending.empty());

    const size_t links = sockets->created.size();
    const size_t pongs = sentOf("heartbeatPong").size();
    ASSERT_TRUE(write("never answered"));
    const auto link = sockets->last();
    runWithPings(15000);
    EXPECT_EQ(notice(), "") << "still within its deadline";
    EXPECT_TRUE(phone.shown(kOnItsWay));
    runWithPings(5000);
    EXPECT_GT(sentOf("heartbeatPong").size(), pongs + 3) << "the link was alive throughout";
    EXPECT_EQ(notice(), std::string(kLinkEnded) + kInList);
    EXPECT_FALSE(phone.shown(kOnItsWay)) << "'on its way' turned out false";
    EXPECT_EQ(heldTexts(), std::vector<std::string>{"never answered"});
    EXPECT_TRUE(notes().pending.empty());
    EXPECT_GT(sockets->created.size(), links) << "the usual reconnection ran";

    // Its answer arrives on the link that ended: the note stays not sent, once.
    ASSERT_EQ(stalled.size(), 2u);
    reply(*link, "messaging", stalled[1]["data"]["thash"], 0);
    phone.run(1000);
    EXPECT_EQ(heldTexts(), std::vector<std::string>{"never answered"});
    EXPECT_FALSE(phone.shown(kOnItsWay));

    mode = Server::Answers;
    openNotSentList();
    failedRow(0).at("ResendBtn").click();
    phone.run(60);
    EXPECT_EQ(taken, (std::vector<std::string>{"answered late", "never answered"}));
    EXPECT_EQ(failedRows(), 0u);
    EXPECT_TRUE(notes().pending.empty());
}

// The names of notes in flight go with the link: a later refusal names the
// friend whose note it was.
TEST_F(DeliveryTest, TheNoticeNamesTheFriendOfTheNoteThatFailed) {
    SaveFriendData::state(phone.app())
        .FriendList.append({stranger.boxPublicKey, "Bob", "TagBtn1", stranger.address});
    mode = Server::Silent;
    ASSERT_TRUE(write("to alice"));
    sockets->last()->endByPeer();
    phone.run(100);
    EXPECT_EQ(notice(), std::string(kLinkEnded) + kInList);
    phone.tap("MainCanvas/MessagingNotice/Card/OkBtn");
    mode = Server::Refuses;
    ASSERT_TRUE(write("to bob", &stranger, "Bob"));
    phone.run(60);
    EXPECT_EQ(notice(),
              std::string("Your note to Bob was not sent: the server refused it.") + kInList);
    EXPECT_EQ(heldTexts(), (std::vector<std::string>{"to alice", "to bob"}));
    EXPECT_EQ(failedRow(1).at("Nickname").text, "Bob");
}

TEST_F(DeliveryTest, AFriendWithABrokenKeyIsToldSoAndTheTextStays) {
    for (const std::string& key :
         {std::string("zz") + std::string(62, '0'), std::string(10, 'a'), std::string()}) {
        openComposeTo(alice, "Alice");
        phone.prefs().SetString(prefkeys::FriendBoxPublicKey, key);
        phone.type(input(), "keep me");
        phone.submit(input());
        phone.tap(std::string(kWrite) + "/QuorvelBtn");
        EXPECT_EQ(notice(), MsgManager::kFriendKeyInvalid) << key;
        EXPECT_EQ(phone.view(input()).text, "keep me");
        EXPECT_TRUE(phone.shown(kWrite));
        phone.tap("MainCanvas/MessagingNotice/Card/OkBtn");
    }
    EXPECT_TRUE(sentOf("messaging").empty());
}

TEST_F(DeliveryTest, ANoteThatComesBackWhileLockedIsToldAfterTheUnlock) {
    phone.app().scenes().registerScene(
        kStartScene, [](View& root, AppProcess&) { ui::node(root, "StartCanvas"); });
    mode = Server::Silent;
    ASSERT_TRUE(write("before the pause"));
    phone.pause();  // the link closes, the start scene comes
    phone.frame();
    ASSERT_EQ(phone.scene(), kStartScene);
    phone.app().scenes().loadSceneNow(kMainScene);
    phone.run(100);
    EXPECT_EQ(notice(), std::string(kLinkEnded) + kInList);
    EXPECT_EQ(heldTexts(), std::vector<std::string>{"before the pause"});
    EXPECT_TRUE(badges());
}

// The measure: 100 notes sent across every fault, none lost silently.
TEST_F(DeliveryTest, AHundredNotesAcrossFaultsNoneIsLostSilently) {
    const Server faults[] = {Server::Answers, Server::Refuses, Server::ClosesOnNote,
                             Server::Silent};
    std::vector<std::string> written;
    for (int phase = 0; phase < 10; ++phase) {
        const bool noHandshake = phase % 5 == 4;
        mode = noHandshake ? Server::Answers : faults[phase % 5 % 4];
        if (noHandshake) handshakesNeverAnswered();
        for (int i = 0; i < 10; ++i) {
            std::string text = "note-" + std::to_string(written.size());
            // With no link at all the note stays in the field: the user tries again.
            for (int tries = 0; !write(text); ++tries) {
                ASSERT_EQ(phone.view(input()).text, text);
                ASSERT_LT(tries, 30) << text << ": " << notice();
                phone.run(1000);
            }
            written.push_back(text);
            phone.run(3000);
        }
        if (noHandshake) handshakesAnswered();
    }
    mode = Server::Answers;
    phone.run(20000);
    ASSERT_TRUE(notes().pending.empty()) << "a healthy link answered every note";

    // The list keeps views only for the rows near its viewport: its entries
    // are the notes that came back, every one of them a row.
    std::vector<std::string> held;
    for (const auto& note : notes().unsent) held.push_back(note.text);
    ASSERT_NE(state().sendFailed, nullptr);
    EXPECT_EQ(state().sendFailed->rows.size(), held.size());
    EXPECT_TRUE(badges());
    int lostSilently = 0, falselyNotSent = 0;
    for (const auto& text : written) {
        const bool delivered = std::count(taken.begin(), taken.end(), text) == 1;
        const bool shownNotSent = std::count(held.begin(), held.end(), text) == 1;
        lostSilently += !delivered && !shownNotSent;
        falselyNotSent += delivered && shownNotSent;
    }
    EXPECT_EQ(lostSilently, 0);
    EXPECT_EQ(falselyNotSent, 0);
    EXPECT_GT(held.size(), 30u) << "the faults did bring notes back";
    EXPECT_GT(taken.size(), 10u);

    // Every note that came back can still be sent: all 100 arrive.
    openNotSentList();
    while (failedRows() > 0) {
        failedRow(0).at("ResendBtn").click();
        phone.run(20);
    }
    phone.run(100);
    std::sort(taken.begin(), taken.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(taken, written);
}

}  // namespace
}  // namespace qv::test
