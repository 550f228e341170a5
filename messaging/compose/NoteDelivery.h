#pragma once
// What happens on screen between handing a note to the link and the server's
// answer: a delivered note is forgotten; a refused one, or every pending one
// when the link ends, comes back to the user with its text, named in a
// notice, in the compose field when it is open for that friend with nothing
// typed, otherwise in the "Not sent" list. Nothing is sent again unless the
// user asks.
#include <cstdint>

#include "messaging/common/JsonText.h"
#include "messaging/common/Requests.h"
#include "messaging/compose/NotesInFlight.h"
#include "platform/AppProcess.h"

namespace qv {

inline NotesInFlight& notesInFlight(AppProcess& app) {
    return app.account<NotesInFlight>();
}

// Keeps a note just handed to the link until its answer.
void notePending(AppProcess& app, HeldNote note);

// The server's answer to "messaging".
void onMessagingAnswer(AppProcess& app, const FrameValue& data, const FrameValue& code);
// The link ended: no pending note will get an answer any more.
void onLinkEnded(AppProcess& app);

// The "Not sent" list's buttons for a note that came back.
SendResult::Outcome sendUnsentAgain(AppProcess& app, uint64_t id);
void dismissUnsent(AppProcess& app, uint64_t id);

// Listens to the answers and to the end of the link; says what came back while
// no messaging screen was up. Called when the main scene starts.
void bindNoteDelivery(AppProcess& app);
// The user has read the notice about notes that came back.
void noteNoticeRead(AppProcess& app);

}  // namespace qv
