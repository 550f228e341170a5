/*
 * Puts friends in nickname order under an ICU collator, and compares nicknames without regard to
 * case. Sorting a whole table uses precomputed collation keys, while placing one name or checking
 * an existing order compares names directly. Both ways must agree, or a table built by single
 * inserts would differ from one that was sorted. The built-in contact stands outside the nickname
 * order, at the end.
 */
#include "contacts/store/FriendOrdering.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace qv {

namespace {

std::unique_ptr<icu::Collator> nicknameCollator() {
    // A process started under the C locale gets ICU's "en_US_POSIX", whose
    // collation is code-point order; people expect the root order there.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        // ICU calls do nothing when handed a status that already failed, so it is reset before the
        // root locale is tried. If that fails too, the result is null and callers compare plain
        // bytes.
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    return collator;
}

// The bytes whose order is the collator's order for `name` (the name itself
// without a collator).
std::string sortKey(const icu::Collator* collator, const std::string& name) {
    if (!collator) return name;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(name);
    // The first call only measures: it returns the length the key needs, and the second call fills
    // a buffer of that size. std::string compares its chars as unsigned bytes, which is the order
    // sort keys are made for.
    int32_t need = collator->getSortKey(u, nullptr, 0);
    std::string key(static_cast<size_t>(std::max(need, 0)), '\0');
    collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), need);
    return key;
}

}  // namespace

FriendMap ArrangingList(const FriendMap& friends) {
    std::vector<const std::pair<const std::string, FriendInfo>*> entries;
    entries.reserve(friends.size());
    for (const auto& e : friends) entries.push_back(&e);

    const auto collator = nicknameCollator();
    // One collation key per friend, then byte comparisons: the nicknames are
    // not converted again for every comparison of the sort.
    std::vector<std::string> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys[i] = sortKey(collator.get(), entries[i]->second.NickName);
    // Indexes are sorted rather than records, so keys and entries stay paired by position. For
    // carol, Alice, bob the order becomes 1, 2, 0.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stability keeps friends with equal names in their earlier order, which nicknamePlace relies
    // on when it puts a new name after its equals.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<std::pair<std::string, FriendInfo>> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order) sorted.emplace_back(entries[i]->first, entries[i]->second);
    return FriendMap(sorted.begin(), sorted.end());
}

size_t nicknamePlace(size_t count, const std::function<const std::string&(size_t)>& nameAt,
                     const std::string& nickname) {
    const auto collator = nicknameCollator();
    const icu::StringPiece added(nickname.data(), static_cast<int32_t>(nickname.size()));
    UErrorCode status = U_ZERO_ERROR;
    // Everything before `lo` sorts no later than the new name, everything from `hi` on sorts after
    // it. Adding "bob" to Alice, bob, bob, carol: mid 2 is equal, so lo becomes 3; mid 3 is carol,
    // so hi becomes 3, and the place is 3, behind both bobs.
    size_t lo = 0, hi = count;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const std::string& other = nameAt(mid);
        // The same order as the collation keys of ArrangingList.
        const bool before =
            collator
                ? collator->compareUTF8(
                      added, icu::StringPiece(other.data(), static_cast<int32_t>(other.size())),
                      status) == UCOL_LESS
                : nickname < other;
        if (before)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

FriendMap arrangedTable(const FriendMap& table, const std::optional<FriendInfo>& builtin) {
    FriendMap ordered = ArrangingList(table);
    if (builtin) {
        // Any stored record under the built-in address is dropped first, so the configured one
        // replaces it. It also keeps the address unique, because the container's own emplace_back
        // below does not look for an existing key.
        ordered.erase(builtin->Address);
        static_cast<FriendMap::Container&>(ordered).emplace_back(builtin->Address, *builtin);
    }
    return ordered;
}

bool isArranged(const FriendMap& table, const std::optional<FriendInfo>& builtin) {
    size_t end = table.size();
    if (builtin) {
        if (table.empty()) return false;
        // The built-in contact must be the last entry and match the configured record in every
        // member; a changed tag alone makes the table count as not arranged. It is then left out
        // of the name comparisons, since its place does not depend on its nickname.
        const auto& [address, info] = *(table.end() - 1);
        if (address != builtin->Address || info != *builtin) return false;
        --end;
    }
    const auto collator = nicknameCollator();
    UErrorCode status = U_ZERO_ERROR;
    // Only neighbours are compared, and equal names pass in either order. Tables with fewer than
    // two names to compare skip the loop.
    for (size_t i = 1; i < end; ++i) {
        const std::string& a =
            (table.begin() + static_cast<std::ptrdiff_t>(i - 1))->second.NickName;
        const std::string& b = (table.begin() + static_cast<std::ptrdiff_t>(i))->second.NickName;
        if (!collator) {
            if (b < a) return false;
            continue;
        }
        // The same order as the collation keys of ArrangingList.
        if (collator->compareUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                  icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                  status) == UCOL_LESS)
            return false;
    }
    // A failed comparison does not report "less", so the loop could pass unnoticed; answering
    // false here makes the caller arrange the table instead.
    return U_SUCCESS(status);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Plain ASCII (most names) folds to its lower case: no conversion, as the
    // add panel compares a new name with every friend's.
    const auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // Both names must be ASCII for the short way: "Straße" and "STRASSE" are equal although only
    // one of them is.
    if (ascii(a) && ascii(b)) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        // The sizes are compared first because std::equal reads as many chars from `b` as `a` has.
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [&lower](char x, char y) { return lower(x) == lower(y); });
    }
    auto ua =
        icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
    auto ub =
        icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
    return ua.foldCase(U_FOLD_CASE_DEFAULT) == ub.foldCase(U_FOLD_CASE_DEFAULT);
}

}  // namespace qv
