// The wallet page carries the wallet server client; its screens come with the wallet.
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "scenes/main/MainLayout.h"
#include "server_link/Functions.h"
#include "server_link/Global.h"
#include "wallet/WalletCommunication.h"

namespace qv {

// The wallet's view of the server link: the wallet time offset and the push token.
void installWalletLinks(AppProcess& app) {
    app.state<WalletLinks>() = {[&app] {
                                    return Functions::getWalletTransactionTimestampOffset(
                                        app.state<Global>().serverClientLatency);
                                },
                                [&app] { return app.state<Global>().currentFcmToken(); }};
    WalletCommunication::installKeyStoreLink(app);
}

void buildWalletPage(View& wallet, AppProcess& app) {
    using namespace mainlayout;
    installWalletLinks(app);
    ui::text(wallet, "Title", "Wallet", {-60, kTitleY}, {240, 40}, 26, kInk, TextAlign::Left);
    // Shown: a balance sweep over every wallet, then their push registrations.
    wallet.add<WalletCommunication>(app);
}

}  // namespace qv
