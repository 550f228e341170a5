/*
 * Drives a sender's notes from the inbox row to the last confirmation. TurnOnMsgPanel stores the
 * sender and requests the list; onMessageContentList fills messageData, and displayDefault shows
 * its front note through displayMessage. A button click records its choice and sends one
 * confirmation. The answer then removes that note and shows the next one, leaves the screen or
 * opens a reply. MessagingState links the steps: it holds the views, the current reader, the
 * choice and the pending flag.
 */
#include "messaging/read/SyncMessageInfo.h"

#include "contacts/store/SaveFriendData.h"
#include "identity/crypto/Wipe.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/common/Requests.h"
#include "messaging/read/OpenNote.h"
#include "messaging/time/MessageTime.h"
#include "platform/json/BoundedJson.h"

namespace qv {
namespace {

void show(View* parent, const char* child, bool shown) {
    if (!parent) return;
    if (View* v = parent->find(child)) v->setActive(shown);
}

View* childOf(View* parent, const char* child) {
    return parent ? parent->find(child) : nullptr;
}

}  // namespace

void SyncMessageInfo::onDestroy() {
    // Inbox rows carry this class too, so a destroyed row must not clear a reader that is another
    // instance.
    if (messagingState(app_).reader == this) messagingState(app_).reader = nullptr;
}

View* SyncMessageInfo::seeMsg() const {
    MessagingViews* views = messagingState(app_).views;
    return views ? views->seeMsgPanel : nullptr;
}

void SyncMessageInfo::TurnOnMsgPanel() {
    View* SeeMsg = seeMsg();
    if (!SeeMsg || !Friend) return;
    PreferenceStore& prefs = app_.prefs();
    auto rowText = [this](const char* name) {
        View* v = Friend->find(name);
        return v ? v->text : std::string();
    };
    // One write each time: a failure never leaves one sender's name beside
    // another's address.
    prefs.apply(PrefBatch()
                    .setString(prefkeys::OppNickName.str(), rowText("NickName"))
                    .setString(prefkeys::OppAddress.str(), rowText("FromAddress"))
                    .setString(prefkeys::OppMessageInfoList.str(), rowText("MessageInfoList")));
    const std::string name = prefs.GetString(prefkeys::OppNickName);
    // Set before the panel is activated, because SyncLabel reads this view's flag and the stored
    // OppAddress as it is enabled.
    show(SeeMsg, "AddUnkownFriend", name == kUnknownName);
    SeeMsg->setActive(true);
    app_.fps.IsBurning = true;

    MessagingState& state = messagingState(app_);
    // Reset first, so that a row whose info is unreadable or has the wrong shape does not keep the
    // counts of the sender opened before.
    state.messageCounts = MessageCount{};
    auto info = tryParseJson(prefs.GetString(prefkeys::OppMessageInfoList));
    try {
        if (info) state.messageCounts = info->get<MessageCount>();
    } catch (const nlohmann::ordered_json::exception&) {
    }
    state.confirmPending = false;

    msgreq::requestMessageList(app_, prefs.GetString(prefkeys::OppAddress),
                               childOf(SeeMsg, "Animation Delete Canvas"));
    // A provisional title from the row's count. displayDefault replaces it with the number of
    // notes really downloaded.
    if (View* title = childOf(SeeMsg, "NameText"))
        title->text = name + " (" + std::to_string(state.messageCounts.count) + ")";
    rollbackButtons();
}

// Starting state for a new sender: confirm only. displayDefault swaps the buttons on the last note
// but never brings ConfirmBtn back, so this must run for each sender opened.
void SyncMessageInfo::rollbackButtons() {
    View* SeeMsg = seeMsg();
    show(SeeMsg, "Exit", false);
    show(SeeMsg, "RePlyBtn", false);
    show(SeeMsg, "ConfirmBtn", true);
}

void SyncMessageInfo::displayDefault() {
    View* SeeMsg = seeMsg();
    const auto& notes = messageData(app_);
    // With three notes the titles count 3, 2, 1, and only at 1 do exit and reply take the place of
    // confirm.
    if (notes.size() == 1) {
        show(SeeMsg, "Exit", true);
        show(SeeMsg, "RePlyBtn", true);
        show(SeeMsg, "ConfirmBtn", false);
    }
    if (notes.empty()) return;
    const MessageData& first = notes.front();
    app_.prefs().SetString(prefkeys::CurrentThash, first.thash);
    if (View* time = childOf(SeeMsg, "Time")) time->text = timeFormat()(first.timestamp);
    // The title must be written before displayMessage, which overwrites it with the unknown name
    // when the sender's key does not match.
    if (View* title = childOf(SeeMsg, "NameText"))
        title->text = app_.prefs().GetString(prefkeys::OppNickName) + " (" +
                      std::to_string(notes.size()) + ")";
    show(SeeMsg, "Animation Delete Canvas", true);
    displayMessage(app_);
}

const LocalTimeFormat& SyncMessageInfo::timeFormat() {
    if (!timeFormat_)
        timeFormat_ =
            std::make_shared<LocalTimeFormat>(kInboxTimePattern, app_.state<DeviceCulture>());
    return *timeFormat_;
}

void SyncMessageInfo::param(int32_t which) {
    // Kept in the shared state because the choice (0 confirm, 1 reply, 2 exit) is acted on only
    // when the answer arrives, in afterResponseFallback.
    messagingState(app_).param = which;
    tryConfirm();
}

void SyncMessageInfo::setButtonsInteractable(bool usable) {
    View* SeeMsg = seeMsg();
    for (const char* name : {"ConfirmBtn", "RePlyBtn", "Exit"})
        if (View* b = childOf(SeeMsg, name)) b->interactable = usable;
}

void SyncMessageInfo::tryConfirm() {
    MessagingState& state = messagingState(app_);
    // Neither a second click during a pending confirmation nor a click without notes sends
    // anything.
    if (state.confirmPending || messageData(app_).empty()) return;
    // False means the request was not sent. The pending flag is set only after this test, since no
    // answer would come to clear it.
    if (!msgreq::confirmMessage(app_)) {
        confirmFailed(kNotConnected);
        return;
    }
    // One confirmation at a time: the buttons wait for the server's answer.
    state.confirmPending = true;
    setButtonsInteractable(false);
    if (state.views && state.views->LoadingDeleteAnimation)
        state.views->LoadingDeleteAnimation->setActive(true);
}

void SyncMessageInfo::confirmFailed(const char* notice) {
    MessagingState& state = messagingState(app_);
    // Undoes what tryConfirm set up. messageData is left alone, so the same note can be confirmed
    // again.
    state.confirmPending = false;
    setButtonsInteractable(true);
    if (state.views && state.views->LoadingDeleteAnimation)
        state.views->LoadingDeleteAnimation->setActive(false);
    showMessagingNotice(app_, notice);
}

void SyncMessageInfo::afterResponseFallback() {
    MessagingState& state = messagingState(app_);
    state.confirmPending = false;
    // The confirmed note is the front one. The list may already be empty, because hiding the
    // reading screen clears it while an answer is on its way, and erasing from an empty vector is
    // undefined.
    if (!messageData(app_).empty()) messageData(app_).erase(messageData(app_).begin());
    // Exit and reply take effect only once no note is left. With two notes and choice 0, one
    // remains and displayDefault shows it with the exit and reply buttons.
    if (messageData(app_).empty() && state.param == 2) {
        exitRoutine();
    } else if (messageData(app_).empty() && state.param == 1) {
        replyRoutine();
    } else {
        displayDefault();
    }
}

void SyncMessageInfo::exitRoutine() {
    MessagingState& state = messagingState(app_);
    if (state.views && state.views->MsgText) state.views->MsgText->text.clear();
    // The delayed call holds the process object and not this component, which may be destroyed
    // before it runs. The views are looked up again for the same reason.
    AppProcess& app = app_;
    app_.scheduler().after(1000, [&app] {
        MessagingState& s = messagingState(app);
        if (s.views && s.views->seeMsgPanel) s.views->seeMsgPanel->setActive(false);
    });
}

void SyncMessageInfo::replyRoutine() {
    AppProcess& app = app_;
    app_.scheduler().after(1000, [&app] {
        MessagingState& s = messagingState(app);
        if (!s.views || !s.views->seeMsgPanel || !s.views->Message) return;
        PreferenceStore& prefs = app.prefs();
        const std::string address = prefs.GetString(prefkeys::OppAddress);
        // A friend is answered under the key stored for them, whatever key the
        // server said the note came with.
        SenderCheck sender = checkSender(address, prefs.GetString(prefkeys::OppBoxPublicKey),
                                         SaveFriendData::friends(app).records());
        // Key and address go out in one batch, so the writing screen does not find one person's
        // address beside another's key.
        prefs.apply(PrefBatch()
                        .setString(prefkeys::FriendBoxPublicKey.str(), sender.boxKeyToReply)
                        .setString(prefkeys::FriendAddress.str(), address));
        View* message = s.views->Message;
        View* contact = message->parent() ? message->parent()->find("Contact") : nullptr;
        View* write = contact ? contact->find("Write Message") : nullptr;
        // Leaves before any panel is switched, so the reader stays on the current screen. A
        // non-null write also proves that contact is non-null for the calls below.
        if (!write) return;
        if (View* to = write->find("Write Message To"))
            to->text = prefs.GetString(prefkeys::OppNickName);
        s.views->seeMsgPanel->setActive(false);
        message->setActive(false);
        contact->setActive(true);
        write->setActive(true);
    });
}

void displayMessage(AppProcess& app) {
    MessagingState& state = messagingState(app);
    if (messageData(app).empty()) return;
    const MessageData& first = messageData(app).front();
    PreferenceStore& prefs = app.prefs();
    // Stores the note's hash and key together. The key is kept for replyRoutine, which runs after
    // this note has left messageData.
    prefs.apply(PrefBatch()
                    .setString(prefkeys::CurrentThash.str(), first.thash)
                    .setString(prefkeys::OppBoxPublicKey.str(), first.box_public_key));

    const std::string address = prefs.GetString(prefkeys::OppAddress);
    SenderCheck sender =
        checkSender(address, first.box_public_key, SaveFriendData::friends(app).records());
    std::string shown =
        paperText(sender, openNote(first, UnlockedIdentity::of(app).MyPrivateKeyMemory));

    MessagingViews* views = state.views;
    if (views && views->Paper) views->Paper->setActive(true);
    if (views && views->MsgText) views->MsgText->text = shown;
    // Wipes the local copy; the text in the view stays until the reading screen is hidden.
    wipe(shown);
    if (sender.kind == SenderCheck::Mismatch && views && views->seeMsgPanel) {
        // Not the friend's key: never show the friend's name on it.
        if (View* title = views->seeMsgPanel->find("NameText"))
            title->text =
                std::string(kUnknownName) + " (" + std::to_string(messageData(app).size()) + ")";
        // A mismatch arises only for an address already in the friend table, so there is no one to
        // add.
        if (View* add = views->seeMsgPanel->find("AddUnkownFriend")) add->setActive(false);
    }
}

void onMessageContentList(AppProcess& app, const FrameValue& data) {
    MessagingState& state = messagingState(app);
    MessagingViews* views = state.views;
    if (views && views->LoadingMessageAnimation) views->LoadingMessageAnimation->setActive(false);
    // Old notes go first, so a null or malformed answer leaves an empty list and not the previous
    // sender's notes.
    messageData(app).clear();
    if (!data || data->is_null()) return;
    try {
        // All or nothing: one entry that cannot be converted throws, and the whole list is
        // dropped.
        messageData(app) = data->get<std::vector<MessageData>>();
    } catch (const nlohmann::ordered_json::exception&) {
        messageData(app).clear();
        return;
    }
    if (state.reader) state.reader->displayDefault();
    if (views && views->LoadingDeleteAnimation) views->LoadingDeleteAnimation->setActive(false);
}

void onConfirmMessageAnswer(AppProcess& app, const FrameValue& /*data*/, const FrameValue& code) {
    MessagingState& state = messagingState(app);
    SyncMessageInfo* reader = state.reader;
    MessagingViews* views = state.views;
    // A refused confirmation burns nothing: the note is still on the server.
    if (code && code->is_number_integer() && code->get<int64_t>() != 0) {
        if (reader)
            reader->confirmFailed(SyncMessageInfo::kConfirmFailed);
        else
            state.confirmPending = false;
        return;
    }
    // The reader moves on to the next note before the burn view appears. That works because the
    // burn draws the picture captured earlier and not the live text.
    if (reader) reader->afterResponseFallback();
    if (views && views->LoadingDeleteAnimation) views->LoadingDeleteAnimation->setActive(false);
    if (views && views->BurningAnimation) views->BurningAnimation->setActive(true);
}

}  // namespace qv
