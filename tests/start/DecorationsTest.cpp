// Loading decorations, the version label, links and the camera permission.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/engine/Ui.h"
#include "shell/decorations/AskPermission.h"
#include "shell/decorations/GhostPictures.h"
#include "shell/decorations/ImageChanger.h"
#include "shell/decorations/TextChanger.h"
#include "tests/support/StartPhone.h"

namespace qv::starttest {
namespace {

constexpr int kDecorScene = 8;

TEST(Decorations, ChangersShowOnlyTheirThirteenPicturesAndThreeSlogans) {
    StartPhone phone;
    phone.app().scenes().registerScene(kDecorScene, [](View& root, AppProcess& app) {
        View& loading = ui::node(root, "Loading");
        loading.add<ImageChanger>().GhostImage = &ui::image(loading, "GhostImage", {}, {10, 10});
        auto& texts = loading.add<TextChanger>(app);
        texts.LoadingText = &ui::text(loading, "LoadingText", "", {}, {10, 10});
    });
    phone.load(kDecorScene);
    View& loading = phone.view("Loading");
    auto* images = loading.get<ImageChanger>();
    std::set<std::string> slogans;
    std::set<int> numbers;
    // Switching the parent off and on makes both changers choose again. If the thirteen pictures
    // are equally likely, 200 rounds miss one of them with a chance of about 13 x (12/13)^200,
    // under two in a million.
    for (int i = 0; i < 200; ++i) {
        loading.setActive(false);
        loading.setActive(true);
        const std::string t = phone.text("Loading/LoadingText");
        EXPECT_NE(std::find(TextChanger::kSlogans.begin(), TextChanger::kSlogans.end(), t),
                  TextChanger::kSlogans.end())
            << t;
        slogans.insert(t);
        const int n = images->shownNumber();
        // These two stop the test before n is used as an index: shown numbers start at 1 and Ghost
        // at 0, so picture 13 is Ghost[12].
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 13);
        EXPECT_EQ(phone.view("Loading/GhostImage").image,
                  images->Ghost[static_cast<size_t>(n - 1)]);
        numbers.insert(n);
    }
    EXPECT_EQ(slogans.size(), 3u);
    EXPECT_EQ(numbers.size(), 13u);
    EXPECT_EQ(TextChanger::kSlogans[0], "Do quorvel\nfor your privacy itself");
    EXPECT_EQ(TextChanger::kSlogans[1], "Your privacy is\nour priority");
    EXPECT_EQ(TextChanger::kSlogans[2], "Protect your private life\nwith quorvel");
    // No scene change unless it is a loading screen.
    phone.run(2000);
    EXPECT_EQ(phone.scene(), kDecorScene);
}

TEST(Decorations, GhostPicturesAreDistinctAndOpaqueOnlyInside) {
    std::set<std::vector<uint8_t>> seen;
    for (int n = 1; n <= kGhostCount; ++n) {
        auto img = ghostPicture(n);
        ASSERT_EQ(img->rgba.size(), static_cast<size_t>(img->width * img->height * 4));
        EXPECT_EQ(img->rgba[3], 0) << "corner is transparent";
        // Byte offset of the middle pixel at four bytes a pixel: a 10 x 10 picture would give (5 x
        // 10 + 5) x 4 = 220, with its alpha at 223.
        const size_t centre =
            (static_cast<size_t>(img->height / 2) * img->width + img->width / 2) * 4;
        EXPECT_EQ(img->rgba[centre + 3], 255);
        seen.insert(img->rgba);
    }
    EXPECT_EQ(seen.size(), 13u);
    EXPECT_THROW(ghostPicture(0), std::out_of_range);
    EXPECT_THROW(ghostPicture(14), std::out_of_range);
}

TEST(StartScene, VersionLabelLinkAndCameraPermission) {
    AppConfig config;
    config.version = "2.7.1";
    StartPhone phone(test::PhoneOptions{config});
    phone.open();
    EXPECT_EQ(phone.text(kWelcome + "/VersionText"), "ver 2.7.1");
    phone.tap(kWelcome + "/PrivacyBtn");
    ASSERT_EQ(phone.urlOpener().opened.size(), 1u);
    EXPECT_EQ(phone.urlOpener().opened[0].rfind("https://", 0), 0u);

    // The reference cast throws std::bad_cast if the app holds another permissions implementation.
    auto& permissions = dynamic_cast<RecordingPermissions&>(*phone.app().permissions);
    EXPECT_EQ(permissions.requested, std::vector<std::string>{"android.permission.CAMERA"});
    // The grant is entered by hand, so the second open starts with the permission held and the
    // request list must stay at one.
    permissions.granted.insert("android.permission.CAMERA");
    phone.open();
    EXPECT_EQ(permissions.requested.size(), 1u);  // granted: not asked again
}

TEST(StartScene, LoadingAnimationHidesItselfAndLowersItsFlag) {
    StartPhone phone;
    phone.load(kStartScene);
    EXPECT_TRUE(phone.shown(kCanvas + "/LoadingCanvas"));
    EXPECT_TRUE(phone.app().fps.IsPlayingAnimation);
    EXPECT_FALSE(phone.text(kCanvas + "/LoadingCanvas/LoadingText").empty());
    phone.run(kLoadingMs);
    EXPECT_FALSE(phone.shown(kCanvas + "/LoadingCanvas"));
    EXPECT_FALSE(phone.app().fps.IsPlayingAnimation);
}

}  // namespace
}  // namespace qv::starttest
