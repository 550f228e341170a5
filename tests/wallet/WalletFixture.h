/*
 * Runs wallet client code against a scripted HTTP client: a request sent through it waits in a
 * queue until the test answers it by index. SetUp signs up, adds two wallets and registers scene
 * 5, whose builder makes the node tree and keeps the row views. A test therefore calls load()
 * before it touches a view, then showWallet(), and uses paths() to find the requests to answer.
 * Answered requests stay in the queue, so an index keeps its meaning until the queue is cleared.
 */
#pragma once
// A signed-up process with wallets, a small wallet screen and an HTTP client
// the test answers request by request, in any order.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "identity/keystore/SignUpAndIn.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "platform/engine/View.h"
#include "platform/net/HttpClient.h"
#include "platform/text/PercentCodec.h"
#include "tests/support/TestAccount.h"
#include "wallet/WalletCommunication.h"

namespace qv::wallettest {

using json = nlohmann::ordered_json;

class ScriptedHttp final : public HttpClient {
  public:
    struct Sent {
        HttpRequest request;
        Done done;
        bool answered = false;
        // Decodes with the table the body was encoded with, then parses; text that is not JSON
        // throws and so fails the test.
        json body() const {
            return json::parse(percentDecode(request.body, PercentTable::WalletBody));
        }
        // Cuts base off by length without comparing it, so base must be the address the request
        // was built from.
        std::string path(const std::string& base) const { return request.url.substr(base.size()); }
    };
    void send(HttpRequest request, Done done) override {
        // The callback is only stored, so no reply can arrive while send() is still running.
        sent.push_back({std::move(request), std::move(done)});
    }
    void poll() override {}
    std::size_t pending() const override {
        std::size_t n = 0;
        for (const auto& s : sent) n += s.answered ? 0 : 1;
        return n;
    }
    // Answers request i now (a reply body, or a transport failure).
    void answer(std::size_t i, std::optional<std::string> body) {
        // The callback below may send again and append to the queue; a deque keeps this reference
        // valid on push_back, where a vector could move its elements.
        Sent& s = sent.at(i);
        ASSERT_FALSE(s.answered) << i;
        // Marked before the callback runs, so pending() no longer counts this request if the
        // callback asks.
        s.answered = true;
        HttpResponse r;
        if (body) {
            // A given body comes with status 200, so a server's refusal has to be played through
            // the body text.
            r.completed = true;
            r.status = 200;
            r.body = *body;
        } else {
            r.error = "connection refused";
        }
        s.done(std::move(r));
    }
    std::deque<Sent> sent;
};

// The balance is pasted in unescaped as JSON text: "12.5" gives "balance":"12.5".
inline std::string balanceReply(const std::string& balance) {
    return R"({"data":[{"token_name":"LT","balance":")" + balance + R"("}]})";
}

struct WalletFixture : ::testing::Test {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory();
    std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
    const std::string pin = "1234";
    // Members are initialised in declaration order, so this must stay below app, which it reads.
    const std::string url = app->config.walletServerUrl;
    // Null until the scene is built by load().
    View* row[3] = {};

    void SetUp() override {
        app->http = http;
        app->virtualClock()->setUnixStart(1767225600000);
        SignUpAndIn::StartSignUp(*app, pin);
        SignUpAndIn::GetAllWalletDictionary(*app, pin);
        WalletCommunication::installKeyStoreLink(*app);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(SignUpAndIn::AddWallet(*app, test::TestAccount::fresh().seed, pin));
        http->sent.clear();  // the two push registrations of the added wallets
        app->scenes().registerScene(5, [this](View& root, AppProcess& a) { build(root, a); });
    }
    void build(View& root, AppProcess& a) {
        View& main = ui::node(root, "WalletMain");
        // Stays inactive while the client's view pointers are filled in; showWallet() turns it on
        // later.
        main.setActive(false);
        auto& client = main.add<WalletCommunication>(a);
        client.loading = &ui::node(root, "loading");
        client.PopUp = &ui::node(root, "PopUp");
        client.PopUp->setActive(false);
        View& popUp = ui::node(main, "WalletPopUp");
        popUp.setActive(false);
        ui::node(popUp, "Content");
        client.SendAmountBalance = &ui::node(root, "SendAmountBalance");
        client.TransferDetailBalance = &ui::node(root, "TransferDetailBalance");
        client.Content = &ui::node(root, "Content");
        for (int i = 0; i < 3; ++i) {
            View& r = ui::node(*client.Content, "Row" + std::to_string(i));
            ui::node(ui::node(r, "wallet_bg"), "Balance");
            ui::node(ui::node(r, "points"), "Zanthe point");
            row[i] = &r;
        }
        client.onHistoryPage = [this](std::size_t n) { historyShown.push_back(n); };
    }
    void load() { app->scenes().loadSceneNow(5); }
    View& view(const std::string& path) { return app->scenes().root()->at(path); }
    void showWallet() { view("WalletMain").setActive(true); }

    std::string walletName(int slot) {
        return SignUpAndIn::of(*app).walletNameDictionary.at(prefkeys::WalletName(slot));
    }
    std::string addressOf(int slot) {
        return SignUpAndIn::of(*app).walletAddressDictionary.at(walletName(slot));
    }
    std::string rowBalance(int i) { return row[i]->at("wallet_bg/Balance").text; }
    std::string rowPoints(int i) { return row[i]->at("points/Zanthe point").text; }
    // A hidden pop-up reads as "", whatever text it still holds.
    std::string popUpText() {
        View& popUp = view("WalletMain/WalletPopUp");
        return popUp.activeSelf() ? popUp.at("Content").text : "";
    }
    WalletCommunicationState& st() { return WalletCommunication::state(*app); }
    WalletDataManager& data() { return WalletDataManager::Instance(*app); }
    // Gives indexes in sending order, answered requests included, ready to pass to answer().
    std::vector<std::size_t> paths(const std::string& path) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < http->sent.size(); ++i)
            if (http->sent[i].path(url) == path) out.push_back(i);
        return out;
    }

    std::vector<std::size_t> historyShown;
};

}  // namespace qv::wallettest
