// Screenshots through the software surface: what the renderer draws for a scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

#include "TestScene.h"
#include "desktop/DesktopApp.h"
#include "desktop/Fonts.h"
#include "desktop/SoftwareSurface.h"
#include "desktop/WideChars.h"
#include "platform/engine/Effects.h"
#include "platform/image/Png.h"
#include "platform/storage/Files.h"
#include "tests/support/TempDir.h"

namespace qv::desktop {
namespace {

using namespace testing;

// Builds small scenes, draws them off screen and judges the result by counting or sampling pixels,
// mostly with some slack so that glyph shapes and edge blending do not matter. Scene positions are
// measured from the screen's centre with y upwards, pictures from the top left with y downwards,
// and rectOf converts between them. The font tests work without a surface: text goes through
// WideChars first, then FontSet is told of it with need(), and only the next build() brings its
// glyphs in. Views changed between two captures show their new state in the second.
const Color kRed = Color::rgb255(220, 30, 30);
const Color kPaper = Color::rgb255(240, 240, 240);

// Logical rect of a view placed directly on the root.
Rect rectOf(Vec2 pos, Vec2 size) {
    // On the 390 by 844 screen, position {0, 200} with size {300, 60} gives x = 195 - 150 = 45 and
    // y = 422 - 200 - 30 = 192.
    return {kScreenWidth / 2 + pos.x - size.x / 2, kScreenHeight / 2 - pos.y - size.y / 2, size.x,
            size.y};
}

TEST(SoftwareSurface, TextShowsInItsColourAtTheScreenSize) {
    auto app = appWithScene([](View& root) {
        ui::page(root, "Background", kPaper);
        ui::text(root, "Prompt", "Enter your PIN", {0, 200}, {300, 60}, 30, kRed);
    });
    SoftwareSurface surface(*app);
    RgbPicture shot = surface.capture();
    ASSERT_EQ(shot.width, 390);
    ASSERT_EQ(shot.height, 844);
    const Rect textRect = rectOf({0, 200}, {300, 60});
    EXPECT_GT(countPixels(shot, textRect, reddish), 150) << "the prompt is drawn in red";
    // Starts 4 pixels under the text's rect, at y = 256, and runs to the bottom of the screen.
    const Rect below{0, textRect.bottom() + 4, 390, 844 - textRect.bottom() - 4};
    EXPECT_EQ(countPixels(shot, below, reddish), 0) << "and nowhere else";
    // The exact grey of kPaper is counted; 390 * 400 is a little under half of the picture's
    // pixels.
    EXPECT_GT(countPixels(shot, below, [](Rgb c) { return c.r == 240 && c.g == 240; }), 390 * 400)
        << "the background panel fills the screen";
}

// Relative luminance as WCAG defines it: channels are made linear, then weighted, giving 0 for
// black and 1 for white.
double luminance(Rgb c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

TEST(SoftwareSurface, PlaceholderTextKeepsReadableContrast) {
    auto app = appWithScene([](View& root) {
        ui::page(root, "Background", ui::kWhite);
        View& field = ui::input(root, "Field", "Nickname", {0, 200}, {300, 48});
        field.color = ui::kWhite;
        field.fontSize = 18;
    });
    SoftwareSurface surface(*app);
    const RgbPicture shot = surface.capture();
    const Rect r = rectOf({0, 200}, {300, 48});
    // Starts at white. Blended glyph edges are lighter than the strokes, so the darkest pixel
    // stands for the text colour.
    double darkest = 1;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x)
            darkest = std::min(darkest, luminance(pixel(shot, x, y)));
    // The WCAG contrast ratio against white, whose luminance is 1. Reaching 4.5 needs a darkest
    // luminance of at most 1.05 / 4.5 - 0.05, about 0.183.
    EXPECT_GE((1.0 + 0.05) / (darkest + 0.05), 4.5) << "the placeholder on a white field";
}

TEST(SoftwareSurface, ScaledSurfaceDrawsTheSameLayoutLarger) {
    auto app = appWithScene([](View& root) { ui::panel(root, "Box", kRed, {0, 0}, {100, 100}); });
    SoftwareSurface surface(*app, 2);
    RgbPicture shot = surface.capture();
    ASSERT_EQ(shot.width, 780);
    ASSERT_EQ(shot.height, 1688);
    // At scale 2 the centre is (390, 844) and the box is 200 pixels wide, so it starts at (290,
    // 744). Ten pixels may differ.
    EXPECT_GT(countPixels(shot, Rect{290, 744, 200, 200}, reddish), 200 * 200 - 10);
    // A box left at its unscaled place, 145 to 245 across and 372 to 472 down, would fall in this
    // area.
    EXPECT_EQ(countPixels(shot, Rect{0, 0, 280, 700}, reddish), 0);
}

TEST(SoftwareSurface, PopupDimsWhatLiesBehindIt) {
    View* popup = nullptr;
    auto app = appWithScene([&](View& root) {
        ui::page(root, "Background", ui::kWhite);
        View& p = ui::popup(root, "Popup");
        ui::panel(p, "Card", ui::kWhite, {0, 0}, {200, 120}, 16);
        // Filled while the scene is built, so that the test can switch the pop-up on between
        // captures.
        popup = &p;
    });
    SoftwareSurface surface(*app);
    // (20, 20) lies outside the card, which covers 95 to 295 across and 362 to 482 down. White
    // here also shows that the pop-up starts out inactive.
    const Rgb before = pixel(surface.capture(), 20, 20);
    EXPECT_EQ(before.r, 255);
    popup->setActive(true);
    RgbPicture shot = surface.capture();
    const Rgb corner = pixel(shot, 20, 20);
    EXPECT_LT(corner.r, 180) << "dimmed";
    EXPECT_GT(corner.r, 60) << "but still visible";
    EXPECT_EQ(pixel(shot, 195, 422).r, 255) << "the pop-up itself is not dimmed";
}

TEST(SoftwareSurface, DisabledButtonLooksDifferentFromAnEnabledOne) {
    View* button = nullptr;
    auto app = appWithScene([&](View& root) {
        // The label is empty so that the centre pixel sampled below is the button's fill and not
        // part of a letter.
        button = &ui::button(root, "Go", "", {0, 0}, {200, 60}, Color::rgb255(85, 122, 157));
    });
    SoftwareSurface surface(*app);
    const Rgb enabled = pixel(surface.capture(), 195, 422);
    button->interactable = false;
    const Rgb disabled = pixel(surface.capture(), 195, 422);
    // Packs the three channels into one number, so a change in any of them counts: 85, 122, 157
    // becomes 5601949.
    EXPECT_NE(enabled.r * 65536 + enabled.g * 256 + enabled.b,
              disabled.r * 65536 + disabled.g * 256 + disabled.b);
}

TEST(SoftwareSurface, ViewCollapsedToScaleZeroDrawsNothing) {
    View* menu = nullptr;
    auto app = appWithScene([&](View& root) {
        menu = &ui::panel(root, "DropdownContainer", ui::kWhite, {0, 0}, {200, 108}, 16);
        // The red text is a child of the menu, so the test also covers the parent's scale reaching
        // its children.
        ui::text(*menu, "Entry", "Add a friend", {0, 0}, {184, 44}, 20, kRed);
    });
    SoftwareSurface surface(*app);
    // Proves the text is drawn at full scale; without this the zero below would say nothing.
    EXPECT_GT(countPixels(surface.capture(), Rect{0, 0, 390, 844}, reddish), 50);
    menu->scale.y = 0;
    EXPECT_EQ(countPixels(surface.capture(), Rect{0, 0, 390, 844}, reddish), 0);
}

TEST(SoftwareSurface, PictureIsDrawnIntoItsRect) {
    auto img = std::make_shared<Image>();
    img->width = img->height = 2;
    // Four RGBA pixels by rows: black, white, then white, black.
    img->rgba = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    auto app = appWithScene([&](View& root) {
        View& v = ui::image(root, "QR", {0, 0}, {100, 100});
        v.image = img;
    });
    SoftwareSurface surface(*app);
    RgbPicture shot = surface.capture();
    // Blown up, a QR code stays crisp: quadrants are pure black and white.
    EXPECT_EQ(pixel(shot, 145 + 10, 372 + 10).r, 0);
    // The picture covers 145 to 245 across and 372 to 472 down, 50 screen pixels for each of its
    // own. Samples are taken 10 pixels in from the corners.
    EXPECT_EQ(pixel(shot, 245 - 10, 372 + 10).r, 255);
    EXPECT_EQ(pixel(shot, 245 - 10, 472 - 10).r, 0);
}

TEST(SoftwareSurface, ScreenCaptureShowsTextSetInTheSameFrame) {
    View* text = nullptr;
    auto app = appWithScene([&](View& root) {
        text = &ui::text(root, "MsgText", "", {0, 0}, {300, 80}, 32, kRed);
    });
    installHeadlessScreenCapture(*app);
    EXPECT_EQ(countPixels(app->screenCapture->capture(), Rect{0, 0, 390, 844}, reddish), 0);
    // No frame is drawn by the test between this change and the capture, so the capture has to
    // draw the new text itself.
    text->text = "burn after reading";
    RgbPicture shot = app->screenCapture->capture();
    EXPECT_EQ(shot.width, 390);
    EXPECT_GT(countPixels(shot, rectOf({0, 0}, {300, 80}), reddish), 100);
}

TEST(SoftwareSurface, ScreenshotFileIsThePngOfWhatIsDrawn) {
    auto app = appWithScene([](View& root) { ui::panel(root, "Box", kRed, {0, 0}, {50, 50}); });
    test::TempDir dir;
    const std::string file = dir / "shot.png";
    ASSERT_TRUE(renderToPng(*app, file));
    RgbPicture decoded = decodePngRgb(files::readBytes(file));
    // A second, separate drawing of the same scene. PNG is lossless, so the bytes must match
    // exactly, which also needs drawing to be repeatable.
    SoftwareSurface surface(*app);
    RgbPicture direct = surface.capture();
    EXPECT_EQ(decoded.width, 390);
    EXPECT_EQ(decoded.height, 844);
    EXPECT_EQ(decoded.rgb, direct.rgb);
}

TEST(SoftwareSurface, ScreenshotIntoAMissingFolderFailsAndSaysWhy) {
    auto app = appWithScene([](View&) {});
    // The failure comes back as false and a log line, not as an exception.
    EXPECT_FALSE(renderToPng(*app, "/nonexistent-folder/deep/shot.png"));
    EXPECT_TRUE(logHas(*app, "screenshot failed"));
}

TEST(SoftwareSurface, BurningPaperShowsEmbersAndHoles) {
    auto paper = std::make_shared<Image>();
    paper->width = 200;
    paper->height = 300;
    // Every byte 255 makes the sheet opaque white.
    paper->rgba.assign(200 * 300 * 4, 255);
    View* burn = nullptr;
    auto app = appWithScene([&](View& root) {
        // This dark blue satisfies only the night test below, so background seen through a hole is
        // not taken for paper or ember.
        ui::page(root, "Background", Color::rgb255(20, 20, 60));
        View& anim = ui::node(root, "BurningAnimation");
        // The animator sits on the parent while the effect is on the child image, so setting the
        // parent's time must drive the child's burning.
        anim.addAnimator(2.0f);
        View& obj = ui::image(anim, "burningObj", {0, 0}, {200, 300});
        obj.image = paper;
        obj.add<BurnEffect>();
        burn = &anim;
    });
    SoftwareSurface surface(*app);
    const Rect r = rectOf({0, 0}, {200, 300});
    // No colour can pass two of these three tests: white needs blue above 240, ember blue below 90
    // with strong red, and night red below 40.
    auto white = [](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; };
    auto ember = [](Rgb c) { return c.r > 180 && c.g > 40 && c.g < 200 && c.b < 90; };
    auto night = [](Rgb c) { return c.r < 40 && c.b > 40; };
    RgbPicture start = surface.capture();
    // At time 0 the sheet is whole, but for up to 50 of its 60000 pixels.
    EXPECT_GT(countPixels(start, r, white), 200 * 300 - 50);

    burn->animator()->setTime(1.0f);  // half-way through the clip
    RgbPicture mid = surface.capture();
    EXPECT_GT(countPixels(mid, r, ember), 100) << "a glowing edge";
    EXPECT_GT(countPixels(mid, r, night), 1000) << "holes show the background";
    EXPECT_GT(countPixels(mid, r, white), 1000) << "paper is left";

    burn->animator()->setTime(2.0f);
    EXPECT_EQ(countPixels(surface.capture(), r, white), 0) << "all gone at the clip's end";
}

// Latin-1 is there from the start; Latin extensions, Greek and Cyrillic come
// with the first text that holds them.
TEST(Fonts, CoverLatinGreekAndCyrillic) {
    ImFontAtlas atlas;
    FontSet fonts;
    WideChars wide;
    ASSERT_TRUE(fonts.build(atlas, 1, wide));
    ImFont* f = fonts.pick(20);
    ASSERT_NE(f, nullptr);
    // The picked font may be up to 5% smaller than asked for, here 19 instead of 20.
    EXPECT_GE(f->FontSize, 20 * 0.95f);
    // The NoFallback lookup returns null for a missing glyph, where the plain one would return the
    // fallback glyph and hide the gap.
    for (ImWchar c : {ImWchar('A'), ImWchar(0x00E9), ImWchar(0x2022)})
        EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << "glyph " << c;
    const std::string text = wide.toImGui("Łódź Ω Ж");
    EXPECT_EQ(f->FindGlyphNoFallback(0x03A9), nullptr) << "not loaded at start";
    // True means the text holds characters not loaded yet; they arrive only with the build that
    // follows.
    EXPECT_TRUE(fonts.need(text, wide));
    ASSERT_TRUE(fonts.build(atlas, 1, wide));
    // Picked again, because the pointer from before the rebuild must not be relied on.
    f = fonts.pick(20);
    for (ImWchar c : {ImWchar(0x0141), ImWchar(0x017A), ImWchar(0x03A9), ImWchar(0x0416)})
        EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << "glyph " << c;
    EXPECT_LT(fonts.pick(12)->FontSize, fonts.pick(40)->FontSize);
}

// Other scripts are loaded when a text holds them, not before; an emoji above
// U+FFFF is drawn through its stand-in, as a colour glyph.
TEST(Fonts, LoadScriptsAndEmojiAsTheyAppear) {
    ImFontAtlas atlas;
    FontSet fonts;
    WideChars wide;
    ASSERT_TRUE(fonts.build(atlas, 1, wide));
    const std::string text = wide.toImGui(
        "\u65E5\u672C\u8A9E \u0627\u0644 \u05E9\u05DC \u0928\u092E \u0E44\u0E17 \U0001F600");
    EXPECT_EQ(fonts.pick(20)->FindGlyphNoFallback(0x65E5), nullptr) << "not loaded at start";
    EXPECT_TRUE(fonts.need(text, wide));
    ASSERT_TRUE(fonts.build(atlas, 1, wide));
    // Otherwise text that has already been loaded would ask for a rebuild again and again.
    EXPECT_FALSE(fonts.need(text, wide)) << "nothing new the second time";
    // Checks a small and a large font, since new glyphs must reach every size that can be picked.
    for (ImFont* f : {fonts.pick(12), fonts.pick(40)}) {
        for (ImWchar c : {0x65E5, 0x8A9E, 0x0627, 0x05E9, 0x0928, 0x0E44})
            EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << "glyph " << c;
        const char32_t standIn = WideChars::kFirst;
        ASSERT_EQ(wide.realOf(standIn), U'\U0001F600');
        const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(standIn));
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->Colored);
    }
    // 3 CJK, 2 Arabic, 2 Hebrew, 2 Devanagari and 2 Thai characters make 11; the emoji would be a
    // twelfth.
    EXPECT_EQ(fonts.extraCharacters(), 11u);
}

// What no font draws (shown as the fallback glyph) is reported as the real
// character, above U+FFFF too; what a font draws, emoji included, is not.
TEST(Fonts, ReportTheCharactersNoFontDraws) {
    ImFontAtlas atlas;
    FontSet fonts;
    WideChars wide;
    const std::string text = wide.toImGui("Ok \u65E5 \u0378 \U0001F600 \uE000 \U0010FFFD");
    // Has to come before build(), which loads what was asked for; the result does not matter here.
    fonts.need(text, wide);
    ASSERT_TRUE(fonts.build(atlas, 1, wide));
    EXPECT_THAT(fonts.undrawn(wide), ::testing::ElementsAre(0x0378u, 0xE000u, 0x10FFFDu));
    FontSet fresh;
    ASSERT_TRUE(fresh.build(atlas, 1, wide));
    EXPECT_TRUE(fresh.undrawn(wide).empty()) << "only characters of texts seen count";
}

TEST(WideChars, CharactersAboveTheBmpRoundTripThroughStandIns) {
    WideChars wide;
    const std::string real = "Gr\u00FC\u00DFe \U0001F600 \u65E5 \uA001 \U00020000 \U0001F600";
    const std::string im = wide.toImGui(real);
    forEachCodePoint(im, [](char32_t c) { EXPECT_LE(c, 0xFFFFu); });
    // U+A001 takes an entry although it lies below U+FFFF, while the accented letters and U+65E5
    // take none.
    EXPECT_EQ(wide.size(), 3u) << "the emoji once, a Yi syllable, a CJK extension one";
    EXPECT_EQ(wide.fromImGui(im), real);
    EXPECT_EQ(wide.fromImGui("plain \u00E9"), "plain \u00E9");
    // The byte 0xFF never occurs in valid UTF-8. It becomes the replacement character, so only
    // valid text survives the round trip unchanged.
    EXPECT_EQ(wide.fromImGui(wide.toImGui("\xFF")), "\uFFFD") << "a bad byte";
}

}  // namespace
}  // namespace qv::desktop

namespace qv::desktop {
namespace {

using namespace testing;

// Rows of a rect holding dark ink.
int inkRows(const RgbPicture& shot, Rect r) {
    // Cuts the rect into strips one pixel high and adds 1 for each strip with at least one dark
    // pixel, so empty rows between strokes are not counted.
    int rows = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
        rows += countPixels(shot, Rect{r.x, static_cast<float>(y), r.w, 1},
                            [](Rgb c) { return c.r < 128; }) > 0;
    return rows;
}

// A font with tall lines (the CJK one) is sized so that its letters match
// the main font's: an ideograph stands a little taller than a capital.
TEST(Fonts, MergedScriptsMatchTheMainFontsLetterSize) {
    auto app = appWithScene([](View& root) {
        // A white page keeps everything but the black letters above the threshold of 128 in
        // inkRows.
        ui::page(root, "Background", ui::kWhite);
        ui::text(root, "Latin", "H", {-100, 0}, {80, 60}, 30, Color::rgb255(0, 0, 0));
        ui::text(root, "Cjk", "\u65E5", {100, 0}, {80, 60}, 30, Color::rgb255(0, 0, 0));
    });
    SoftwareSurface surface(*app);
    const RgbPicture shot = surface.capture();
    // The two rects cover 55 to 135 and 255 to 335 across, so neither count picks up the other's
    // ink.
    const int latin = inkRows(shot, rectOf({-100, 0}, {80, 60}));
    const int cjk = inkRows(shot, rectOf({100, 0}, {80, 60}));
    // Makes sure the capital was really drawn, as both limits below are relative to it.
    ASSERT_GT(latin, 15);
    if (cjk == 0) GTEST_SKIP() << "no CJK font installed";
    EXPECT_GE(cjk, latin);
    // Whole-number division: a capital of 21 rows allows an ideograph of up to 31.
    EXPECT_LE(cjk, latin * 3 / 2);
}

}  // namespace
}  // namespace qv::desktop
