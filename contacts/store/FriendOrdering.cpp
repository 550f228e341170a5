#include "contacts/store/FriendOrdering.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace qv {

FriendMap ArrangingList(const FriendMap& friends) {
    std::vector<const std::pair<const std::string, FriendInfo>*> entries;
    entries.reserve(friends.size());
    for (const auto& e : friends) entries.push_back(&e);

    // A process started under the C locale gets ICU's "en_US_POSIX", whose
    // collation is code-point order; people expect the root order there.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator) {
        std::stable_sort(entries.begin(), entries.end(), [&](auto* a, auto* b) {
            UErrorCode st = U_ZERO_ERROR;
            return collator->compareUTF8(a->second.NickName, b->second.NickName, st) == UCOL_LESS;
        });
    } else {
        std::stable_sort(entries.begin(), entries.end(),
                         [](auto* a, auto* b) { return a->second.NickName < b->second.NickName; });
    }
    FriendMap out;
    for (auto* e : entries) out[e->first] = e->second;
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    auto ua =
        icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
    auto ub =
        icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
    return ua.foldCase(U_FOLD_CASE_DEFAULT) == ub.foldCase(U_FOLD_CASE_DEFAULT);
}

}  // namespace qv
