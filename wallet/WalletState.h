#pragma once
// The shared wallet state every wallet screen reads and writes. It belongs to
// the signed-in account (app.account<T>()), so a sign-out leaves nothing of
// one account's wallets to the next.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv {

class AppProcess;
class View;

// The send being prepared (the send screens fill it).
struct DataForSendingToken {
    double amount = 0;
    double fee = 0;  // no fee is charged or shown
    std::string toAddress;
    std::string toNickName;
    void InitDataForSendingToken() { *this = {}; }
};

// One history entry as the screens show it.
struct DataForTransferDetail {
    std::string trader;    // the other party's address, or a label
    double timeStamp = 0;  // microseconds since 1970 UTC
    std::string type;
    double amount = 0;
    void InitDataForTransferDetail() { *this = {}; }
};

struct WalletDataManager {
    static WalletDataManager& Instance(AppProcess& app);

    std::string selectedCoinName;
    std::string selectedWalletName;
    double selectedBalance = 0;
    int32_t selectedTransferDetailIndex = 0;
    DataForSendingToken m_dataForSendingToken;
    std::vector<DataForTransferDetail> m_listDataForTransferDetail;

    void onClearTransferDetailList() { m_listDataForTransferDetail.clear(); }
};

// The wallet pop-up: every caller sets popUpText, then openPopUp().
struct WalletPopUp {
    static WalletPopUp& Instance(AppProcess& app);

    // The child "WalletPopUp" of the wallet screen, looked up when opened (a
    // pointer kept here would outlive the scene).
    View* popUp(AppProcess& app) const;
    std::string popUpText = "The transaction\n has been completed.";
    // Shows popUp with popUpText in its child text "Content".
    void openPopUp(AppProcess& app);
};

// What WalletCommunication keeps between requests.
struct WalletCommunicationState {
    nlohmann::ordered_json WalletBalance = nlohmann::ordered_json::object();  // name -> reply
    bool isWalletGetTransactionList = false;
    int32_t recieveCount = 0;
    bool isCertainPoint = false;

    // Which reply still counts: every request remembers what it was asked for.
    uint64_t sweepGeneration = 0;    // the current balance sweep
    int32_t sweepExpected = 0;       // replies that complete it
    uint64_t certainGeneration = 0;  // the newest single-wallet balance request
    uint64_t historyRequest = 0;     // the newest history page request
    uint64_t historyGeneration = 0;  // bumped when the history starts over
    uint64_t balanceRequests = 0;    // request order, so an older reply never replaces a newer
    std::map<std::string, uint64_t> balanceOrder;  // wallet name -> order of the stored reply
};

// What the wallet needs from the server link, installed by the scenes: the
// wallet time offset (ms) and the device's push token.
struct WalletLinks {
    std::function<int64_t()> walletTimestampOffsetMs;
    std::function<std::string()> pushToken;
};

}  // namespace qv
