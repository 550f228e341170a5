// The wallet client on a transport the test answers: which requests go out,
// what each reply changes, and that late, duplicate and lost replies never
// write over newer state.
#include <gtest/gtest.h>

#include "tests/wallet/WalletFixture.h"
#include "wallet/WalletReplies.h"

namespace qv::wallettest {
namespace {

TEST_F(WalletFixture, ShowingTheWalletSweepsEveryBalanceThenRegistersPush) {
    app->state<WalletLinks>().pushToken = [] { return std::string("tok-1"); };
    load();
    EXPECT_TRUE(http->sent.empty());
    showWallet();
    const auto balances = paths("/getBalance");
    const auto pushes = paths("/register/fcm");
    ASSERT_EQ(balances, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(pushes, (std::vector<std::size_t>{3, 4, 5}));
    for (int slot = 1; slot <= 3; ++slot) {
        const auto& sent = http->sent[static_cast<size_t>(slot - 1)];
        EXPECT_EQ(sent.request.contentType, "application/x-www-form-urlencoded");
        const json inner = json::parse(sent.body()["request"].get<std::string>());
        EXPECT_EQ(inner["address"], addressOf(slot));
        EXPECT_EQ(inner["timestamp"], (1767225600000 + 2000) * 1000);  // no offset known yet
        EXPECT_EQ(http->sent[pushes[slot - 1]].body().dump(),
                  R"({"token":"tok-1","address":")" + addressOf(slot) + R"("})");
    }
    // The rows change only once every reply of the sweep is in.
    http->answer(0, balanceReply("1234567"));
    http->answer(
        2, R"({"data":[{"token_name":"XX","balance":"5"},{"token_name":"LT","balance":0.5}]})");
    EXPECT_EQ(rowBalance(0), "");
    http->answer(1, R"({"data":[]})");
    EXPECT_EQ(rowBalance(0), "1,234,567");
    EXPECT_EQ(rowPoints(0), "1,234,567 ZP");
    EXPECT_EQ(rowBalance(1), "0");
    EXPECT_EQ(rowBalance(2), "0.5");
    EXPECT_EQ(st().recieveCount, 0);
}

TEST_F(WalletFixture, ASweepThatLosesAReplyRefreshesNoRowAndNoWalletsSendNothing) {
    load();
    showWallet();
    http->answer(0, balanceReply("1"));
    http->answer(1, std::nullopt);
    http->answer(2, balanceReply("3"));
    EXPECT_EQ(rowBalance(0), "");
    // A refused request is no balance either: the one known before stays.
    WalletCommunication::GetBalance(*app, walletName(3));
    http->answer(http->sent.size() - 1, R"({"status":"777"})");
    EXPECT_EQ(st().WalletBalance[walletName(3)]["data"][0]["balance"], "3");

    app->prefs().SetInt(prefkeys::WalletLength, 0);
    http->sent.clear();
    WalletCommunication::GetAllBalance(*app);
    EXPECT_TRUE(http->sent.empty());
}

TEST_F(WalletFixture, ALateSweepReplyNeverSetsTheOpenWalletsBalance) {
    load();
    showWallet();  // requests 0..2 balances, 3..5 push
    // The user opens wallet 2 while the sweep is on its way.
    data().selectedWalletName = walletName(2);
    data().selectedCoinName = "LT";
    st().isCertainPoint = true;
    WalletCommunication::GetBalance(*app, walletName(2));  // request 6
    http->answer(6, balanceReply("7"));
    EXPECT_EQ(data().selectedBalance, 7);
    EXPECT_EQ(view("TransferDetailBalance").text, "7");
    EXPECT_EQ(view("SendAmountBalance").text, "7 ZP");
    http->answer(1, balanceReply("5"));  // the sweep's, older
    EXPECT_EQ(data().selectedBalance, 7);
    EXPECT_EQ(view("TransferDetailBalance").text, "7");
    // Nor does the stored reply go back to the older one.
    EXPECT_EQ(st().WalletBalance[walletName(2)]["data"][0]["balance"], "7");

    // An older single-wallet reply after a newer one, and one for a wallet
    // no longer open, change nothing either.
    WalletCommunication::GetBalance(*app, walletName(2));  // 7
    WalletCommunication::GetBalance(*app, walletName(2));  // 8
    http->answer(8, balanceReply("9"));
    http->answer(7, balanceReply("8"));
    EXPECT_EQ(data().selectedBalance, 9);
    WalletCommunication::GetBalance(*app, walletName(3));  // 9
    http->answer(9, balanceReply("100"));
    EXPECT_EQ(data().selectedBalance, 9);
    EXPECT_EQ(view("TransferDetailBalance").text, "9");
}

TEST_F(WalletFixture, AReplyForAWalletDeletedMeanwhileIsDropped) {
    load();
    st().isCertainPoint = true;
    data().selectedWalletName = walletName(3);
    data().selectedCoinName = "LT";
    const std::string gone = walletName(3);
    WalletCommunication::GetBalance(*app, gone);  // 0
    SignUpAndIn::DeleteCertainWallet(*app, gone, pin);
    ASSERT_EQ(paths("/clear/fcm").size(), 1u);  // the key store's link is this client
    http->answer(0, balanceReply("50"));
    EXPECT_FALSE(st().WalletBalance.contains(gone));
    EXPECT_EQ(data().selectedBalance, 0);

    // Renamed: the name now belongs to no wallet with that address.
    const std::string second = walletName(2);
    WalletCommunication::GetBalance(*app, second);
    app->prefs().SetString(prefkeys::WalletName(2), "savings");
    SignUpAndIn::GetAllWalletDictionary(*app, pin);
    http->answer(http->sent.size() - 1, balanceReply("50"));
    EXPECT_FALSE(st().WalletBalance.contains(second));
    EXPECT_FALSE(st().WalletBalance.contains("savings"));
}

TEST_F(WalletFixture, SendStatusesBecomePopUpsAndABalanceSweep) {
    load();
    const std::pair<std::string, const char*> cases[] = {
        {R"({"status":200})", "Transaction\nhas been completed"},
        {R"({"status":"200"})", "Transaction\nhas been completed"},
        {R"({"status":"409"})", "Cannot transfer to same address"},
        {R"({"status":"424"})", "Insufficient Balance"},
        {R"({"status":777})", "Timestamp Error"},
        {R"({"status":"208"})", "Please check your\nnetwork status"},
        {R"({})", "Please check your\nnetwork status"},
        {"<html>bad gateway</html>", "Please check your\nnetwork status"},
    };
    data().selectedWalletName = walletName(1);
    data().selectedCoinName = "LT";
    data().m_dataForSendingToken.toAddress = addressOf(2);
    data().m_dataForSendingToken.amount = 12.5;
    for (const auto& [reply, text] : cases) {
        http->sent.clear();
        view("loading").setActive(true);
        view("WalletMain/WalletPopUp").setActive(false);
        WalletCommunication::SendToken(*app);
        ASSERT_EQ(paths("/sendToken"), (std::vector<std::size_t>{0}));
        const json inner = json::parse(http->sent[0].body()["transaction"].get<std::string>());
        EXPECT_EQ(inner["from"], addressOf(1));
        EXPECT_EQ(inner["to"], addressOf(2));
        EXPECT_EQ(inner["amount"], "12.5");
        EXPECT_EQ(inner["token_name"], "LT");
        http->answer(0, reply);
        EXPECT_FALSE(view("loading").activeSelf()) << reply;
        EXPECT_TRUE(view("PopUp").activeSelf());
        EXPECT_EQ(popUpText(), text) << reply;
        EXPECT_EQ(paths("/getBalance").size(), 3u) << reply;  // every balance again
        EXPECT_EQ(paths("/sendToken").size(), 1u);
    }
}

TEST_F(WalletFixture, ASendToTheSameWalletIsRefusedBeforeAnythingIsSent) {
    load();
    data().selectedWalletName = walletName(2);
    data().m_dataForSendingToken.toAddress = addressOf(2);
    data().m_dataForSendingToken.amount = 1;
    view("loading").setActive(true);
    WalletCommunication::SendToken(*app);
    EXPECT_TRUE(http->sent.empty());
    EXPECT_EQ(popUpText(), "Cannot transfer to same account");
    EXPECT_FALSE(view("loading").activeSelf());
}

// Mended: a send without an answer (no server, or none within 30 s) used to
// leave the loading view up for good. It is never sent again by itself.
TEST_F(WalletFixture, ASendWithoutAnAnswerShowsTheNetworkNoticeAndIsNotRetried) {
    load();
    data().selectedWalletName = walletName(1);
    data().selectedCoinName = "LT";
    data().m_dataForSendingToken.toAddress = addressOf(3);
    data().m_dataForSendingToken.amount = 1;
    view("loading").setActive(true);
    WalletCommunication::SendToken(*app);
    ASSERT_EQ(http->sent.size(), 1u);
    EXPECT_EQ(http->sent[0].request.timeoutMs, 30000);
    http->answer(0, std::nullopt);
    EXPECT_FALSE(view("loading").activeSelf());
    EXPECT_EQ(popUpText(), "Please check your\nnetwork status");
    EXPECT_EQ(paths("/getBalance").size(), 3u);
    EXPECT_EQ(paths("/sendToken").size(), 1u);

    // A wallet that cannot sign (its key is gone) does not leave the view up either.
    data().selectedWalletName = "nobody";
    view("loading").setActive(true);
    WalletCommunication::SendToken(*app);
    EXPECT_FALSE(view("loading").activeSelf());
    EXPECT_EQ(paths("/sendToken").size(), 1u);
}

TEST_F(WalletFixture, TheSignedTimestampsFollowTheWalletOffset) {
    int64_t offset = -19300;
    app->state<WalletLinks>().walletTimestampOffsetMs = [&offset] { return offset; };
    load();
    data().selectedWalletName = walletName(1);
    data().selectedCoinName = "LT";
    data().m_dataForSendingToken.toAddress = addressOf(2);
    WalletCommunication::GetBalance(*app, walletName(1));
    WalletCommunication::SendToken(*app);
    const int64_t now = 1767225600000;
    EXPECT_EQ(json::parse(http->sent[0].body()["request"].get<std::string>())["timestamp"],
              (now + offset) * 1000);
    EXPECT_EQ(json::parse(http->sent[1].body()["transaction"].get<std::string>())["timestamp"],
              (now + offset) * 1000 + 1000000);
}

// Mended: the first page's bound is past the newest timestamp this client can
// have signed, so a transfer just made is on it.
TEST_F(WalletFixture, HistoryPagesKeepToTheirWalletAndNeverBlockPaging) {
    app->state<WalletLinks>().walletTimestampOffsetMs = [] { return int64_t{1500}; };
    load();
    data().selectedWalletName = walletName(1);
    const std::string me = addressOf(1), friendAddress = addressOf(2);
    WalletCommunication::GetWalletTransaction(*app, me);  // 0
    const json first = http->sent[0].body();
    EXPECT_EQ(first.dump(), R"({"address":")" + me + R"(","timestamp":)" +
                                std::to_string((1767225600000 + 1500) * 1000 + 2000000) +
                                R"(,"token":"LT"})");
    const int64_t justSigned = (1767225600000 + 1500) * 1000 + 1000000;
    EXPECT_GE(first["timestamp"].get<int64_t>(), justSigned);

    st().isWalletGetTransactionList = true;
    const std::string page = R"({"transaction":[{"transaction":{"type":"SendToken","from":")" + me +
                             R"(","to":")" + friendAddress + R"(","amount":"2.5","timestamp":)" +
                             std::to_string(justSigned) + R"(}}]})";
    http->answer(0, page);
    EXPECT_FALSE(st().isWalletGetTransactionList);
    ASSERT_EQ(data().m_listDataForTransferDetail.size(), 1u);
    EXPECT_EQ(data().m_listDataForTransferDetail[0].type, "Withdrawal");
    EXPECT_EQ(historyShown, (std::vector<std::size_t>{1}));

    // A lost page frees paging too.
    st().isWalletGetTransactionList = true;
    WalletCommunication::GetNextWalletTransaction(*app, justSigned - 1, me, "LT");  // 1
    http->answer(1, std::nullopt);
    EXPECT_FALSE(st().isWalletGetTransactionList);

    // A page for a wallet no longer open is dropped.
    WalletCommunication::GetNextWalletTransaction(*app, justSigned - 1, me, "LT");  // 2
    data().selectedWalletName = walletName(2);
    http->answer(2, page);
    EXPECT_EQ(data().m_listDataForTransferDetail.size(), 1u);

    // So is one from before the list started over, and an older request's
    // reply neither appends nor frees the newer request's paging.
    data().selectedWalletName = walletName(1);
    WalletCommunication::GetNextWalletTransaction(*app, justSigned - 1, me, "LT");  // 3
    WalletCommunication::ResetHistory(*app);
    EXPECT_FALSE(st().isWalletGetTransactionList);
    EXPECT_TRUE(data().m_listDataForTransferDetail.empty());
    http->answer(3, page);
    EXPECT_TRUE(data().m_listDataForTransferDetail.empty());
    WalletCommunication::GetWalletTransaction(*app, me);                            // 4
    WalletCommunication::GetNextWalletTransaction(*app, justSigned - 1, me, "LT");  // 5
    st().isWalletGetTransactionList = true;
    http->answer(4, page);
    EXPECT_TRUE(st().isWalletGetTransactionList);
    EXPECT_TRUE(data().m_listDataForTransferDetail.empty());
    http->answer(5, page);
    EXPECT_FALSE(st().isWalletGetTransactionList);
    EXPECT_EQ(data().m_listDataForTransferDetail.size(), 1u);
}

TEST_F(WalletFixture, TheKeyStoreReachesTheClient) {
    app->state<WalletLinks>().pushToken = [] { return std::string("tok-9"); };
    load();
    const std::string seed = test::TestAccount::fresh().seed;
    ASSERT_TRUE(SignUpAndIn::AddWallet(*app, seed, pin));
    ASSERT_EQ(paths("/register/fcm").size(), 1u);
    EXPECT_EQ(http->sent[0].body()["address"], addressOf(4));
    EXPECT_EQ(http->sent[0].body()["token"], "tok-9");
    EXPECT_FALSE(SignUpAndIn::AddWallet(*app, seed, pin));
    EXPECT_EQ(popUpText(), "Wallet already exists.");
    http->answer(0, std::nullopt);  // only logged
    EXPECT_EQ(http->pending(), 0u);
}

TEST_F(WalletFixture, ASignOutDropsRepliesStillOnTheirWay) {
    load();
    showWallet();
    app->forgetAccount();
    for (std::size_t i = 0; i < 3; ++i) http->answer(i, balanceReply("1"));
    EXPECT_TRUE(st().WalletBalance.empty());
    EXPECT_EQ(st().recieveCount, 0);
}

}  // namespace
}  // namespace qv::wallettest
