#pragma once
// The fonts of the window, baked at a few sizes for the current pixel scale.
// DejaVu Sans carries Latin, Greek and Cyrillic; Noto fonts carry Arabic,
// Hebrew, Devanagari, Thai and CJK, and colour emoji. Only the characters the
// screens have shown are in the atlas: a text with new ones asks for a rebuild
// (`need`), so start-up and memory stay small until, say, a Japanese note
// appears. Arabic and Hebrew are drawn letter by letter, left to right, and
// Devanagari and Thai without shaping: a known limit of this renderer.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace qv::desktop {

class WideChars;

class FontSet {
  public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Fills the atlas for logical-to-pixel scale with every character asked
    // for so far (stand-ins of `wide` drawn from the emoji font); returns false
    // when the text font file is missing (ImGui's own font is used, ASCII only).
    bool build(ImFontAtlas& atlas, float pixelScale, const WideChars& wide);
    // Takes note of the characters of a text in ImGui's form; true when one
    // of them is not in the atlas yet (build again before drawing it).
    bool need(std::string_view imguiText, const WideChars& wide);
    // The baked font best suited to a text of pixelSize pixels.
    ImFont* pick(float pixelSize) const;
    float builtScale() const { return scale_; }
    // Characters the atlas holds beyond the ones it starts with.
    size_t extraCharacters() const { return extra_; }
    // Characters of the texts seen so far that no font of the atlas draws
    // (shown as the fallback glyph), in code point order; real characters,
    // not stand-ins.
    std::vector<char32_t> undrawn(const WideChars& wide) const;

  private:
    struct Files;
    std::unique_ptr<Files> files_;
    std::vector<bool> asked_;                          // BMP code points asked for
    std::vector<bool> seen_;                           // BMP code points of texts seen
    std::vector<std::vector<unsigned short>> ranges_;  // per font file, kept for the atlas
    std::vector<ImFont*> fonts_;                       // ascending sizes
    float scale_ = 0;
    size_t extra_ = 0;
    size_t builtStandIns_ = 0;
    bool dirty_ = false;
};

}  // namespace qv::desktop
