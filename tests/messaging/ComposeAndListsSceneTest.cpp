// Composing under the byte limit, sending without losing a note, the
// send-failed list with resend and dismiss, spam reports and blocked accounts.
#include "MessagingFixture.h"
#include "messaging/compose/MsgManager.h"
#include "messaging/sendfailed/SyncSendFailedMessageList.h"

namespace qv::test {
namespace {

// Drives the messaging screens of a simulated phone against fake sockets: a test types and taps by
// view path, pushes server frames in and reads the frames that went out. Composing cuts a note to
// its byte limit and hands it sealed to the link. A note the server refuses turns up in the
// send-failed list, where sending it again or dismissing it also sends a confirmation. The spam
// tests follow a report from the reading screen and the list of blocked accounts. The three test
// classes share one fixture and add helpers for their own screens.
class ComposeTest : public MessagingTest {
  protected:
    void openCompose() { openComposeTo(alice, "Alice"); }
    std::string counter() { return phone.text(std::string(kWrite) + "/ByteLimit"); }
};

TEST_F(ComposeTest, ByteLimitCutsWholeCharacters) {
    openCompose();
    EXPECT_FALSE(phone.canTap(std::string(kWrite) + "/QuorvelBtn"));
    // 67 signs of 3 bytes are 201, one byte too many. Cutting at byte 200 would split the last
    // sign, so 66 of them, 198 bytes, stay. The emoji case works the same with 4 bytes: 197 + 4 is
    // 201, so the emoji goes whole and 197 bytes stay.
    std::string euro;
    for (int i = 0; i < 67; ++i) euro += "\xE2\x82\xAC";
    struct Case {
        std::string typed;
        size_t kept;
    } cases[] = {{std::string(200, 'a'), 200},
                 {std::string(201, 'a'), 200},
                 {euro, 198},
                 {std::string(197, 'a') + "\xF0\x9F\x98\x80", 197}};
    for (auto& c : cases) {
        phone.type(input(), c.typed);
        EXPECT_EQ(phone.view(input()).text, c.typed.substr(0, c.kept));
        EXPECT_EQ(counter(), "Byte : " + std::to_string(c.kept) + "/200");
        EXPECT_TRUE(phone.app().fps.IsPlayingAnimation);
    }
    // Typing alone sets IsPlayingAnimation. Ending the edit clears it and then decides from the
    // text whether the send button works, as the empty submit below shows.
    phone.submit(input());
    EXPECT_FALSE(phone.app().fps.IsPlayingAnimation);
    EXPECT_TRUE(phone.canTap(std::string(kWrite) + "/QuorvelBtn"));
    phone.type(input(), "");
    phone.submit(input());
    EXPECT_FALSE(phone.canTap(std::string(kWrite) + "/QuorvelBtn"));

    // Leaving and coming back: the field is empty.
    phone.type(input(), "draft");
    phone.tap(std::string(kWrite) + "/BackBtn");
    phone.view(kWrite).setActive(true);
    EXPECT_EQ(phone.view(input()).text, "");
}

// The Paste button adds the clipboard's text at the end, under the byte
// limit, and makes the note sendable; an empty clipboard changes nothing.
TEST_F(ComposeTest, PasteAddsTheClipboardUnderTheLimit) {
    openCompose();
    const std::string paste = std::string(kWrite) + "/PasteBtn";
    phone.app().clipboard->setText("");
    phone.tap(paste);
    EXPECT_EQ(phone.view(input()).text, "");
    EXPECT_FALSE(phone.canTap(std::string(kWrite) + "/QuorvelBtn"));
    phone.type(input(), "Hi ");
    phone.app().clipboard->setText("\u65E5\u672C \U0001F600");
    phone.tap(paste);
    EXPECT_EQ(phone.view(input()).text, "Hi \u65E5\u672C \U0001F600");
    // 3 bytes for "Hi ", 6 for the two characters, 1 for the space and 4 for the emoji make 14.
    EXPECT_EQ(counter(), "Byte : 14/200");
    EXPECT_TRUE(phone.canTap(std::string(kWrite) + "/QuorvelBtn"));
    phone.app().clipboard->setText(std::string(300, 'x'));
    phone.tap(paste);
    // 14 bytes are there already, so only 186 of the 300 pasted ones fit.
    EXPECT_EQ(phone.view(input()).text.size(), 200u);
    EXPECT_EQ(counter(), "Byte : 200/200");
}

TEST_F(ComposeTest, SendHandsTheSealedNoteToTheLink) {
    openCompose();
    phone.type(input(), "a b");
    phone.submit(input());
    phone.tap(std::string(kWrite) + "/QuorvelBtn");
    auto frames = sentOf("messaging");
    ASSERT_EQ(frames.size(), 1u);
    auto chunk = json::parse(frames[0]["data"]["transaction"].get<std::string>());
    EXPECT_EQ(chunk["to"], alice.address);
    EXPECT_EQ(chunk["from"], me.address);
    // Alice can open it.
    auto plain =
        Libsodium::Decryption(chunk["transactional_data"].get<std::string>(),
                              chunk["nonce"].get<std::string>(), alice.seed, me.boxPublicKey);
    // The note's space is sealed as a plus sign, so this is what Alice opens, while the failed row
    // further down shows the typed "a b".
    EXPECT_EQ(plain, "a+b");
    EXPECT_FALSE(phone.shown(kWrite));
    EXPECT_TRUE(phone.shown("MainCanvas/Contact/SuccessMessage"));
    EXPECT_EQ(phone.view(input()).text, "");

    // The server refuses it: the user learns which note did not go, and where it is.
    push("messaging", "", -1);
    EXPECT_EQ(notice(),
              "Your note to Alice was not sent: the server refused it. It is in the \"Not "
              "sent\" list: send it again or dismiss it there.");
    EXPECT_FALSE(phone.shown("MainCanvas/Contact/SuccessMessage")) << "'on its way' was false";
    ASSERT_EQ(failedRows(), 1u);
    EXPECT_EQ(failedRow(0).at("Thash").text, "a b");
    EXPECT_TRUE(badges());
}

// Two states of a broken link must be told apart. With no client at all, the tap keeps the screen
// and the text and shows kNotSent. With a client that is still connecting, the note counts as
// sent, because the client holds it until the socket opens.
TEST_F(ComposeTest, NoLinkKeepsTheNoteOnScreen) {
    openCompose();
    phone.network().up = false;
    phone.run(60);  // the link goes down: no client
    phone.type(input(), "do not lose me");
    phone.submit(input());
    phone.tap(std::string(kWrite) + "/QuorvelBtn");
    EXPECT_TRUE(sentOf("messaging").empty());
    EXPECT_TRUE(phone.shown(kWrite));
    EXPECT_EQ(phone.view(input()).text, "do not lose me");
    EXPECT_FALSE(phone.shown("MainCanvas/Contact/SuccessMessage"));
    EXPECT_EQ(notice(), MsgManager::kNotSent);

    // Connecting: the note is queued by the client and goes out when it opens.
    sockets->autoAccept = false;
    phone.network().up = true;
    phone.run(60);
    phone.tap("MainCanvas/MessagingNotice/Card/OkBtn");
    phone.tap(std::string(kWrite) + "/QuorvelBtn");
    EXPECT_FALSE(phone.shown(kWrite));
    EXPECT_TRUE(phone.shown("MainCanvas/Contact/SuccessMessage"));
    sockets->last()->acceptConnect();
    phone.run(60);
    EXPECT_EQ(sentOf("messaging").size(), 1u);
}

// failedTo builds and signs a real transaction, so the rows are tested on entries whose signer,
// time and ciphertext can be checked. Passing someone else's account as signer gives an entry that
// this user may not send again.
class SendFailedTest : public MessagingTest {
  protected:
    QuorvelTransaction failedTo(const Account& to, int64_t micros, const Account& signer) {
        SendMessageInput in;
        in.text = "lost";
        in.myAddress = signer.address;
        in.friendAddress = to.address;
        in.friendBoxPublicKey = to.boxPublicKey;
        in.myBoxPublicKey = signer.boxPublicKey;
        in.nowUnixMs = micros / 1000;
        in.nonce = Libsodium::make_Nonce();
        return buildSendMessage(in, signer.keys());
    }
};

TEST_F(SendFailedTest, RowsOldestFirstResendAndDismiss) {
    auto late = failedTo(alice, 1700003600000000, me);
    auto early = failedTo(alice, 1700000000000000, me);
    auto other = failedTo(stranger, 1700001800000000, me);
    // The later entry is pushed ahead of the early one. The times are 0, 1800 and 3600 seconds
    // after the first, so the rows must come out as early, other, late, sorted across both
    // addresses.
    push("fetchSendFailedMessageMap", {{alice.address, {{late.thash, late}, {early.thash, early}}},
                                       {stranger.address, {{other.thash, other}}}});
    ASSERT_EQ(failedRows(), 3u);
    EXPECT_TRUE(badges());
    EXPECT_EQ(failedRow(0).at("Thash").text, early.thash);
    EXPECT_EQ(failedRow(0).at("Nickname").text, "Alice");
    EXPECT_EQ(failedRow(0).at("Time").text, "11/14 PM 10:13:20");
    EXPECT_EQ(failedRow(1).at("Nickname").text, "Unknown");
    EXPECT_EQ(failedRow(2).at("Thash").text, late.thash);
    // Rows start at 130 and step down by 60, so row 2 sits at 10.
    EXPECT_EQ(failedRow(2).position.y, 130 - 120);

    phone.tap("MainCanvas/Message/MessageMain/SentFailedNoti");
    // Dismiss the stranger's: one confirmation, two rows stay, badges stay.
    phone.tap(failedRowPath(1) + "/DismissBtn");
    // Row 1 is the stranger's entry, as it lies between Alice's two in time. Once it is gone, row
    // 0 is early and row 1 is late.
    EXPECT_EQ(sentOf("confirmSendFailedMessage").size(), 1u);
    EXPECT_TRUE(sentOf("messaging").empty());
    EXPECT_EQ(failedRows(), 2u);
    EXPECT_TRUE(badges());

    // Resend the oldest: signed anew with a fresh time, same ciphertext.
    phone.tap(failedRowPath(0) + "/ResendBtn");
    auto resent = sentOf("messaging");
    ASSERT_EQ(resent.size(), 1u);
    auto chunk = json::parse(resent[0]["data"]["transaction"].get<std::string>());
    auto old = json::parse(early.transaction);
    // Only the envelope is made anew: the fresh time and signature give another hash, while
    // ciphertext and nonce are carried over from the old transaction.
    EXPECT_EQ(chunk["transactional_data"], old["transactional_data"]);
    EXPECT_EQ(chunk["nonce"], old["nonce"]);
    EXPECT_NE(resent[0]["data"]["thash"], early.thash);
    auto confirms = sentOf("confirmSendFailedMessage");
    // The first confirmation comes from the dismissal. The second names the old hash, not the new
    // one, because that is what the pushed list holds the entry under.
    ASSERT_EQ(confirms.size(), 2u);
    EXPECT_EQ(confirms[1]["data"].dump(),
              json({{"targetAddress", alice.address}, {"oldThash", early.thash}}).dump());
    EXPECT_EQ(failedRows(), 1u);

    // late has moved up to row 0. Removing the last row also takes down both badges and closes the
    // list.
    phone.tap(failedRowPath(0) + "/ResendBtn");  // the last one
    EXPECT_EQ(failedRows(), 0u);
    EXPECT_FALSE(phone.shown("MainCanvas/Message/MessageMain/SentFailedNoti"));
    EXPECT_FALSE(phone.shown("MainCanvas/SentFailedBottomNoti1"));
    EXPECT_FALSE(phone.shown("MainCanvas/Message/SendFailedMessageList"));
}

TEST_F(SendFailedTest, EmptyAnswersAndForeignEnvelopes) {
    push("fetchSendFailedMessageMap", {{alice.address, json::object()}});
    EXPECT_EQ(failedRows(), 0u);
    EXPECT_FALSE(badges());

    // An entry we did not sign can only be dismissed.
    auto foreign = failedTo(alice, 1700000000000000, stranger);
    push("fetchSendFailedMessageMap", {{alice.address, {{foreign.thash, foreign}}}});
    ASSERT_EQ(failedRows(), 1u);
    EXPECT_FALSE(failedRow(0).at("ResendBtn").activeSelf());
    auto* manager = failedRow(0).get<SendFailedMessageManager>();
    ASSERT_NE(manager, nullptr);
    // The button is hidden, so the manager is called directly: the method itself has to refuse,
    // send nothing and leave the row in place.
    manager->resendFailedMesssage();
    EXPECT_TRUE(sentOf("messaging").empty());
    EXPECT_EQ(notice(), SendFailedMessageManager::kNotOurs);
    EXPECT_EQ(failedRows(), 1u);
    manager->dismissFailedMessage();
    EXPECT_EQ(sentOf("confirmSendFailedMessage").size(), 1u);
    EXPECT_EQ(failedRows(), 0u);

    push("fetchSendFailedMessageMap", "garbage");
    EXPECT_EQ(failedRows(), 0u);
    EXPECT_FALSE(badges());
}

class SpamTest : public MessagingTest {
  protected:
    // Opens the stranger's two notes and the report pop-up on the first.
    void openReportFromReader() {
        json notes = json::array(
            {noteFor(stranger, me, "buy now", 1), noteFor(stranger, me, "cheap pills", 2)});
        // This takes the place of the fixture's handler, so it has to record the frames and give
        // the usual answers itself, or sentOf would miss what is sent from here on. notes is
        // captured by value because the handler is still called after this method has returned.
        sockets->onSent = [this, notes](FakeWebSocket& ws, const std::string& text) {
            json frame = json::parse(text);
            sent.push_back(frame);
            answer(ws, frame);
            if (frame["type"] == "fetchAllMessageContentList")
                reply(ws, "fetchAllMessageContentList", notes);
        };
        sockets->last()->onSent = sockets->onSent;  // the link already made
        push("fetchAllMessageCountList",
             {{stranger.address, {{"last_timestamp", 2}, {"count", 2}}}});
        phone.tap(std::string(kRows) + "/InboxRow0");
        phone.run(60);
        phone.tap(std::string(kSee) + "/ReportBtn");
    }
    // The odd spelling in the last part belongs to the view path and must match it.
    static constexpr const char* kBlocked =
        "MainCanvas/Settings/Friends/BlockedAccountPanel/BlockedAccountList/Viewport/"
        "BlockeAccountListPanel";
    size_t blockedRows() { return phone.view(kBlocked).children().size(); }
};

TEST_F(SpamTest, BlockedListSplitsAtCommas) {
    const std::string a = alice.address, b = stranger.address;
    push("fetchSpamUserList", a + "," + b);
    ASSERT_EQ(blockedRows(), 2u);
    EXPECT_EQ(phone.text(std::string(kBlocked) + "/BlockedRow0/Address"), a);
    EXPECT_EQ(phone.view(std::string(kBlocked) + "/BlockedRow0").position.y, 130);
    EXPECT_EQ(phone.text(std::string(kBlocked) + "/BlockedRow1/Address"), b);
    EXPECT_EQ(phone.view(std::string(kBlocked) + "/BlockedRow1").position.y, 70);
    push("fetchSpamUserList", a);
    EXPECT_EQ(blockedRows(), 1u);
    push("fetchSpamUserList", json::object());
    EXPECT_EQ(blockedRows(), 0u);
    push("fetchSpamUserList", a);
    // The list is filled again first, so the empty text is seen to remove a row rather than to
    // leave an empty list as it was. Splitting "" must not give a row with a blank address.
    push("fetchSpamUserList", "");
    EXPECT_EQ(blockedRows(), 0u);

    // Shown: the list is asked for; a push asks again.
    size_t asked = sentOf("fetchSpamUserList").size();
    // The panel is shown only when its parent is, so both are activated. That gives one request,
    // and the push below gives the second.
    phone.view("MainCanvas/Settings").setActive(true);
    phone.view("MainCanvas/Settings/Friends/BlockedAccountPanel").setActive(true);
    EXPECT_EQ(sentOf("fetchSpamUserList").size(), asked + 1);
    push("syncSpamUserList", json::object());
    EXPECT_EQ(sentOf("fetchSpamUserList").size(), asked + 2);
}

// The empty list says so, but only once the server has answered: before the
// answer nothing is known about it.
TEST_F(SpamTest, AnEmptyBlockedListSaysSo) {
    const std::string note = "MainCanvas/Settings/Friends/BlockedAccountPanel/NoBlockedAccount";
    EXPECT_FALSE(phone.view(note).activeSelf());
    // The answers alternate between empty and filled, so the note has to appear, vanish and
    // return. An empty object and an empty string both count as no accounts.
    const struct {
        json answer;
        size_t rows;
    } answers[] = {
        {json::object(), 0},
        {alice.address, 1},
        {"", 0},
        {alice.address + "," + stranger.address, 2},
        {json::object(), 0},
    };
    for (const auto& a : answers) {
        push("fetchSpamUserList", a.answer);
        EXPECT_EQ(blockedRows(), a.rows) << a.answer.dump();
        EXPECT_EQ(phone.view(note).activeSelf(), a.rows == 0) << a.answer.dump();
    }
    EXPECT_EQ(phone.text(note), "No blocked accounts");
}

TEST_F(SpamTest, UnblockSendsOnlyTheAddressPart) {
    phone.view(kMsg).setActive(false);
    phone.view("MainCanvas/Settings").setActive(true);
    phone.view("MainCanvas/Settings/Friends/BlockedAccountPanel").setActive(true);
    const std::string field = "MainCanvas/Settings/Friends/BlockedAccountPanel/UnblockInput";
    // The field takes the address and the box key joined by a plus sign; only what stands before
    // the sign becomes target_address.
    phone.type(field, stranger.address + "+" + stranger.boxPublicKey);
    phone.tap("MainCanvas/Settings/Friends/BlockedAccountPanel/UnblockBtn");
    auto frames = sentOf("unregisterSpam");
    ASSERT_EQ(frames.size(), 1u);
    auto chunk = json::parse(frames[0]["data"]["transaction"].get<std::string>());
    EXPECT_EQ(chunk["type"], "UnregisterSpam");
    EXPECT_EQ(chunk["target_address"], stranger.address);
    EXPECT_EQ(phone.view(field).text, "");
}

TEST_F(SpamTest, ReportShowsTheResult) {
    openReportFromReader();
    EXPECT_EQ(phone.text(std::string(kSee) + "/BlockUserPopup/Card/ReportTargetAddress"),
              stranger.address);
    phone.tap(std::string(kSee) + "/BlockUserPopup/Card/ReportConfirmBtn");
    auto frames = sentOf("registerSpam");
    ASSERT_EQ(frames.size(), 1u);
    auto chunk = json::parse(frames[0]["data"]["transaction"].get<std::string>());
    EXPECT_EQ(chunk["target_address"], stranger.address);

    // 0 is the only code of the three that means success; a positive and a negative one both give
    // the failure text and picture.
    for (auto [code, text, picture] :
         {std::tuple{0, "Success", "CheckImage"}, std::tuple{3, "Failed", "FailImage"},
          std::tuple{-4, "Failed", "FailImage"}}) {
        push("registerSpam", stranger.address, code);
        EXPECT_FALSE(phone.shown(std::string(kSee) + "/BlockUserPopup"));
        EXPECT_TRUE(phone.shown(std::string(kSee) + "/BlockResultPopup"));
        EXPECT_EQ(phone.text(std::string(kSee) + "/BlockResultPopup/Card/ResultText"), text);
        EXPECT_EQ(phone.view(std::string(kSee) + "/BlockResultPopup/Card/ResultImage").color,
                  phone.view(std::string(kSee) + "/" + picture).color);
    }
}

// The server moves a reported sender's notes away: the reader does not keep
// asking to confirm notes that are gone.
TEST_F(SpamTest, ASuccessfulReportLeavesTheReadingScreen) {
    openReportFromReader();
    ASSERT_EQ(messageData(phone.app()).size(), 2u);
    phone.tap(std::string(kSee) + "/BlockUserPopup/Card/ReportConfirmBtn");
    const size_t countsAsked = sentOf("fetchAllMessageCountList").size();
    push("registerSpam", stranger.address, -4);
    phone.tap(std::string(kSee) + "/BlockResultPopup/Card/OkBtn");
    EXPECT_TRUE(phone.shown(kSee)) << "a refused report changes nothing";
    EXPECT_EQ(messageData(phone.app()).size(), 2u);

    phone.tap(std::string(kSee) + "/ReportBtn");
    phone.tap(std::string(kSee) + "/BlockUserPopup/Card/ReportConfirmBtn");
    push("registerSpam", stranger.address, 0);
    // The notes go as soon as the answer arrives, while the result pop-up is still up. The OK tap
    // then leaves the screen, and with no notes held there is nothing to confirm.
    EXPECT_TRUE(messageData(phone.app()).empty()) << "the sender's notes are gone";
    EXPECT_EQ(phone.view(std::string(kSee) + "/Paper/MsgText").text, "");
    EXPECT_EQ(sentOf("fetchAllMessageCountList").size(), countsAsked + 1) << "the inbox refreshes";
    phone.tap(std::string(kSee) + "/BlockResultPopup/Card/OkBtn");
    EXPECT_FALSE(phone.shown(kSee));
    EXPECT_TRUE(sentOf("confirmMessage").empty());
}

}  // namespace
}  // namespace qv::test
