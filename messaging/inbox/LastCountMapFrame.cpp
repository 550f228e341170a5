#include "messaging/inbox/LastCountMapFrame.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace qv {
namespace {

// Members read one by one before the frame is read whole instead; members
// looked for in the whole list (a sender that was not in the changed part).
constexpr size_t kMaxReadMembers = 64;
constexpr size_t kMaxWholeListLookups = 8;
// Old members skipped when looking for the next one that is still there.
constexpr size_t kLookAhead = 4;

// Equal leading bytes of a and b (n at most), a block at a time.
size_t commonPrefix(const char* a, const char* b, size_t n) {
    constexpr size_t kBlock = 256;
    size_t at = 0;
    while (n - at >= kBlock && std::memcmp(a + at, b + at, kBlock) == 0) at += kBlock;
    return static_cast<size_t>(std::mismatch(a + at, a + n, b + at).first - a);
}

// Equal trailing bytes of a[0, na) and b[0, nb), n at most.
size_t commonSuffix(const char* a, size_t na, const char* b, size_t nb, size_t n) {
    constexpr size_t kBlock = 256;
    size_t same = 0;
    while (n - same >= kBlock &&
           std::memcmp(a + na - same - kBlock, b + nb - same - kBlock, kBlock) == 0)
        same += kBlock;
    while (same < n && a[na - same - 1] == b[nb - same - 1]) ++same;
    return same;
}

// Where a member of a new frame ends. These only find the cut; the member's
// text is then read by the frame reader, which accepts it or not.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
size_t skipSpace(std::string_view t, size_t at, size_t end) {
    while (at < end && isSpace(t[at])) ++at;
    return at;
}
// From a '"' to just past its closing '"'.
size_t skipString(std::string_view t, size_t at, size_t end) {
    for (++at; at < end; ++at) {
        if (t[at] == '\\')
            ++at;
        else if (t[at] == '"')
            return at + 1;
    }
    return kNone;
}
size_t skipValue(std::string_view t, size_t at, size_t end) {
    if (at >= end) return kNone;
    if (t[at] == '"') return skipString(t, at, end);
    if (t[at] != '{' && t[at] != '[') {
        const size_t from = at;
        while (at < end && !isSpace(t[at]) && t[at] != ',' && t[at] != '}' && t[at] != ']') ++at;
        return at > from ? at : kNone;
    }
    size_t depth = 0;
    while (at < end) {
        const char c = t[at];
        if (c == '"') {
            at = skipString(t, at, end);
            if (at == kNone) return kNone;
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return at + 1;
        ++at;
    }
    return kNone;
}

struct ReadMember {
    size_t end;
    CountEntry entry;
};
// The member whose text starts at `at` (with a comma before it unless it is
// the map's first), ending before `end`.
std::optional<ReadMember> readMemberAt(std::string_view t, size_t at, size_t end, bool first) {
    if (!first) {
        at = skipSpace(t, at, end);
        if (at >= end || t[at] != ',') return std::nullopt;
        ++at;
    }
    const size_t from = at;
    at = skipSpace(t, at, end);
    if (at >= end || t[at] != '"') return std::nullopt;
    at = skipString(t, at, end);
    if (at == kNone) return std::nullopt;
    at = skipSpace(t, at, end);
    if (at >= end || t[at] != ':') return std::nullopt;
    at = skipValue(t, skipSpace(t, at + 1, end), end);
    if (at == kNone) return std::nullopt;
    auto entry = readCountMapMember(t.substr(from, at - from));
    if (!entry) return std::nullopt;
    return ReadMember{at, std::move(*entry)};
}

// v[first, last) replaced by `with`, the rest moved once.
template <class T>
void replaceRange(std::vector<T>& v, size_t first, size_t last, std::vector<T>& with) {
    const size_t old = last - first;
    if (with.size() > old)
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(last), with.size() - old, T{});
    else
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(first + with.size()),
                v.begin() + static_cast<std::ptrdiff_t>(last));
    std::move(with.begin(), with.end(), v.begin() + static_cast<std::ptrdiff_t>(first));
}

int32_t saturated(int64_t sum) {
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

const CountMapAnswer* LastCountMapFrame::read(std::string_view frameText) {
    if (held_ && frameText == text_) return &answer_;
    if (held_ && readChanges(frameText)) return &answer_;
    ++wholeReads_;
    CountMapFrameLayout layout;
    std::optional<CountMapAnswer> answer = readCountMapFrame(frameText, layout);
    if (!answer) return nullptr;
    answer_ = std::move(*answer);
    hold(frameText, layout);
    return &answer_;
}

void LastCountMapFrame::forget() {
    held_ = false;
    std::string().swap(text_);
    std::vector<size_t>().swap(bounds_);
    answer_ = {};
}

size_t LastCountMapFrame::heldBytes() const {
    if (!held_) return 0;
    size_t bytes = text_.capacity() + bounds_.capacity() * sizeof(size_t) +
                   answer_.entries.capacity() * sizeof(CountEntry);
    for (const CountEntry& e : answer_.entries)
        if (e.address.capacity() > std::string().capacity()) bytes += e.address.capacity() + 1;
    return bytes;
}

// Kept when the map is the frame's one "data", every sender once and every
// value a MessageCount: then each member is one entry of the answer.
void LastCountMapFrame::hold(std::string_view frameText, const CountMapFrameLayout& layout) {
    held_ = layout.dataMembers == 1 && layout.dataIsObject && answer_.readable &&
            layout.senders > 0 && layout.senders == answer_.entries.size() &&
            layout.senderEnds.size() == layout.senders;
    if (!held_) {
        std::string().swap(text_);
        std::vector<size_t>().swap(bounds_);
        return;
    }
    text_.assign(frameText);
    bounds_.clear();
    bounds_.reserve(layout.senders + 1);
    bounds_.push_back(layout.dataBegin);
    bounds_.insert(bounds_.end(), layout.senderEnds.begin(), layout.senderEnds.end());
    sum_ = 0;
    for (const CountEntry& e : answer_.entries) sum_ += e.count.count;
}

// How many old members from q on (before j0) stand as they were in the new
// text at `at`, before `end`.
size_t LastCountMapFrame::wholeMembersMatching(std::string_view next, size_t at, size_t end,
                                               size_t q, size_t j0) const {
    const size_t same = commonPrefix(next.data() + at, text_.data() + bounds_[q],
                                     std::min(end - at, bounds_[j0] - bounds_[q]));
    const auto first = bounds_.begin() + static_cast<std::ptrdiff_t>(q);
    const auto last = std::upper_bound(first, bounds_.begin() + static_cast<std::ptrdiff_t>(j0) + 1,
                                       bounds_[q] + same);
    return static_cast<size_t>(last - first) - 1;
}

// The new frame is the old one's text before and after a changed part. The
// changed part is widened to whole members; in it, old members found as they
// were, in a member's place, are taken over, and the others read one by one.
// Every piece is a complete member with its separator, so the frame reads as
// the old text around them would: the answer is the members in order, once
// no sender comes twice.
bool LastCountMapFrame::readChanges(std::string_view next) {
    const std::string_view old = text_;
    const size_t n = answer_.entries.size();
    const size_t shorter = std::min(old.size(), next.size());
    const size_t p = commonPrefix(old.data(), next.data(), shorter);
    const size_t s = commonSuffix(old.data(), old.size(), next.data(), next.size(), shorter - p);
    // The text before the map's first member and after its last is the same.
    if (p < bounds_.front() || old.size() - s > bounds_.back()) return false;
    // Old members [i0, j0) are in the changed part; the new text has
    // [from, newEnd) in their place.
    const size_t i0 =
        static_cast<size_t>(std::upper_bound(bounds_.begin(), bounds_.end(), p) - bounds_.begin()) -
        1;
    const size_t j0 =
        static_cast<size_t>(std::lower_bound(bounds_.begin() + static_cast<std::ptrdiff_t>(i0),
                                             bounds_.end(), old.size() - s) -
                            bounds_.begin());
    const size_t from = bounds_[i0], oldEnd = bounds_[j0];
    const size_t newEnd = oldEnd + next.size() - old.size();

    // The pieces of the changed part: an old member (its index) or one read.
    constexpr size_t kRead = std::numeric_limits<size_t>::max();
    std::vector<size_t> source, pieceEnds;
    std::vector<CountEntry> readEntries;
    size_t at = from, cur = i0;
    auto place = [&] { return i0 + source.size(); };  // in the new list
    while (at < newEnd) {
        // Old members from `cur` on (a few may be gone), as they were, here:
        // as many as match in one run.
        size_t q = cur, upTo = cur;
        for (; q < j0 && q <= cur + kLookAhead; ++q) {
            if ((q == 0) != (place() == 0)) continue;  // only the first has no comma
            upTo = q + wholeMembersMatching(next, at, newEnd, q, j0);
            if (upTo > q) break;
        }
        if (upTo > q) {
            for (; q < upTo; ++q) {
                source.push_back(q);
                at += bounds_[q + 1] - bounds_[q];
                pieceEnds.push_back(at);
            }
            cur = upTo;
            continue;
        }
        if (readEntries.size() == kMaxReadMembers) return false;
        auto member = readMemberAt(next, at, newEnd, place() == 0);
        if (!member) return false;
        source.push_back(kRead);
        readEntries.push_back(std::move(member->entry));
        at = member->end;
        pieceEnds.push_back(at);
    }
    // The old member after the changed part must stand where it stood: first
    // or after a comma.
    const size_t count = place() + (n - j0);
    if (count == 0 || (j0 < n && (j0 == 0) != (place() == 0))) return false;

    // A sender twice is read whole. Old members are all different; a read one
    // may be an old one that left the changed part (it moved), or must be in
    // no member that stays.
    std::vector<bool> kept(j0 - i0, false);
    for (size_t q : source)
        if (q != kRead) kept[q - i0] = true;
    std::vector<size_t> left;
    for (size_t q = i0; q < j0; ++q)
        if (!kept[q - i0]) left.push_back(q);
    size_t wholeListLookups = 0;
    for (size_t r = 0; r < readEntries.size(); ++r) {
        const std::string& address = readEntries[r].address;
        for (size_t o = 0; o < r; ++o)
            if (readEntries[o].address == address) return false;
        if (std::any_of(left.begin(), left.end(),
                        [&](size_t q) { return answer_.entries[q].address == address; }))
            continue;
        if (++wholeListLookups > kMaxWholeListLookups) return false;
        for (size_t q = 0; q < n; ++q)
            if (answer_.entries[q].address == address) return false;  // not one that left
    }

    // Accepted: the list and the bounds take the pieces.
    CountList& entries = answer_.entries;
    std::vector<CountEntry> middle;
    middle.reserve(source.size());
    for (size_t q = i0; q < j0; ++q) sum_ -= entries[q].count.count;
    size_t nextRead = 0;
    for (size_t q : source) {
        middle.push_back(q == kRead ? std::move(readEntries[nextRead++]) : std::move(entries[q]));
        sum_ += middle.back().count.count;
    }
    replaceRange(entries, i0, j0, middle);
    replaceRange(bounds_, i0 + 1, j0 + 1, pieceEnds);
    const size_t shift = next.size() - old.size();  // modulo: adds the difference
    for (size_t b = i0 + 1 + source.size(); b < bounds_.size(); ++b) bounds_[b] += shift;
    text_.assign(next);
    answer_.total = saturated(sum_);
    return true;
}

}  // namespace qv
