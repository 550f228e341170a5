// The own code as a QR picture, scanning a code into the add panel, and the
// copy and share buttons.
#include <gtest/gtest.h>

#include "contacts/qr/ClipboardQrScanner.h"
#include "contacts/qr/QREncoder.h"
#include "contacts/qr/QrCode.h"
#include "contacts/share/Share.h"
#include "contacts/store/SaveFriendData.h"
#include "platform/image/Png.h"
#include "platform/storage/Files.h"
#include "server_link/ServerCommunication.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using namespace contacts_test;

// Follows a friend code from text to picture and back: encodeQr draws the code as an Image, and
// decodeQrFromImage reads it again or gives nullopt. The first tests call these functions, the
// clipboard scanner and the encoder directly; the later ones tap through the loaded main scene.
// Recording services take the place of the clipboard, the share sheet and the scanner, so a test
// puts its input there and reads afterwards what the app handed over. The OwnCode fixture signs
// in, loads the scene and opens the own-code panel before each of its tests.
const std::string kMine = "MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel";

TEST(QrCode, FriendCodeReadsBackExactly) {
    for (int i = 0; i < 3; ++i) {
        // A new identity on each round, so the round trip is tried with three different codes.
        std::string code = makeIdentity().code();
        ASSERT_EQ(code.size(), 113u);
        Image img = encodeQr(code);
        EXPECT_EQ(img.width, img.height);
        EXPECT_EQ(decodeQrFromImage(img), code);
    }
    // An all-white opaque picture (64 * 64 * 4 = 16384 bytes) and an Image without pixels both
    // hold no code. The answer has to be nullopt, which a caller can tell from an empty code.
    Image blank;
    blank.width = blank.height = 64;
    blank.rgba.assign(64 * 64 * 4, 0xFF);
    EXPECT_EQ(decodeQrFromImage(blank), std::nullopt);
    EXPECT_EQ(decodeQrFromImage(Image{}), std::nullopt);
}

TEST(QrCode, ClipboardScannerReadsAPictureOrAPictureFileNamedOnTheClipboard) {
    auto app = AppProcess::inMemory();
    installRecordingServices(*app);
    auto& clip = static_cast<RecordingClipboard&>(*app->clipboard);
    ClipboardQrScanner scanner(*app);
    std::optional<std::string> got = "untouched";
    // Resets got before each scan. "untouched" is neither nullopt nor a code, so a callback that
    // does not run before scan() returns makes the check fail instead of passing on the last
    // result.
    auto scan = [&] {
        got = "untouched";
        scanner.scan([&](std::optional<std::string> t) { got = t; });
        return got;
    };
    EXPECT_EQ(scan(), std::nullopt);  // nothing on the clipboard
    std::string code = makeIdentity().code();
    clip.image = encodeQr(code, 5);
    EXPECT_EQ(scan(), code);

    // A picture file the user copied, as a path or as a file:// URI.
    clip.image.reset();
    // The image was reset above, so from here the clipboard text is the one source a code can come
    // from.
    Image qr = encodeQr(code, 5);
    test::TempDir copied;
    std::string path = copied / "friend code.png";
    files::writeBytes(path, encodePng(qr));
    clip.text = path;
    EXPECT_EQ(scan(), code);
    clip.text = "file://" + copied.str() + "/friend%20code.png\n";
    EXPECT_EQ(scan(), code);
    clip.text = "not a path";
    EXPECT_EQ(scan(), std::nullopt);
    clip.text = copied / "missing.png";
    EXPECT_EQ(scan(), std::nullopt);
    // The file exists this time but its bytes are no picture, a different failure from the missing
    // file above with the same answer.
    files::writeText(path, "not a picture");
    clip.text = path;
    EXPECT_EQ(scan(), std::nullopt);
}

TEST(QrEncoder, PictureIs300WideAndKeepsItsAspectRatio) {
    auto app = AppProcess::inMemory();
    View text("MyPublicKey"), pic("QRImage");
    QREncoder enc(*app);
    enc.MyPublicKey = &text;
    enc.qrCodeImage = &pic;
    auto wide = std::make_shared<Image>();
    wide->width = 200;
    wide->height = 100;
    // 200 by 100 is scaled by 300 / 200, so the height becomes 150.
    enc.qrEncodeFinished(wide);
    EXPECT_EQ(pic.size, (Vec2{300, 150}));
    EXPECT_EQ(enc.codeTex, wide);
    enc.qrEncodeFinished(nullptr);  // no picture: nothing changes
    EXPECT_EQ(pic.image, wide);
}

// p refers into cp, so cp has to be declared first: members are initialised in the order of
// declaration.
struct OwnCode : ::testing::Test {
    ContactsPhone cp;
    test::Phone& p = cp.phone;
    Identity me = makeIdentity();
    void SetUp() override {
        signInAs(p.app(), me);
        p.load(kMainScene);
        p.tap("MainCanvas/Contact/Panel/PlusDropdown/PlusBtn");
        p.tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/MyCodeEntry");
    }
};

TEST_F(OwnCode, ShowsTheFriendCodeAsTextAndAsAReadableQrPicture) {
    ASSERT_TRUE(p.shown(kMine));
    EXPECT_EQ(p.text(kMine + "/MyCodeText"), me.code());
    View& qr = p.view(kMine + "/QRImage");
    ASSERT_TRUE(qr.image);
    EXPECT_EQ(qr.size, (Vec2{300, 300}));
    // Decodes the very image the view holds, so a picture of some other code would fail here.
    EXPECT_EQ(decodeQrFromImage(*qr.image), me.code());
}

TEST_F(OwnCode, CopyAndShareTheCode) {
    EXPECT_FALSE(p.shown(kMine + "/CopyBtn/CopiedText"));
    p.tap(kMine + "/CopyBtn");
    EXPECT_EQ(p.clipboard().text, me.code());
    EXPECT_TRUE(p.shown(kMine + "/CopyBtn/CopiedText"));
    // The second tap comes 1500 ms after the first. After 1500 ms more the first tap's 2 s are
    // long over, so the label is still there only if the second tap started the time anew; another
    // 600 ms makes 2100 and ends it.
    p.run(1500);
    p.tap(kMine + "/CopyBtn");  // a second copy shows it for as long again
    p.run(1500);
    EXPECT_TRUE(p.shown(kMine + "/CopyBtn/CopiedText"));
    p.run(600);
    EXPECT_FALSE(p.shown(kMine + "/CopyBtn/CopiedText")) << "the label goes after 2 s";

    p.tap(kMine + "/ShareBtn");
    ASSERT_EQ(p.shareSheet().shared.size(), 1u);
    EXPECT_EQ(p.shareSheet().shared[0].what, me.code());
    EXPECT_FALSE(p.shareSheet().shared[0].isFile);
    // Sharing the text raises this flag, while sharing the picture in the next test leaves it
    // down.
    EXPECT_TRUE(ServerCommunication::shared(p.app()).is_shared_cliked);
}

TEST_F(OwnCode, ScreenPictureIsWrittenAsPngAndSharedWithoutTheShareFlag) {
    p.tap(kMine + "/ShareImageBtn");
    ASSERT_EQ(p.shareSheet().shared.size(), 1u);
    const auto& s = p.shareSheet().shared[0];
    EXPECT_TRUE(s.isFile);
    EXPECT_EQ(s.subject, "My QR Code");
    EXPECT_EQ(s.what, p.app().dirs.temporaryCachePath + "/shared img.png");
    auto bytes = p.app().files().readBytes(s.what);
    // An assertion and not an expectation, because begin() + 8 below would run past a shorter
    // file.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_FALSE(ServerCommunication::shared(p.app()).is_shared_cliked);
}

TEST(ShareFile, FriendFileIsSharedOnlyWhenItExists) {
    auto app = AppProcess::inMemory();
    installRecordingServices(*app);
    View btn("ShareFileEntry");
    Share share(*app);
    share.ExportFriendList();
    // The end of the frame is run before looking at the sheet. Otherwise an export that waits for
    // it would leave the sheet empty too, and the check would prove nothing.
    app->scheduler().runEndOfFrame();
    auto& sheet = dynamic_cast<RecordingShareSheet&>(*app->shareSheet);
    EXPECT_TRUE(sheet.shared.empty());
    SaveFriendData::rebuildFriendFile(*app);
    share.ExportFriendList();
    app->scheduler().runEndOfFrame();
    ASSERT_EQ(sheet.shared.size(), 1u);
    EXPECT_EQ(sheet.shared[0].what, SaveFriendData::friendFilePath(*app));
}

TEST(Scan, FillsTheCodeOnceAndTurnsTheCameraOff) {
    ContactsPhone cp;
    test::Phone& p = cp.phone;
    p.load(kMainScene);
    p.tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/AddFriendEntry");
    const std::string panel = kAddPanel;
    Identity friendId = makeIdentity();
    // One result is queued for two taps: the first tap uses it up and the second finds nothing.
    p.qrScanner().results.push_back(friendId.code());
    p.tap(panel + "/FriendQRinfo/ScanBtn");
    EXPECT_EQ(p.text(panel + "/FriendQRinfo/FriendCodeInput"), friendId.code());
    EXPECT_FALSE(p.shown(panel + "/QRDecoderObject/QRCam"));
    EXPECT_EQ(p.qrScanner().scans, 1);

    // A scan that finds nothing empties the input first and says so.
    p.tap(panel + "/FriendQRinfo/ScanBtn");
    EXPECT_EQ(p.text(panel + "/FriendQRinfo/FriendCodeInput"), "");
    EXPECT_TRUE(p.shown(panel + "/FriendQRinfo/NoCodeText"));
    EXPECT_FALSE(p.shown(panel + "/QRDecoderObject/QRCam"));
}

}  // namespace
}  // namespace qv
