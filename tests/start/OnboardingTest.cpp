// The five-page introduction, reached after sign-up, and its progress bar.
#include <gtest/gtest.h>

#include "shell/onboarding/OnboardingCounters.h"
#include "tests/support/StartPhone.h"

namespace qv::starttest {
namespace {

// Walks the introduction from the sign-up panel and checks that the visible page, the level
// counter and the progress bar's animator stay in step. A PIN sign-up must come first, because the
// tour is opened from the panel that follows it. Each Next tap moves the counter on, and simulated
// time then lets the bar run to its mark and stop. The start button on the last page hands over to
// a timed loader, which ends in the main scene.
const std::string kPics[] = {"OnboardingAddFriend", "OnboardingGroupFriend",
                             "OnboardingSendQuorvel", "OnboardingReadQuorvel",
                             "OnboardingEnjoyQuorvel"};

TEST(Onboarding, FivePagesThenTheStartButtonLeadsIntoTheApp) {
    StartPhone phone;
    phone.open();
    phone.signUp("1234");
    phone.tap(kSignUpPanel + "/TourBtn");
    ASSERT_TRUE(phone.shown(kOnboarding));
    EXPECT_TRUE(phone.app().fps.IsQROn);
    auto& counters = phone.app().state<OnboardingCounters>();
    Animator& bar = *phone.view(kOnboarding + "/ProgressBar").animator();

    struct Page {
        const char* title;
        const char* text;
    } pages[] = {
        {"Add Your Friend", "Scan your friend's QR code\nor input address manually"},
        {"Group Friends", "You can set and\nsort your groups by color"},
        {"Send Quorvel", "Select friend on your\nfriend list and click quorvel"},
        {"Read Quorvel", "All your messages will be\nburnt after reading"},
        {"Enjoy Quorvel!", "Your privacy is our priority"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(phone.text(kOnboarding + "/OnboardingHeader"), pages[i].title);
        EXPECT_EQ(phone.text(kOnboarding + "/OnboardingContents"), pages[i].text);
        // Picture j may be visible on page j alone, so a picture left over from the previous page
        // fails here too.
        for (int j = 0; j < 5; ++j) EXPECT_EQ(phone.shown(kOnboarding + "/" + kPics[j]), i == j);
        EXPECT_EQ(counters.LevelCounter, i);
        // The bar has run on to this page's mark and rests there; its fill
        // shows this page's share of the tour, the first page's too.
        phone.run(1500);
        // Animator time counts in pages: page index 2 rests at time 2, while its fill is 300 x 3 /
        // 5 = 180 wide because the share counts the current page as done.
        EXPECT_NEAR(bar.time(), static_cast<float>(i), 0.05);
        EXPECT_EQ(bar.speed, 0);
        EXPECT_TRUE(phone.shown(kOnboarding + "/ProgressBar/Fill"));
        EXPECT_NEAR(phone.view(kOnboarding + "/ProgressBar/Fill").size.x, 300.f * (i + 1) / 5, 1);
        // Next is tapped on the first four pages only, so the loop ends with the fifth page still
        // open and the counter at 4.
        if (i < 4) {
            EXPECT_TRUE(phone.shown(kOnboarding + "/NextButton"));
            EXPECT_FALSE(phone.shown(kOnboarding + "/StartQuorvelButton"));
            phone.tap(kOnboarding + "/NextButton");
        }
    }
    EXPECT_FALSE(phone.shown(kOnboarding + "/NextButton"));
    EXPECT_TRUE(phone.shown(kOnboarding + "/StartQuorvelButton"));
    EXPECT_EQ(counters.LevelCounter, 4);

    phone.tap(kOnboarding + "/StartQuorvelButton");
    EXPECT_FALSE(phone.shown(kOnboarding));
    EXPECT_TRUE(phone.shown(kCanvas + "/OnboardingLoader"));
    EXPECT_EQ(counters.LevelCounter, 4);  // kept; only the page count restarts
    // The two runs bracket the loader's delay: still the start scene after 1400 ms, the main scene
    // by 1600 ms.
    phone.run(1400);
    EXPECT_EQ(phone.scene(), kStartScene);
    phone.run(200);
    EXPECT_EQ(phone.scene(), kMainScene);
    EXPECT_FALSE(phone.app().fps.IsQROn);
    EXPECT_TRUE(phone.unlocked().unlocked());
}

// No time is run between the taps, so the second arrives before the bar has been given time to
// rest at mark 1. The bar must then go through to 2, and the stopper must name the latest page
// instead of the first one tapped.
TEST(Onboarding, TwoQuickNextsRunTheBarToTheSecondMark) {
    StartPhone phone;
    phone.open();
    phone.signUp("1234");
    phone.tap(kSignUpPanel + "/TourBtn");
    phone.tap(kOnboarding + "/NextButton");
    phone.tap(kOnboarding + "/NextButton");
    phone.run(3000);
    Animator& bar = *phone.view(kOnboarding + "/ProgressBar").animator();
    EXPECT_NEAR(bar.time(), 2.f, 0.05);
    EXPECT_EQ(phone.app().state<OnboardingCounters>().AnimationStopper, 2);
}

}  // namespace
}  // namespace qv::starttest
