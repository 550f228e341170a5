/*
 * Holds the rules for notes awaiting an answer: which note an answer belongs to, whether it means
 * delivered, when the wait is too long and how the user is told. The functions work on what is
 * passed to them and keep no state. forgetNote wipes only the text, so callers remove the note
 * themselves.
 */
#include "messaging/compose/NotesInFlight.h"

#include <algorithm>

#include "identity/crypto/Wipe.h"

namespace qv {

NotesInFlight::~NotesInFlight() {
    for (auto& note : pending) forgetNote(note);
    for (auto& note : unsent) forgetNote(note);
}

void forgetNote(HeldNote& note) {
    wipe(note.text);
}

std::optional<HeldNote> takeAnswered(std::deque<HeldNote>& pending, const FrameValue& data) {
    if (pending.empty()) return std::nullopt;
    // The oldest is the default, replaced only by a match. With A, B and C pending, an answer
    // naming B takes B, while an unknown thash takes A.
    auto it = pending.begin();
    if (data && data->is_string()) {
        const std::string& named = data->get_ref<const std::string&>();
        auto match = std::find_if(pending.begin(), pending.end(),
                                  [&](const HeldNote& n) { return n.thash == named; });
        if (match != pending.end()) it = match;
    }
    HeldNote note = std::move(*it);
    pending.erase(it);
    return note;
}

bool answerOverdue(const std::deque<HeldNote>& pending, int64_t nowMs, int64_t linkOpenedMs) {
    return std::any_of(pending.begin(), pending.end(), [&](const HeldNote& n) {
        // For a note handed over at 1000 and a link opened at 5000, the wait is exactly 16000 at
        // 21000, not yet overdue; at 21001 it is. All three times must come from the same clock.
        return nowMs - std::max(n.handedOverMs, linkOpenedMs) > kAnswerDeadlineMs;
    });
}

bool isDeliveredCode(const FrameValue& code) {
    // The type test comes first because get would throw on a string. A 0.0 or a "0" is therefore
    // not delivered.
    return code && code->is_number_integer() && code->get<int64_t>() == 0;
}

namespace {

// "Alice", "Alice and Bob", "Alice, Bob and Carol": each name once, in order.
std::string joinNames(const std::vector<std::string>& names) {
    std::vector<std::string> unique;
    for (const auto& n : names)
        if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);
    std::string out;
    for (size_t i = 0; i < unique.size(); ++i) {
        if (i > 0) out += i + 1 == unique.size() ? " and " : ", ";
        out += unique[i];
    }
    return out;
}

}  // namespace

std::string notSentNotice(const std::vector<std::string>& names, NotSentReason reason,
                          bool backInComposeField) {
    // This counts notes, not names: notes to Alice, Alice and Bob read "3 notes to Alice and Bob".
    const bool one = names.size() == 1;
    const std::string it = one ? "it" : "them";
    std::string text = (one ? std::string("Your note") : std::to_string(names.size()) + " notes") +
                       " to " + joinNames(names) + (one ? " was" : " were") + " not sent: " +
                       (reason == NotSentReason::Refused
                            ? "the server refused " + it
                            : "the connection to the server ended before the server took " + it) +
                       ".";
    if (backInComposeField) return text + " Its text is back where you are writing.";
    return text + (one ? " It is" : " They are") + " in the \"Not sent\" list: send " + it +
           " again or dismiss " + it + " there.";
}

}  // namespace qv
