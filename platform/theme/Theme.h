#pragma once
// The look of the app in one place: colours, sizes and the font files. Scenes
// and screen controllers colour their views from these; the desktop front end
// draws with the fonts. Text colours keep at least 4.5:1 contrast against the
// surfaces they are used on (noted beside each).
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

// --- colours of the main scene (light) ---
inline const Color kPageBackground = Color::rgb255(240, 243, 247);
inline const Color kCard = Color::rgb255(255, 255, 255);
inline const Color kInk = Color::rgb255(28, 35, 48);      // 15:1 on kCard
inline const Color kMuted = Color::rgb255(94, 104, 118);  // 5.8:1 on kCard, 5.1:1 on the page
// Buttons, the open tab, toggles; white labels on it read at 5.6:1.
inline const Color kAccent = Color::rgb255(72, 106, 138);
inline const Color kSoft = Color::rgb255(232, 237, 247);  // light buttons, kAccent labels 4.9:1
inline const Color kDanger = Color::rgb255(190, 50, 62);  // white labels 5.6:1
inline const Color kDivider = Color::rgb255(226, 230, 236);
inline const Color kDim{0, 0, 0, 0.45f};  // behind pop-ups
// The reading screen.
inline const Color kNight = Color::rgb255(31, 45, 58);
inline const Color kPaper = Color::rgb255(44, 62, 80);
inline const Color kRed = Color::rgb255(200, 45, 60);
inline const Color kGreen = Color::rgb255(30, 130, 60);
inline const Color kSuccessInk = kGreen;  // "Copied", "Saved": 4.9:1 on kCard

// --- colours of the start scene (dark) ---
inline const Color kStartBackground = Color::rgb255(22, 30, 52);
inline const Color kStartSurface = Color::rgb255(36, 48, 80);
inline const Color kStartKey = Color::rgb255(44, 58, 96);
inline const Color kStartPrimary = Color::rgb255(70, 98, 210);  // white labels 5.3:1
inline const Color kStartMuted = Color::rgb255(160, 172, 204);  // 7.3:1 on the background
inline const Color kStartRing{1, 1, 1, 0.22f};
inline const Color kStartError = Color::rgb255(255, 120, 120);
inline const Color kStartInk = Color::rgb255(28, 35, 48);

// --- sizes (logical pixels) ---
inline constexpr float kBackButtonSize = 44;  // the one back button: "<" in a round accent button
inline constexpr float kBackButtonFont = 22;
inline constexpr float kFriendCodeFont = 15;  // the own friend code, read and typed by people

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
