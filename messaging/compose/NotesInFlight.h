#pragma once
// The notes of this account from the send until the server's "messaging"
// answer with code 0, and those that came back unsent. A note is delivered
// only on that answer; until then it is kept here with its text and
// recipient, so a link that ends, times out or refuses loses nothing.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "messaging/common/JsonText.h"
#include "server_link/records/QuorvelTransaction.h"

namespace qv {

struct HeldNote {
    uint64_t id = 0;
    std::string to;      // recipient address
    std::string name;    // the recipient's display name when it was sent
    std::string boxKey;  // the recipient's box key it was sealed for
    std::string text;    // what the user wrote; empty for a resent envelope
    // A send-failed entry sent again: its old envelope (this phone never had its text).
    std::optional<QuorvelTransaction> envelope;
    std::string thash;  // of the envelope handed over last
    int64_t sentUnixMs = 0;
    int64_t handedOverMs = 0;  // monotonic
};

// How long a note waits on an open link for its answer. A server that answers
// pings but never a note keeps the link looking alive; past this the link is
// taken as dead, and its notes come back as after any link that ended.
inline constexpr int64_t kAnswerDeadlineMs = 16000;

enum class NotSentReason { Refused, LinkEnded };

struct NotesInFlight {
    std::deque<HeldNote> pending;  // handed to the current link, oldest first
    std::vector<HeldNote> unsent;  // came back; the user sends them again or dismisses them
    uint64_t nextId = 1;
    // Notes came back and the user has not acknowledged the notice yet (the
    // scene may have gone with it, on a pause): told again at the next start.
    bool untold = false;
    NotSentReason untoldReason = NotSentReason::LinkEnded;

    NotesInFlight() = default;
    NotesInFlight(const NotesInFlight&) = delete;
    NotesInFlight& operator=(const NotesInFlight&) = delete;
    ~NotesInFlight();  // the texts are wiped with the account
};

// Wipes the note's text before it is dropped.
void forgetNote(HeldNote& note);

// The pending note a "messaging" answer is about: the one whose thash the
// answer names, else the oldest (the server answers in order, and names
// nothing when it refuses). None when nothing is pending.
std::optional<HeldNote> takeAnswered(std::deque<HeldNote>& pending, const FrameValue& data);

// True when a pending note has waited longer than kAnswerDeadlineMs; the wait
// starts when it was handed over or when the link opened, whichever is later.
bool answerOverdue(const std::deque<HeldNote>& pending, int64_t nowMs, int64_t linkOpenedMs);

// True when the answer's code says delivered (0). No code counts as refused:
// a note is delivered only when the server says so.
bool isDeliveredCode(const FrameValue& code);

// What the user reads when notes came back: who they were for, why, and where
// their text is now (back in the compose field, or in the "Not sent" list).
std::string notSentNotice(const std::vector<std::string>& names, NotSentReason reason,
                          bool backInComposeField);

}  // namespace qv
