/*
 * Lets a test drive the wallet screens of a signed-up app against fake network classes, and names
 * the view paths that tests tap and read. WalletPhone plugs in the fakes first, then opens the
 * app, signs up and enters the main scene. Its responder reads `balance` and `history` when a
 * request comes in, so a test changes the server's answers by setting these members and showing a
 * screen again. The path helpers count rows from 0.
 */
#pragma once
// A phone signed up through the start scene, in the main scene, whose wallet
// server answers every balance with `balance` points.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "identity/prefs/PrefKeys.h"
#include "platform/text/PercentCodec.h"
#include "scenes/Scenes.h"
#include "tests/support/BuiltinContact.h"
#include "tests/support/FakeHttpClient.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/StartPhone.h"
#include "tests/support/TestAccount.h"
#include "wallet/Utility.h"

namespace qv::test {

// A path built from another has to stand below it, since these strings are initialised in the
// order of their definition.
inline const std::string kWallet = "MainCanvas/Wallet";
inline const std::string kWalletMain = kWallet + "/WalletMain";
inline const std::string kWalletRows = kWalletMain + "/Scroll View/Viewport/Content";
inline const std::string kImport = kWallet + "/ImportWallet";
inline const std::string kInfo = kWallet + "/Walletinfo";
inline const std::string kWalletPopUp = kWallet + "/WalletPopUp";
inline const std::string kAccountSecurity = "MainCanvas/Settings/Account_Security";
inline const std::string kSettingRows =
    kAccountSecurity + "/MyWalletPanel/Scroll View/Viewport/Content";
inline const std::string kDeletePopup = kAccountSecurity + "/DeleteWalletPopup";

// The fakes are members with their own initialisers, so they exist when the constructor body runs,
// but not yet while the StartPhone base is being built.
class WalletPhone : public starttest::StartPhone {
  public:
    WalletPhone() : StartPhone(PhoneOptions{.config = builtinContactConfig()}) {
        app().webSockets = sockets;
        app().http = http;
        // The poller holds its own share of the client, so the client lives at least as long as
        // the loop keeps the poller.
        app().loop().pollers.push_back([h = http] { h->poll(); });
        sockets->autoAccept = true;
        // The responder captures `this`, so a phone must stay at its address while requests can
        // still be answered.
        http->responder = [this](const HttpRequest& request) {
            HttpResponse r;
            r.completed = true;
            r.status = 200;
            // The balance is pasted in as a JSON string, so "250.5" gives "balance":"250.5". This
            // is the default answer; the two URL checks below replace it for sending and for the
            // history.
            r.body = R"({"data":[{"token_name":"LT","balance":")" + balance + R"("}]})";
            if (request.url.ends_with("/sendToken")) r.body = R"({"status":"200"})";
            if (request.url.ends_with("/getTransaction")) r.body = historyPage(request);
            return r;
        };
        open();
        signUp("1357");
        if (!enterMainScene()) throw HarnessError("no main scene");
    }
    // Visits the message tab first so that the wallet tab is shown afresh even if it was already
    // open, then runs the app so that the balance answers can arrive.
    void openWallet() {
        tap("MainCanvas/BottomBar/MessageTab");
        tap("MainCanvas/BottomBar/WalletTab");
        run(200);
    }
    std::string row(int i) { return kWalletRows + "/WalletRow" + std::to_string(i); }
    std::string rowName(int i) { return text(row(i) + "/wallet_bg/WalletNameInputField"); }
    std::string settingRow(int i) { return kSettingRows + "/MyWalletRow" + std::to_string(i); }
    // Reads the stored count and not the rows on screen, so it tells what was really saved.
    int walletCount() { return prefs().GetInt(prefkeys::WalletLength.name); }
    void openWalletSettings() {
        tap("MainCanvas/BottomBar/SettingsTab");
        tap("MainCanvas/Settings/SettingsMain/SettingsList/SecurityEntry");
        tap("MainCanvas/Settings/Security/WalletsBtn");
    }

    // The server's history of every wallet, newest first: 25 entries a page
    // at or before the asked timestamp.
    struct Entry {
        std::string type, from, to;
        double amount;
        int64_t timestamp;
    };
    // Has to be filled newest first, because historyPage takes entries in this order and does not
    // sort them.
    std::vector<Entry> history;
    int pagesAsked = 0;
    // With timestamps 60 down to 1, a bound of 60 returns 60 to 36, a bound of 35 returns 35 to
    // 11, and a bound of 10 returns the last ten.
    std::string historyPage(const HttpRequest& request) {
        ++pagesAsked;
        const auto body =
            nlohmann::ordered_json::parse(percentDecode(request.body, PercentTable::WalletBody));
        const int64_t bound = body["timestamp"];
        auto page = nlohmann::ordered_json::array();
        for (const Entry& e : history)
            if (e.timestamp <= bound && page.size() < 25)
                page.push_back({{"transaction",
                                 {{"type", e.type},
                                  {"from", e.from},
                                  {"to", e.to},
                                  {"amount", amountText(e.amount)},
                                  {"timestamp", e.timestamp}}}});
        return nlohmann::ordered_json{{"transaction", page}}.dump();
    }

    std::string balance = "1000";
    std::shared_ptr<FakeWebSocketFactory> sockets = std::make_shared<FakeWebSocketFactory>();
    std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
};

}  // namespace qv::test
