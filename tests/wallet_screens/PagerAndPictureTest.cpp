// The horizontal pager and the wallet/game picture.
#include <gtest/gtest.h>

#include "platform/AppProcess.h"
#include "platform/engine/FrameRateFlags.h"
#include "platform/engine/Ui.h"
#include "wallet/Swipe.h"
#include "wallet/WalletGame.h"

namespace qv {
namespace {

TEST(Swipe, NothingMovesBeforeTheFirstDragThenGlidesToTheNextPageAndStops) {
    View root("root");
    View& scroll = ui::scrollArea(root, "Pages", {}, {390, 600}, false);
    View& content = ui::node(scroll.at("Viewport"), "Content");
    for (int i = 0; i < 3; ++i) ui::node(content, "Page" + std::to_string(i));
    auto& pager = scroll.add<swipe>();
    pager.scrollbar = &scroll;
    pager.Content = &content;
    pager.update(0.016f);
    EXPECT_EQ(scroll.normalizedPosition.x, 0);

    // A drag to the left (content moves left): the next page, 0.5.
    pager.OnBeginDrag();
    content.position.x = -80;
    pager.OnEndDrag();
    for (int i = 0; i < 200; ++i) pager.update(0.016f);
    EXPECT_EQ(pager.toIndex, 1);
    EXPECT_NEAR(scroll.normalizedPosition.x, 0.5f, 1e-3);
    EXPECT_EQ(pager.downPos, 0);

    // From the last page a further left drag stays there.
    scroll.normalizedPosition.x = 1;
    pager.OnBeginDrag();
    EXPECT_EQ(pager.currentPos, 2);
    content.position.x = -200;
    pager.OnEndDrag();
    for (int i = 0; i < 200; ++i) pager.update(0.016f);
    EXPECT_EQ(pager.toIndex, 2);
    EXPECT_NEAR(scroll.normalizedPosition.x, 1.f, 1e-3);
}

TEST(WalletGame, SwapsPictureAndLabelAndRaisesTheFlagWhileAnimating) {
    auto app = AppProcess::inMemory();
    View root("root");
    View& holder = ui::image(root, "Image", {}, {40, 40});
    View& label = ui::text(root, "Label", "Wallet", {}, {80, 20});
    auto& game = root.add<WalletGame>(*app);
    game.WalletImage = std::make_shared<Image>();
    game.GameImage = std::make_shared<Image>();
    game.WalletImageHolder = &holder;
    game.WalletText = &label;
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

}  // namespace
}  // namespace qv
