#pragma once
// The two-state picture and label of the wallet tab ("Wallet" or "Game"),
// swapped by an animation event; the animation raises the frame-rate flag
// while it plays.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/View.h"

namespace qv {

class AppProcess;

class WalletGame : public Component {
  public:
    explicit WalletGame(AppProcess& app) : app_(app) {}
    std::shared_ptr<const Image> WalletImage;
    std::shared_ptr<const Image> GameImage;
    View* WalletImageHolder = nullptr;
    View* WalletText = nullptr;

    void ChangeImageText();
    void OnAnimationStart();
    void OnAnimationEnd();

  private:
    AppProcess& app_;
};

}  // namespace qv
