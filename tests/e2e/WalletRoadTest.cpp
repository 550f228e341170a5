// The road of a point transfer on a real reference server over loopback: two
// processes with their own accounts, the real HTTP client, the wallet at
// "/wallet" beside the message server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "devserver/DevServer.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "platform/net/CurlHttpClient.h"
#include "scenes/Scenes.h"
#include "server_link/Global.h"
#include "tests/support/TempDir.h"
#include "wallet/WalletCommunication.h"
#include "wallet/WalletReplies.h"
#include "wallet/WalletRequests.h"

namespace qv {
namespace {

// Runs point transfers end to end against a DevServer on loopback. The fixture starts one server
// over a temporary directory and builds two Holders, each an in-memory AppProcess with its own
// account, virtual clock and curl client. A test shows the wallet screen or calls the
// WalletCommunication functions, then waits in until(), which polls both clients between looks at
// the result. Results are read back from view texts, the pop-up and WalletDataManager, the shared
// state that also carries the inputs of a send.
constexpr int kWalletScene = 9;

// One phone: a signed-up account and a wallet screen with one list row.
class Holder {
  public:
    // The account and the wallet links are set up before the scene is registered and loaded, so
    // the screen is built over a signed-up user.
    explicit Holder(const std::string& walletUrl) {
        AppConfig config;
        config.walletServerUrl = walletUrl;
        app = AppProcess::inMemory(config);
        // The virtual clock begins at real time because the server judges the timestamps signed
        // with it, as the hour-off send in the second test shows.
        app->virtualClock()->setUnixStart(RealClock().unixMs());
        http = std::make_shared<CurlHttpClient>();
        app->http = http;
        SignUpAndIn::StartSignUp(*app, "1357");
        SignUpAndIn::GetAllWalletDictionary(*app, "1357");
        installWalletLinks(*app);
        app->scenes().registerScene(kWalletScene, [this](View& root, AppProcess& a) {
            View& main = ui::node(root, "WalletMain");
            // The screen starts hidden, so a test decides when the first balance sweep runs by
            // activating this view.
            main.setActive(false);
            auto& client = main.add<WalletCommunication>(a);
            client.loading = &ui::node(root, "loading");
            client.PopUp = &ui::node(root, "PopUp");
            View& popUp = ui::node(main, "WalletPopUp");
            popUp.setActive(false);
            ui::node(popUp, "Content");
            client.Content = &ui::node(root, "Content");
            View& row = ui::node(*client.Content, "Row");
            ui::node(ui::node(row, "wallet_bg"), "Balance");
            ui::node(ui::node(row, "points"), "Zanthe point");
            client.TransferDetailBalance = &ui::node(root, "TransferDetailBalance");
        });
        app->scenes().loadSceneNow(kWalletScene);
    }
    View& view(const std::string& path) { return app->scenes().root()->at(path); }
    std::string address() { return app->prefs().GetString(prefkeys::MyAddress); }
    std::string rowBalance() { return view("Content/Row/wallet_bg/Balance").text; }
    // Gives empty text while the pop-up is hidden, so a wait for non-empty text is a wait for the
    // outcome of a send.
    std::string popUp() {
        View& p = view("WalletMain/WalletPopUp");
        return p.activeSelf() ? p.at("Content").text : "";
    }
    WalletDataManager& data() { return WalletDataManager::Instance(*app); }
    // Hides the previous pop-up first, or the next wait would end at once on the old outcome.
    // SendToken gets nothing but the app, so wallet, coin, recipient and amount must be in the
    // shared data before the call.
    void sendTo(const std::string& to, double amount) {
        view("WalletMain/WalletPopUp").setActive(false);
        view("loading").setActive(true);
        data().selectedWalletName = "wallet1";
        data().selectedCoinName = "LT";
        data().m_dataForSendingToken.toAddress = to;
        data().m_dataForSendingToken.amount = amount;
        WalletCommunication::SendToken(*app);
    }

    std::unique_ptr<AppProcess> app;
    std::shared_ptr<CurlHttpClient> http;
};

class WalletRoad : public ::testing::Test {
  protected:
    WalletRoad() {
        devserver::DevServerOptions o;
        o.dataDir = dir.str();
        o.serviceAccount = false;
        server = std::make_unique<devserver::DevServer>(o);
        server->start();
        const std::string url = "http://" + server->host() + "/wallet";
        a = std::make_unique<Holder>(url);
        b = std::make_unique<Holder>(url);
    }
    // The phones go before the server stops, so neither is left running against a stopped server.
    ~WalletRoad() override {
        a.reset();
        b.reset();
        server->stop();
    }
    // Polls both clients before each look at the predicate, since one phone's test may depend on
    // the other's traffic. The limit is measured on the steady clock, so moving a phone's virtual
    // clock neither shortens nor stretches it. On timeout it returns false and leaves the failure
    // to the caller.
    bool until(const std::function<bool()>& pred, int wallMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        while (std::chrono::steady_clock::now() < end) {
            a->http->poll();
            b->http->poll();
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // True once neither client has a request pending, whichever phone sent it.
    bool settled() {
        return until([&] { return a->http->pending() + b->http->pending() == 0; });
    }
    // Clears the list, then loads the first page. The result is a copy, so later requests do not
    // alter it. The check inside is an EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value.
    std::vector<DataForTransferDetail> history(Holder& h) {
        h.data().selectedWalletName = "wallet1";
        WalletCommunication::ResetHistory(*h.app);
        WalletCommunication::GetWalletTransaction(*h.app, h.address());
        EXPECT_TRUE(settled());
        return h.data().m_listDataForTransferDetail;
    }

    // Declared before the server, so it is destroyed after it and the data directory outlives its
    // user.
    test::TempDir dir{"qv-wallet-road"};
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<Holder> a, b;
};

TEST_F(WalletRoad, AGrantedBalanceATransferAppliedOnceAndBothHistories) {
    // A new account's sweep reads its development grant.
    a->view("WalletMain").setActive(true);
    ASSERT_TRUE(until([&] { return a->rowBalance() == "1,000"; }));
    EXPECT_EQ(a->view("Content/Row/points/Zanthe point").text, "1,000 ZP");

    a->sendTo(b->address(), 12.5);
    ASSERT_TRUE(until([&] { return !a->popUp().empty(); }));
    EXPECT_EQ(a->popUp(), "Transaction\nhas been completed");
    EXPECT_FALSE(a->view("loading").activeSelf());
    // The sweep after the send shows what is left.
    ASSERT_TRUE(until([&] { return a->rowBalance() == "987.5"; }));

    // Set before the screen is shown, because showing it is what registers the token checked
    // below.
    b->app->state<Global>().setCurrentFcmToken("b-device");
    b->view("WalletMain").setActive(true);
    ASSERT_TRUE(until([&] { return b->rowBalance() == "1,012.5"; }));
    // Shown, the wallet also registered the device's push token for its address.
    ASSERT_TRUE(settled());
    EXPECT_EQ(server->walletPushTokens(b->address()), (std::vector<std::string>{"b-device"}));

    // The transfer just made is on the first page of both histories, once.
    const auto ha = history(*a);
    // The grant and the one transfer, newest first. The size is asserted so that the indexing
    // below stays in range.
    ASSERT_EQ(ha.size(), 2u);
    EXPECT_EQ(ha[0].type, "Withdrawal");
    EXPECT_EQ(ha[0].trader, b->address());
    EXPECT_EQ(ha[0].amount, 12.5);
    EXPECT_EQ(ha[1].type, "GetPrize");
    EXPECT_EQ(ha[1].trader, "Vorod 50");
    const auto hb = history(*b);
    ASSERT_EQ(hb.size(), 2u);
    // Signed a second ahead, the transfer is newer than b's grant a moment later.
    EXPECT_EQ(hb[0].type, "Deposit");
    EXPECT_EQ(hb[0].trader, a->address());
    EXPECT_EQ(hb[0].amount, 12.5);
    EXPECT_EQ(hb[1].type, "GetPrize");
    // Both ends carry the same timestamp, which ties the two entries to one transfer.
    EXPECT_EQ(hb[0].timeStamp, ha[0].timeStamp);
}

TEST_F(WalletRoad, RefusalsOverTheWireAndHistoryAcrossThreePages) {
    a->view("WalletMain").setActive(true);
    ASSERT_TRUE(until([&] { return a->rowBalance() == "1,000"; }));

    // Half a point more than the 1,000 held, so the balance is the ground for refusal.
    a->sendTo(b->address(), 1000.5);
    ASSERT_TRUE(until([&] { return !a->popUp().empty(); }));
    EXPECT_EQ(a->popUp(), "Insufficient Balance");

    // A clock an hour off signs timestamps the server does not take.
    a->app->virtualClock()->advance(3600 * 1000);
    // One point is well within the balance, which leaves the timestamp as the ground for refusal.
    a->sendTo(b->address(), 1);
    ASSERT_TRUE(until([&] { return !a->popUp().empty(); }));
    EXPECT_EQ(a->popUp(), "Timestamp Error");
    // The start is the Unix time at monotonic zero, so the monotonic time already passed, the
    // extra hour included, is taken off to make the clock read real time again.
    a->app->virtualClock()->setUnixStart(RealClock().unixMs() - a->app->clock().monotonicMs());

    // 44 sends and the grant make 45 entries, enough for pages of 20, 20 and 5. The
    // two-millisecond step keeps timestamps rising, which the paging and the strict order check
    // below rely on.
    for (int i = 0; i < 44; ++i) {
        a->app->virtualClock()->advance(2);
        a->sendTo(b->address(), 1);
        ASSERT_TRUE(until([&] { return !a->popUp().empty(); })) << i;
        ASSERT_EQ(a->popUp(), "Transaction\nhas been completed") << i;
    }
    ASSERT_TRUE(settled());

    // Paging as the history list does: the next page below the last entry.
    auto& s = WalletCommunication::state(*a->app);
    auto list = history(*a);
    ASSERT_EQ(list.size(), 20u);
    std::vector<size_t> sizes{list.size()};
    while (true) {
        // Raised by the caller before each request and expected to be down once the reply is
        // handled, even when the page brings nothing new.
        s.isWalletGetTransactionList = true;
        // One millisecond below the oldest entry held, so that entry is not fetched again.
        const auto last = static_cast<int64_t>(list.back().timeStamp) - 1;
        WalletCommunication::GetNextWalletTransaction(*a->app, last, a->address(), "LT");
        ASSERT_TRUE(settled());
        EXPECT_FALSE(s.isWalletGetTransactionList);
        const size_t before = list.size();
        list = a->data().m_listDataForTransferDetail;
        // A request that adds nothing marks the end: the list grows from 20 to 40 to 45, and the
        // third pass through the loop stops here.
        if (list.size() == before) break;
        sizes.push_back(list.size());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{20, 40, 45}));
    // Compares neighbours among the 44 sends; the grant at index 44 is checked on its own.
    for (size_t i = 0; i + 1 < 44; ++i) {
        EXPECT_EQ(list[i].type, "Withdrawal") << i;
        EXPECT_GT(list[i].timeStamp, list[i + 1].timeStamp) << i;
    }
    EXPECT_EQ(list.back().type, "GetPrize");
    // 1,000 less 44 sends of 1; the two refused sends took nothing.
    ASSERT_TRUE(until([&] { return a->rowBalance() == "956"; }));
}

// Many sends from one wallet at once, each its own HTTP exchange: exactly as
// many are applied as the balance holds, and the rest are refused.
TEST_F(WalletRoad, ParallelSendsFromOneWalletNeverOverdrawIt) {
    a->view("WalletMain").setActive(true);
    ASSERT_TRUE(until([&] { return a->rowBalance() == "1,000"; }));
    SignUpAndIn& keys = SignUpAndIn::of(*a->app);
    const WalletKeys wallet{
        {keys.walletKeyDictionary.at("wallet1"), keys.walletPubDictionary.at("wallet1")},
        a->address()};
    const std::string url = "http://" + server->host() + "/wallet";
    // The callbacks write here by reference, so the map has to live until settled() has seen every
    // reply in.
    std::map<std::string, int> statuses;
    // Posts directly instead of through SendToken, whose inputs sit in shared state, so all 60
    // requests are queued before any reply is awaited. Adding i gives each its own timestamp and
    // makes it a separate transfer.
    for (int i = 0; i < 60; ++i)
        a->http->send(walletPost(url, walletpath::SendToken,
                                 nlohmann::ordered_json(buildSendToken(
                                     wallet, b->address(), "LT", 30, RealClock().unixMs() + i, 0))),
                      [&statuses](HttpResponse r) {
                          // A reply that is no object or has no status is counted as "none", so it
                          // shows up in the comparison below.
                          const auto reply = replyObject(r.body);
                          ++statuses[reply && reply->contains("status")
                                         ? (*reply)["status"].get<std::string>()
                                         : "none"];
                      });
    ASSERT_TRUE(settled());
    // 33 sends of 30 spend 990 of the 1,000; the 10 left cannot cover another, so the other 27 are
    // refused.
    EXPECT_EQ(statuses, (std::map<std::string, int>{{"200", 33}, {"424", 27}}));
    // Asks for the balance explicitly, since these posts did not go through the screen's own send.
    WalletCommunication::GetAllBalance(*a->app);
    ASSERT_TRUE(until([&] { return a->rowBalance() == "10"; }));
}

}  // namespace
}  // namespace qv
