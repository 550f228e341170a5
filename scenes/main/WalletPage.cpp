// The wallet page; its screens come with the wallet.
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "scenes/main/MainLayout.h"

namespace qv {

void buildWalletPage(View& wallet, AppProcess& /*app*/) {
    using namespace mainlayout;
    ui::text(wallet, "Title", "Wallet", {-60, kTitleY}, {240, 40}, 26, kInk, TextAlign::Left);
}

}  // namespace qv
