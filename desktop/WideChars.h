#pragma once
// The Dear ImGui of the system is built with 16-bit characters: code points
// above U+FFFF (most emoji, rare CJK) would turn into U+FFFD in its editor and
// could not be drawn. They travel through ImGui as stand-ins and are mapped
// back on the way out; the fonts draw each stand-in with the glyph of the
// character it stands for. The stand-ins are the Yi syllables (the editor
// drops private-use characters, and no font here draws Yi); Yi a user typed
// gets stand-ins too, so that a stand-in is never mistaken for it.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::desktop {

class WideChars {
  public:
    static constexpr char32_t kFirst = 0xA000, kLast = 0xA48C;

    // Real text to ImGui's form (new stand-ins are taken as needed; when all
    // are taken, further characters become U+FFFD there).
    std::string toImGui(std::string_view utf8);
    // ImGui's form back to the real text.
    std::string fromImGui(std::string_view utf8) const;
    // The character a stand-in stands for; 0 for any other code point.
    char32_t realOf(char32_t standIn) const;
    // Stand-ins taken so far, in order (the fonts load glyphs for the new ones).
    size_t size() const { return real_.size(); }

  private:
    std::unordered_map<char32_t, char32_t> standIn_;
    std::vector<char32_t> real_;  // real_[standIn - kFirst]
};

// Calls f(codePoint) for every code point of a UTF-8 text (bad bytes: U+FFFD).
template <typename F>
void forEachCodePoint(std::string_view utf8, F&& f);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t c);

}  // namespace qv::desktop

#include <unicode/utf8.h>

namespace qv::desktop {

template <typename F>
void forEachCodePoint(std::string_view utf8, F&& f) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t n = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < n) {
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        f(c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c));
    }
}

}  // namespace qv::desktop
