// The horizontal pager and the wallet/game picture.
#include <gtest/gtest.h>

#include "platform/AppProcess.h"
#include "platform/engine/FrameRateFlags.h"
#include "platform/engine/Ui.h"
#include "platform/engine/UserActions.h"
#include "tests/wallet_screens/WalletPhone.h"
#include "wallet/Swipe.h"
#include "wallet/WalletGame.h"

namespace qv {
namespace {

TEST(Swipe, NothingMovesBeforeTheFirstDragThenGlidesToTheNextPageAndStops) {
    View root("root");
    View& scroll = ui::scrollArea(root, "Pages", {}, {390, 600}, false);
    // The content is three viewports wide, so it can travel 780 and the pages rest at 0, 0.5 and
    // 1.
    View& content = ui::node(scroll.at("Viewport"), "Content", {}, {3 * 390, 600});
    for (int i = 0; i < 3; ++i) ui::node(content, "Page" + std::to_string(i));
    auto& pager = scroll.add<swipe>();
    pager.scrollbar = &scroll;
    pager.Content = &content;
    // No scene runs this component, so the test calls awake() and update() itself, after the
    // pointers are set.
    pager.awake();
    std::vector<int> told;
    pager.onTargetPage = [&told](int page) { told.push_back(page); };
    scroll.normalizedPosition.x = 0.1f;
    pager.update(0.016f);
    // Compared exactly: an update before any drag must not nudge the position at all.
    EXPECT_EQ(scroll.normalizedPosition.x, 0.1f);

    // A drag to the left (the content moves left) a little way: the next page, 0.5.
    scroll.beginDrag();
    // Moving from 0.1 to 0.2 is still nearest to page 0, so it is the direction of the drag that
    // picks page 1.
    scroll.setScroll({0.2f, 1});
    scroll.endDrag();
    // 200 steps of 0.016 make 3.2 seconds, enough for the glide to settle.
    for (int i = 0; i < 200; ++i) pager.update(0.016f);
    EXPECT_EQ(pager.toIndex, 1);
    EXPECT_NEAR(scroll.normalizedPosition.x, 0.5f, 1e-3);
    EXPECT_EQ(pager.downPos, 0);
    EXPECT_EQ(pager.targetPagePosition(), 0.5f);

    // Near the last page a further left drag stays there; a right drag goes back.
    scroll.normalizedPosition.x = 0.9f;
    scroll.beginDrag();
    // The starting page is the nearest one when the drag begins: 0.9 times 2 is 1.8, which rounds
    // to 2.
    EXPECT_EQ(pager.currentPos, 2);
    scroll.setScroll({1, 1});
    scroll.endDrag();
    for (int i = 0; i < 200; ++i) pager.update(0.016f);
    // There is no page after 2, so the target is held at the last one.
    EXPECT_EQ(pager.toIndex, 2);
    EXPECT_NEAR(scroll.normalizedPosition.x, 1.f, 1e-3);
    scroll.beginDrag();
    // A short pull back from 1 to 0.9 is enough to leave the last page, although 0.9 is still
    // nearest to it.
    scroll.setScroll({0.9f, 1});
    scroll.endDrag();
    for (int i = 0; i < 200; ++i) pager.update(0.016f);
    EXPECT_EQ(pager.toIndex, 1);
    // The callback ran once for each of the three drags, not on each of the 600 updates after
    // them.
    EXPECT_EQ(told, (std::vector<int>{1, 2, 1}));
}

TEST(WalletGame, SwapsPictureAndLabelAndRaisesTheFlagWhileAnimating) {
    auto app = AppProcess::inMemory();
    View root("root");
    View& holder = ui::image(root, "Image", {}, {40, 40});
    View& label = ui::text(root, "Label", "Wallet", {}, {80, 20});
    auto& game = root.add<WalletGame>(*app);
    // Two separate blank images are enough, since the checks compare which object is held and not
    // its pixels.
    game.WalletImage = std::make_shared<Image>();
    game.GameImage = std::make_shared<Image>();
    game.WalletImageHolder = &holder;
    game.WalletText = &label;
    // The holder starts on the wallet picture to match the label, because each call switches to
    // the other state.
    holder.image = game.WalletImage;
    game.ChangeImageText();
    EXPECT_EQ(holder.image, game.GameImage);
    EXPECT_EQ(label.text, "Game");
    game.ChangeImageText();
    EXPECT_EQ(holder.image, game.WalletImage);
    EXPECT_EQ(label.text, "Wallet");
    game.OnAnimationStart();
    EXPECT_TRUE(app->state<FrameRateFlags>().IsPlayingAnimation);
    game.OnAnimationEnd();
    EXPECT_FALSE(app->state<FrameRateFlags>().IsPlayingAnimation);
}

// The wallet page's pager: a drag turns the page, the scroll area comes to
// rest exactly on it, and the header's picture and title follow.
TEST(WalletPager, ADragTurnsThePageAndTheHeaderReadsGameThenWallet) {
    test::WalletPhone phone;
    phone.openWallet();
    const std::string header = test::kWallet + "/WalletGame";
    const std::string pages = test::kWalletMain + "/Pages";
    auto& game = *phone.view(header).get<WalletGame>();
    View& picture = phone.view(header + "/WalletImageHolder");
    phone.run(1000);
    EXPECT_EQ(phone.text(header + "/Title"), "Wallet");
    EXPECT_EQ(picture.image, game.WalletImage);
    // If both pictures were the same object, the picture checks below would pass without a swap.
    ASSERT_NE(game.WalletImage, game.GameImage);

    EXPECT_EQ(actions::drag(phone.app(), pages, {0.3f, 1}), "");
    // A short run catches the glide midway, while the flag is still raised; the longer run after
    // it lets the page come to rest, which must lower the flag again.
    phone.run(60);
    EXPECT_TRUE(phone.app().state<FrameRateFlags>().IsPlayingAnimation);
    phone.run(3000);
    EXPECT_EQ(phone.view(pages).normalizedPosition.x, 1.f);
    EXPECT_EQ(phone.text(header + "/Title"), "Game");
    EXPECT_EQ(picture.image, game.GameImage);
    EXPECT_FALSE(phone.app().state<FrameRateFlags>().IsPlayingAnimation);
    phone.tap(pages + "/Viewport/Content/GameCard/PlayBtn");
    EXPECT_EQ(phone.urlOpener().opened, std::vector<std::string>{"https://quorvel.example/game"});

    // Back, and the list below was there all along.
    EXPECT_EQ(actions::drag(phone.app(), pages, {0.8f, 1}), "");
    // From 1 to 0.8 is closer to the game page, yet the direction alone brings the wallet page
    // back.
    phone.run(3000);
    EXPECT_EQ(phone.view(pages).normalizedPosition.x, 0.f);
    EXPECT_EQ(phone.text(header + "/Title"), "Wallet");
    EXPECT_EQ(picture.image, game.WalletImage);
    // Turning the pages must leave the wallet rows in place and shown.
    EXPECT_TRUE(phone.shown(phone.row(0)));
}

}  // namespace
}  // namespace qv
