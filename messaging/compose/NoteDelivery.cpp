/*
 * Moves held notes between the pending queue, the unsent list and the compose field. An answer
 * takes one note out of the queue, and the end of the link takes all of them. Delivered notes are
 * wiped, while the others go through giveBack, which picks their place, hides the pop-up and shows
 * the notice. A note in the unsent list can be queued again by a new send, or dismissed.
 */
#include "messaging/compose/NoteDelivery.h"

#include <algorithm>
#include <string>
#include <vector>

#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/compose/MsgManager.h"
#include "messaging/read/OpenNote.h"
#include "messaging/sendfailed/SyncSendFailedMessageList.h"
#include "server_link/Functions.h"
#include "server_link/ServerCommunication.h"

namespace qv {
namespace {

// The compose screen takes the text back when it is open for the same friend
// with nothing typed: the user is writing to them and sees it at once.
bool backIntoComposeField(AppProcess& app, HeldNote& note) {
    MsgManager* compose = messagingState(app).compose;
    // An empty text belongs to a resent envelope, so there is nothing to put in the field. The
    // address check below keeps one friend's text out of a note to another.
    if (!compose || note.text.empty()) return false;
    if (app.prefs().GetString(prefkeys::FriendAddress) != note.to) return false;
    return compose->takeBack(note.text);
}

void giveBack(AppProcess& app, std::vector<HeldNote> notes, NotSentReason reason) {
    if (notes.empty()) return;
    NotesInFlight& f = notesInFlight(app);
    std::vector<std::string> names;
    // The field has room for one text, so two or more returned notes go to the list together, even
    // if it is empty.
    bool inField = notes.size() == 1 && backIntoComposeField(app, notes.front());
    for (auto& note : notes) {
        app.log().write("note not sent (" + note.thash + ")");
        names.push_back(note.name);
        if (inField)
            forgetNote(note);
        else
            f.unsent.push_back(std::move(note));
    }
    // "On its way" turned out false: it goes, and the notice says what happened.
    if (WriteMsg* sent = messagingState(app).sendSuccess) sent->hideSuccess();
    f.untold = true;
    f.untoldReason = reason;
    showMessagingNotice(app, notSentNotice(names, reason, inField));
    refreshSendFailedList(app);
}

std::vector<HeldNote>::iterator findUnsent(NotesInFlight& f, uint64_t id) {
    return std::find_if(f.unsent.begin(), f.unsent.end(),
                        [id](const HeldNote& n) { return n.id == id; });
}

}  // namespace

void notePending(AppProcess& app, HeldNote note) {
    NotesInFlight& f = notesInFlight(app);
    // A note sent again keeps its id. Both times below are set afresh, so a repeated send gets the
    // full answer deadline.
    if (note.id == 0) note.id = f.nextId++;
    if (note.name.empty()) note.name = kUnknownName;
    note.sentUnixMs = Functions::CurrentUTCMilliseconds(app.clock());
    note.handedOverMs = Functions::CurrentMilliseconds(app.clock());
    f.pending.push_back(std::move(note));
}

void onMessagingAnswer(AppProcess& app, const FrameValue& data, const FrameValue& code) {
    auto note = takeAnswered(notesInFlight(app).pending, data);
    if (!note) return;
    if (isDeliveredCode(code)) {
        forgetNote(*note);
        return;
    }
    std::vector<HeldNote> back;
    back.push_back(std::move(*note));
    giveBack(app, std::move(back), NotSentReason::Refused);
}

void onLinkEnded(AppProcess& app) {
    NotesInFlight& f = notesInFlight(app);
    std::vector<HeldNote> back(std::make_move_iterator(f.pending.begin()),
                               std::make_move_iterator(f.pending.end()));
    // Moving the elements out leaves hollow notes in the deque. Without this they would still
    // count as pending and could be matched to later answers.
    f.pending.clear();
    giveBack(app, std::move(back), NotSentReason::LinkEnded);
}

SendResult::Outcome sendUnsentAgain(AppProcess& app, uint64_t id) {
    NotesInFlight& f = notesInFlight(app);
    auto it = findUnsent(f, id);
    if (it == f.unsent.end()) return SendResult::NotSealed;
    SendResult result;
    // A stored envelope goes out as already signed, while a typed note is sent from its text,
    // address and key. A missing thash does not tell why the send failed, so hasClient separates a
    // missing link from other failures.
    if (it->envelope) {
        auto thash = msgreq::sendSignedAgain(app, *it->envelope);
        result = thash
                     ? SendResult{SendResult::HandedOver, *thash}
                     : SendResult{
                           msgreq::hasClient(app) ? SendResult::NotSealed : SendResult::NoLink, {}};
    } else {
        result = msgreq::sendNote(app, it->text, it->to, it->boxKey);
    }
    if (result.outcome != SendResult::HandedOver) return result.outcome;
    // A failed send has returned by now with the note still in the list. It is moved out before
    // the erase, which invalidates the iterator.
    HeldNote note = std::move(*it);
    f.unsent.erase(it);
    note.thash = result.thash;
    notePending(app, std::move(note));
    refreshSendFailedList(app);
    return result.outcome;
}

void dismissUnsent(AppProcess& app, uint64_t id) {
    NotesInFlight& f = notesInFlight(app);
    auto it = findUnsent(f, id);
    if (it == f.unsent.end()) return;
    forgetNote(*it);
    f.unsent.erase(it);
    refreshSendFailedList(app);
}

void bindNoteDelivery(AppProcess& app) {
    if (ServerCommunication* link = ServerCommunication::current(app))
        link->On("messaging", [&app](const Json& data, const Json& code) {
            onMessagingAnswer(app, data, code);
        });
    ServerCommunicationState& shared = ServerCommunication::shared(app);
    shared.linkEnded = [&app] { onLinkEnded(app); };
    // The queue, the clock and the opening time are read at each call, so a reopened link moves
    // the start of the wait. The lambdas hold app by reference, so it must outlive them.
    shared.answerOverdue = [&app] {
        return answerOverdue(notesInFlight(app).pending,
                             Functions::CurrentMilliseconds(app.clock()),
                             ServerCommunication::shared(app).openedAtMs);
    };
    NotesInFlight& f = notesInFlight(app);
    // A note that went back into the compose field is not in unsent, so if nothing else came back
    // the notice is not repeated.
    if (f.untold && !f.unsent.empty()) {
        std::vector<std::string> names;
        for (const auto& n : f.unsent) names.push_back(n.name);
        showMessagingNotice(app, notSentNotice(names, f.untoldReason, false));
        refreshSendFailedList(app);
    }
}

void noteNoticeRead(AppProcess& app) {
    notesInFlight(app).untold = false;
}

}  // namespace qv
