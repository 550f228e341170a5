#pragma once
// The look of the app in one place: colours, sizes and the font files. Scenes
// build their views from these; the desktop front end draws with them.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/View.h"  // Color

namespace qv {

// A text font and the scripts (code point blocks) it is asked to draw; the
// first font draws whatever it has.
struct FontFile {
    std::string path;
    int faceIndex = 0;  // face within a font collection
    std::vector<std::pair<char32_t, char32_t>> blocks;
};

namespace theme {

// --- fonts ---
inline const std::vector<FontFile> kFontFiles = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, {}},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
     0,
     {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}},
    {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
     0,
     {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}}},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     0,
     {{0x0900, 0x097F}, {0xA8E0, 0xA8FF}}},
    {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", 0, {{0x0E00, 0x0E7F}}},
    // Face 0 of the collection is the Japanese one; it carries Chinese and Korean too.
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
     0,
     {{0x1100, 0x11FF},
      {0x2E80, 0x9FFF},
      {0xA960, 0xA97F},
      {0xAC00, 0xD7FF},
      {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F},
      {0xFF00, 0xFFEF}}},
    // Symbols the fonts above lack.
    {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
     0,
     {{0x0250, 0x036F}, {0x1E00, 0x1FFF}, {0x2070, 0x2BFF}}},
};
inline const std::string kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

}  // namespace theme
}  // namespace qv
