#pragma once
// DejaVu Sans baked at a few sizes for the current pixel scale, covering Latin,
// Greek and Cyrillic; texts pick the nearest baked size and scale it.
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace qv::desktop {

class FontSet {
  public:
    // Fills the atlas for logical-to-pixel scale; returns false when the font
    // file is missing (ImGui's own font is used instead, ASCII only).
    bool build(ImFontAtlas& atlas, float pixelScale, const std::string& fontFile);
    // The baked font best suited to a text of pixelSize pixels.
    ImFont* pick(float pixelSize) const;
    float builtScale() const { return scale_; }

  private:
    std::vector<ImFont*> fonts_;  // ascending sizes
    float scale_ = 0;
};

}  // namespace qv::desktop
