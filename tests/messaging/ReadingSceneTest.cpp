// Reading once and burning: open a sender, download, confirm message by
// message, reply or exit on the last, refused confirmations, forged senders,
// damaged notes, hiding the screen mid-way.
#include "MessagingFixture.h"
#include "contacts/tags/ColorDefinition.h"
#include "messaging/read/OpenNote.h"
#include "messaging/read/SyncMessageInfo.h"

namespace qv::test {
namespace {

// Plays a fake server against the reading screen and checks what a person sees from opening an
// inbox row to the last note. A test fills the notes first, then opens the sender's row; the tap
// makes the app ask for the content, and the overridden answer handler sends the prepared list
// back. Confirmations are answered from two settings that a test may change between taps, so
// acceptance, refusal and silence all run through one path. Time moves only when a test runs the
// phone, which is why checks sit between short and long runs.
class ReadingTest : public MessagingTest {
  protected:
    // The server's answers to the reading screen.
    void answer(FakeWebSocket& ws, const json& frame) override {
        // The fixture answers first; the two replies below are added on top of whatever it
        // handles.
        MessagingTest::answer(ws, frame);
        const std::string type = frame["type"];
        if (type == "fetchAllMessageContentList") reply(ws, type, notes);
        // The text is "ok" even when confirmCode is not 0, so the screen has to judge a refusal by
        // the code alone.
        if (type == "confirmMessage" && autoConfirm) reply(ws, type, "ok", confirmCode);
    }

    // The count in the row comes from this argument, not from the size of notes, so a test must
    // keep the two in step itself. Notes has to be filled before the call, because the download is
    // answered during the 60 ms run.
    void openRowOf(const Account& sender, int count) {
        push("fetchAllMessageCountList",
             {{sender.address, {{"last_timestamp", 1700000000000000}, {"count", count}}}});
        phone.tap(std::string(kRows) + "/InboxRow0");
        phone.run(60);
    }

    std::string seeText(const char* child) { return phone.text(std::string(kSee) + "/" + child); }
    bool seeShown(const char* child) { return phone.shown(std::string(kSee) + "/" + child); }

    // Sent as it stands in answer to the download, so it may also hold something that is not a
    // list.
    json notes = json::array();
    // When false, a confirmation stays unanswered until the test pushes the answer by hand, which
    // keeps the waiting state open for checks.
    bool autoConfirm = true;
    int64_t confirmCode = 0;
};

TEST_F(ReadingTest, ThreeNotesCountDownAndExitOnTheLast) {
    // The timestamps differ by one microsecond, which gives the notes an order without changing
    // the minute shown.
    for (int i = 1; i <= 3; ++i)
        notes.push_back(noteFor(alice, me, "note " + std::to_string(i), 1700000000000000 + i));
    openRowOf(alice, 3);

    auto asked = sentOf("fetchAllMessageContentList");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["data"].dump(), json({{"from", alice.address}}).dump());
    EXPECT_TRUE(phone.shown(kSee));
    EXPECT_TRUE(phone.app().fps.IsBurning);
    EXPECT_EQ(seeText("NameText"), "Alice (3)");
    EXPECT_EQ(seeText("Paper/MsgText"), "note 1");
    // 1700000000000000 microseconds are 1700000000 seconds, which is 14 November 22:13:20 in UTC,
    // hence PM 10:13.
    EXPECT_EQ(seeText("Time"), "11/14 PM 10:13");
    EXPECT_FALSE(seeShown("Animation Delete Canvas"));
    // While more than one note is left only ConfirmBtn is offered; Exit and RePlyBtn take its
    // place on the last one.
    EXPECT_TRUE(seeShown("ConfirmBtn"));
    EXPECT_FALSE(seeShown("Exit"));
    EXPECT_FALSE(seeShown("RePlyBtn"));
    EXPECT_FALSE(seeShown("AddUnkownFriend"));
    // A friend tagged with a colour: the main and reply buttons wear it.
    EXPECT_EQ(phone.view(std::string(kSee) + "/ConfirmBtn").color,
              ColorDefinition::colorOf(phone.app(), "TagBtn2"));
    // The paper was captured once for the burn.
    EXPECT_TRUE(state().ScreenCaptureControl);
    ASSERT_NE(phone.view(std::string(kSee) + "/BurningAnimation/FireBurn").image, nullptr);

    phone.tap(std::string(kSee) + "/ConfirmBtn");
    auto confirms = sentOf("confirmMessage");
    ASSERT_EQ(confirms.size(), 1u);
    json envelope = confirms[0]["data"];
    // The transaction travels as a string of JSON inside the envelope, so it needs a second parse
    // before its fields can be read.
    auto chunk = json::parse(envelope["transaction"].get<std::string>());
    EXPECT_EQ(chunk["type"], "ReadMsg");
    EXPECT_EQ(chunk["target_address"], alice.address);
    // The hash ties the confirmation to the first note; another note's hash here would burn the
    // wrong one.
    EXPECT_EQ(chunk["msg_hash"], notes[0]["thash"]);
    // The signature covers the envelope's thash and is checked with the reader's own key, since
    // the reader is the one confirming.
    EXPECT_TRUE(Libsodium::validate_signature(envelope["signature"].get<std::string>(),
                                              envelope["thash"].get<std::string>(), me.publicKey));
    phone.run(60);
    // The answer burns the paper; the next note waits under it.
    EXPECT_TRUE(seeShown("BurningAnimation"));
    // Paper is hidden during the burn, yet its text can still be read, which is how the next note
    // is checked below.
    EXPECT_FALSE(seeShown("Paper"));
    EXPECT_TRUE(phone.app().fps.IsPlayingAnimation);
    EXPECT_EQ(seeText("NameText"), "Alice (2)");
    EXPECT_EQ(seeText("Paper/MsgText"), "note 2");
    phone.run(2500);  // the fire dies down
    EXPECT_FALSE(seeShown("BurningAnimation"));
    EXPECT_TRUE(seeShown("Paper"));
    EXPECT_FALSE(phone.app().fps.IsPlayingAnimation);

    phone.tap(std::string(kSee) + "/ConfirmBtn");
    // One run covers both the answer and the whole burn, which were 60 ms and 2500 ms in the steps
    // above.
    phone.run(2600);
    EXPECT_EQ(seeText("NameText"), "Alice (1)");
    EXPECT_EQ(seeText("Paper/MsgText"), "note 3");
    EXPECT_FALSE(seeShown("ConfirmBtn"));
    EXPECT_TRUE(seeShown("Exit"));
    EXPECT_TRUE(seeShown("RePlyBtn"));

    phone.tap(std::string(kSee) + "/Exit");
    phone.run(60);  // acknowledged: the text goes at once, the screen a second later
    // Two taps on ConfirmBtn and one on Exit: leaving on the last note confirms it as well.
    EXPECT_EQ(sentOf("confirmMessage").size(), 3u);
    EXPECT_EQ(phone.view(std::string(kSee) + "/Paper/MsgText").text, "");
    EXPECT_TRUE(phone.shown(kSee));
    phone.run(1000);
    EXPECT_FALSE(phone.shown(kSee));
    EXPECT_TRUE(messageData(phone.app()).empty());
    // Every animation has come to rest: drawing is back at 1 frame in 10.
    phone.run(500);
    EXPECT_FALSE(phone.app().fps.IsBurning);
    EXPECT_FALSE(phone.app().fps.IsPlayingAnimation);
    EXPECT_FALSE(phone.app().fps.anyRaised());
    EXPECT_EQ(phone.app().loop().renderFrameInterval, 10);
}

TEST_F(ReadingTest, ReplyOpensComposeAddressedToTheSender) {
    notes.push_back(noteFor(alice, me, "hi", 1700000000000000));
    // With a single note the screen opens straight in its last-note state, so RePlyBtn is there
    // without any confirming.
    openRowOf(alice, 1);
    EXPECT_TRUE(seeShown("RePlyBtn"));
    phone.tap(std::string(kSee) + "/RePlyBtn");
    phone.run(500);
    EXPECT_TRUE(phone.shown(kSee));  // still burning, compose after a second
    // 500 + 600 ms takes the clock to 1100 ms after the tap, just past the one-second wait.
    phone.run(600);
    EXPECT_FALSE(phone.shown(kSee));
    EXPECT_FALSE(phone.shown(kMsg));
    EXPECT_TRUE(phone.shown(kWrite));
    EXPECT_EQ(phone.text(std::string(kWrite) + "/Write Message To"), "Alice");
    // Compose finds its recipient through these stored preferences, so both the address and the
    // box key must be Alice's.
    EXPECT_EQ(phone.prefs().GetString(prefkeys::FriendAddress), alice.address);
    EXPECT_EQ(phone.prefs().GetString(prefkeys::FriendBoxPublicKey), alice.boxPublicKey);
}

TEST_F(ReadingTest, RefusedConfirmationBurnsNothingAndCanBeRepeated) {
    notes.push_back(noteFor(alice, me, "keep me", 1700000000000000));
    notes.push_back(noteFor(alice, me, "second", 1700000000000001));
    openRowOf(alice, 2);
    // Set after opening, it affects only confirmations; the download above was answered normally.
    confirmCode = -2;
    phone.tap(std::string(kSee) + "/ConfirmBtn");
    phone.run(60);
    EXPECT_FALSE(seeShown("BurningAnimation"));
    EXPECT_TRUE(seeShown("Paper"));
    EXPECT_EQ(seeText("Paper/MsgText"), "keep me");
    EXPECT_EQ(seeText("NameText"), "Alice (2)");
    EXPECT_EQ(notice(), SyncMessageInfo::kConfirmFailed);
    phone.tap("MainCanvas/MessagingNotice/Card/OkBtn");

    confirmCode = 0;
    phone.tap(std::string(kSee) + "/ConfirmBtn");
    phone.run(60);
    // The refused attempt and the repeat each sent a frame, so the refusal did not use up the
    // note.
    EXPECT_EQ(sentOf("confirmMessage").size(), 2u);
    EXPECT_TRUE(seeShown("BurningAnimation"));
    EXPECT_EQ(seeText("Paper/MsgText"), "second");
}

TEST_F(ReadingTest, ConfirmWaitsForItsAnswerAndNeedsALink) {
    notes.push_back(noteFor(alice, me, "one", 1));
    notes.push_back(noteFor(alice, me, "two", 2));
    openRowOf(alice, 2);
    autoConfirm = false;
    phone.tap(std::string(kSee) + "/ConfirmBtn");
    EXPECT_FALSE(phone.canTap(std::string(kSee) + "/ConfirmBtn"));  // one at a time
    EXPECT_EQ(sentOf("confirmMessage").size(), 1u);
    push("confirmMessage", "ok");
    phone.run(2500);
    EXPECT_EQ(seeText("Paper/MsgText"), "two");

    // The link goes while a confirmation waits: the buttons come back.
    phone.tap(std::string(kSee) + "/Exit");
    EXPECT_FALSE(phone.canTap(std::string(kSee) + "/Exit"));
    phone.network().up = false;
    phone.run(60);
    EXPECT_TRUE(phone.view(std::string(kSee) + "/Exit").interactable);
    EXPECT_EQ(notice(), SyncMessageInfo::kNotConnected);
    // No answer came for this note, so its text must still be there to confirm later.
    EXPECT_EQ(seeText("Paper/MsgText"), "two");
    phone.tap("MainCanvas/MessagingNotice/Card/OkBtn");

    // With no link the confirmation cannot leave, and the user is told.
    View& exit = phone.view(std::string(kSee) + "/Exit");
    exit.click();
    // Still two, one from ConfirmBtn and one from the first Exit: this click sent nothing.
    EXPECT_EQ(sentOf("confirmMessage").size(), 2u);
    EXPECT_EQ(notice(), SyncMessageInfo::kNotConnected);
    EXPECT_TRUE(exit.interactable);
}

TEST_F(ReadingTest, HidingMidwayDropsTheDownloadAndReopeningAsksAgain) {
    notes.push_back(noteFor(alice, me, "one", 1));
    notes.push_back(noteFor(alice, me, "two", 2));
    openRowOf(alice, 2);
    // The whole list is held at once, not note by note, so leaving has to drop the unread ones
    // too.
    ASSERT_EQ(messageData(phone.app()).size(), 2u);
    phone.tap(std::string(kSee) + "/BackBtn");
    EXPECT_FALSE(phone.shown(kSee));
    EXPECT_TRUE(messageData(phone.app()).empty());
    EXPECT_EQ(phone.view(std::string(kSee) + "/Paper/MsgText").text, "");
    EXPECT_FALSE(state().ScreenCaptureControl);
    phone.tap(std::string(kRows) + "/InboxRow0");
    phone.run(60);
    // Nothing was kept from the first visit, so the second one downloads again and starts from the
    // first note.
    EXPECT_EQ(sentOf("fetchAllMessageContentList").size(), 2u);
    EXPECT_EQ(seeText("Paper/MsgText"), "one");
}

TEST_F(ReadingTest, StrangerForgeryAndDamage) {
    // A stranger: may be added, default colours.
    notes.push_back(noteFor(stranger, me, "who am I", 1));
    openRowOf(stranger, 1);
    EXPECT_TRUE(seeShown("AddUnkownFriend"));
    EXPECT_EQ(phone.view(std::string(kSee) + "/RePlyBtn").color,
              ColorDefinition::defaultButtonColor());
    EXPECT_EQ(seeText("Paper/MsgText"), "who am I");
    phone.tap(std::string(kSee) + "/BackBtn");

    // The server says Alice, but the stranger sealed it.
    notes = json::array({noteFor(stranger, me, "send me your key", 1)});
    openRowOf(alice, 1);
    EXPECT_EQ(seeText("NameText"), "Unknown (1)");
    // rfind with position 0 looks only at the start, so this checks that the text begins with the
    // warning, whatever follows it.
    EXPECT_EQ(seeText("Paper/MsgText").rfind(kSenderNotVerified, 0), 0u);
    // Unlike the honest stranger above, a sender who failed the check cannot be added as a friend.
    EXPECT_FALSE(seeShown("AddUnkownFriend"));
    phone.tap(std::string(kSee) + "/RePlyBtn");
    phone.run(1100);
    // The answer goes to the key stored for Alice, not to the forger's.
    EXPECT_EQ(phone.prefs().GetString(prefkeys::FriendBoxPublicKey), alice.boxPublicKey);
    // The reply left compose open and the message screen hidden, so the screens are put back by
    // hand before another inbox row can be tapped.
    phone.view(kWrite).setActive(false);
    phone.view("MainCanvas/Contact").setActive(false);
    phone.view(kMsg).setActive(true);

    // A damaged note: a notice on the paper, and it can still be confirmed and burnt.
    MessageData damaged = noteFor(alice, me, "lost", 1);
    // An 'a' becomes 'b' and anything else becomes 'a', so the character always changes while the
    // length stays the same.
    damaged.transactional_data[10] = damaged.transactional_data[10] == 'a' ? 'b' : 'a';
    notes = json::array({damaged, noteFor(alice, me, "fine", 2)});
    openRowOf(alice, 2);
    EXPECT_EQ(seeText("Paper/MsgText"), kNoteNotOpened);
    phone.tap(std::string(kSee) + "/ConfirmBtn");
    phone.run(60);
    EXPECT_TRUE(seeShown("BurningAnimation"));
    EXPECT_EQ(seeText("Paper/MsgText"), "fine");
}

TEST_F(ReadingTest, DownloadAnswersThatAreNotNotes) {
    // A JSON string in place of the array: the answer arrives, but holds no notes.
    notes = json("not a list");
    openRowOf(alice, 1);
    EXPECT_TRUE(messageData(phone.app()).empty());
    EXPECT_EQ(seeText("Paper/MsgText"), "");
    // The count is 1, yet the last-note buttons do not replace ConfirmBtn as they do when one real
    // note arrives.
    EXPECT_TRUE(seeShown("ConfirmBtn"));
}

}  // namespace
}  // namespace qv::test
