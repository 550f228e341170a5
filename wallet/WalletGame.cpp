/*
 * Flips a picture and its label, with the picture on show as the only record of the state, and
 * sets a shared flag between animation start and end.
 */
#include "wallet/WalletGame.h"

#include "platform/AppProcess.h"
#include "platform/engine/FrameRateFlags.h"

namespace qv {

void WalletGame::ChangeImageText() {
    if (!WalletImageHolder) return;
    // Any picture other than GameImage counts as the wallet side.
    const bool showsGame = WalletImageHolder->image == GameImage;
    WalletImageHolder->image = showsGame ? WalletImage : GameImage;
    if (WalletText) WalletText->text = showsGame ? "Wallet" : "Game";
}

void WalletGame::OnAnimationStart() {
    app_.state<FrameRateFlags>().IsPlayingAnimation = true;
}

void WalletGame::OnAnimationEnd() {
    app_.state<FrameRateFlags>().IsPlayingAnimation = false;
}

}  // namespace qv
