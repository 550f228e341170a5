#include "desktop/WideChars.h"

namespace qv::desktop {

void appendUtf8(std::string& out, char32_t c) {
    uint8_t buf[U8_MAX_LENGTH];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

std::string WideChars::toImGui(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](char32_t c) {
        if (c <= 0xFFFF && (c < kFirst || c > kLast)) {
            appendUtf8(out, c);
            return;
        }
        auto it = standIn_.find(c);
        if (it == standIn_.end()) {
            if (real_.size() > kLast - kFirst) {
                appendUtf8(out, 0xFFFD);
                return;
            }
            it = standIn_.emplace(c, static_cast<char32_t>(kFirst + real_.size())).first;
            real_.push_back(c);
        }
        appendUtf8(out, it->second);
    });
    return out;
}

std::string WideChars::fromImGui(std::string_view utf8) const {
    std::string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](char32_t c) {
        const char32_t real = realOf(c);
        appendUtf8(out, real ? real : c);
    });
    return out;
}

char32_t WideChars::realOf(char32_t standIn) const {
    if (standIn < kFirst || standIn > kLast) return 0;
    const size_t i = standIn - kFirst;
    // With two taken, 0xA001 gives real_[1] and 0xA002 gives 0.
    return i < real_.size() ? real_[i] : 0;
}

}  // namespace qv::desktop
