// Desktop services: the share sheet's folder, the URL opener's checks, PNGs.
#include <gtest/gtest.h>

#include "TestScene.h"
#include "desktop/DesktopServices.h"
#include "platform/image/Png.h"
#include "platform/storage/Files.h"
#include "tests/support/MemoryStores.h"
#include "tests/support/TempDir.h"

namespace qv::desktop {
namespace {

// Runs the desktop services against an in-memory process, so shared files and the clipboard are
// read back without touching the user's own. Refusals and failures are looked for in the app's
// log, since the opener and the share sheet hand no result back here. Each test that needs an app
// builds its own, so a log line found in one cannot come from another. The PNG test needs no app
// and goes straight from picture to bytes and back.
TEST(UrlOpener, OnlyWebAddressesReachTheSystemOpener) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://quorvel.example/download", true},
        {"http://127.0.0.1:8787/", true},
        {"mailto:help@quorvel.example", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/\nsecond", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableUrl(c.url), c.ok) << c.url;

    auto app = AppProcess::inMemory();
    // The opener program does not exist, so even the address that passes the check starts nothing.
    // The two log texts tell the outcomes apart: "refused" for a bad address, "failed" for a good
    // one whose launch did not work.
    XdgUrlOpener opener(*app, "/nonexistent/opener");
    opener.open("file:///etc/passwd");
    EXPECT_TRUE(testing::logHas(*app, "Open URL refused"));
    opener.open("https://quorvel.example/");
    EXPECT_TRUE(testing::logHas(*app, "Open URL failed")) << "a missing opener is reported";
}

TEST(UrlOpener, AddressIsOneArgumentNotAShellLine) {
    auto app = AppProcess::inMemory();
    test::TempDir dir;
    const std::string marker = dir / "ran";
    // Were the address given to a shell, the part after ';' would create the marker.
    EXPECT_TRUE(spawnDetached({"true", "https://x.example/;touch " + marker}));
    // A program that cannot be started has to come back as false.
    EXPECT_FALSE(spawnDetached({"/nonexistent/program"}));
    EXPECT_FALSE(files::exists(marker));
}

TEST(ShareSheet, FilesGoToTheShareFolderAndTextsToTheClipboard) {
    auto app = AppProcess::inMemory();
    // With no folder configured, shareFolderOf falls back to "shared" under the persistent data
    // path.
    app->config.shareFolder.clear();
    EXPECT_EQ(shareFolderOf(*app), app->dirs.persistentDataPath + "/shared");
    FolderShareSheet sheet(*app, shareFolderOf(*app));
    // The space in the name is deliberate: the saved copy must keep it.
    const std::string src = app->dirs.temporaryCachePath + "/shared img.png";
    app->files().writeBytes(src, {1, 2, 3});
    sheet.shareFile(src, "My QR Code");
    const std::string saved = shareFolderOf(*app) + "/shared img.png";
    EXPECT_EQ(app->files().readBytes(saved), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(memoryFiles(*app).entries().at(saved).ownerOnly);

    sheet.shareText("0x1kabc+def", "");
    EXPECT_EQ(app->clipboard->getText(), "0x1kabc+def");
    for (const auto& line : app->log().lines())
        EXPECT_EQ(line.find("0x1kabc"), std::string::npos) << "shared texts stay out of the log";

    // Nothing was written at this path, so the share must end in a log line, not an exception that
    // would fail the test.
    sheet.shareFile(app->dirs.temporaryCachePath + "/missing.json", "");
    EXPECT_TRUE(testing::logHas(*app, "Share failed"));
}

TEST(Png, RoundTripsAndRejectsBadInput) {
    RgbPicture p;
    p.width = 3;
    p.height = 2;
    // Three bytes for each of 3 x 2 pixels, 18 in all, row by row.
    p.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    const auto bytes = encodePng(p);
    ASSERT_GT(bytes.size(), 8u);
    // A PNG starts with an 8-byte signature whose second byte is 'P'.
    EXPECT_EQ(bytes[1], 'P');
    RgbPicture back = decodePngRgb(bytes);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgb, p.rgb);

    RgbPicture bad = p;
    // 17 bytes no longer match 3 x 2 pixels, and the encoder must throw rather than read past the
    // end.
    bad.rgb.pop_back();
    EXPECT_THROW(encodePng(bad), PngError);
    EXPECT_THROW(decodePngRgb({1, 2, 3}), PngError);
}

}  // namespace
}  // namespace qv::desktop
