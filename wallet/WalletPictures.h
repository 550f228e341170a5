#pragma once
// The two pictures of the wallet page's header (WalletGame), drawn in code:
// a wallet, and a die for the points game.
#include <memory>

#include "platform/engine/View.h"

namespace qv {

// 64 x 64 RGBA, transparent background, in the colour given.
std::shared_ptr<const Image> walletPicture(Color colour);
std::shared_ptr<const Image> gamePicture(Color colour);

}  // namespace qv
