// The wallet requests as exact texts: inner records, envelopes, bodies.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/text/PercentCodec.h"
#include "tests/server_link/unit/TestKeys.h"
#include "wallet/WalletRequests.h"

namespace qv {
namespace {

using json = nlohmann::ordered_json;

const testkeys::Account kMe = testkeys::account(1);
const testkeys::Account kFriend = testkeys::account(101);
constexpr int64_t kNow = 1767225600123;  // device Unix ms
const std::string kUrl = "http://127.0.0.1:8787/wallet";

// The wallet under test: kMe's key pair signs, and kMe's address goes into the records.
WalletKeys myWallet() {
    return {{kMe.seed, kMe.publicKey}, kMe.address};
}

// The hash is the SHA-256 text of exactly the inner text, and the signature
// verifies over its 64 characters with the wallet's key.
void expectSigned(const std::string& inner, const std::string& hash, const std::string& publicKey,
                  const std::string& signature) {
    EXPECT_EQ(hash, testkeys::sha256Hex(inner));
    EXPECT_EQ(publicKey, kMe.publicKey);
    EXPECT_TRUE(testkeys::verifies(signature, hash, kMe.publicKey));
}

// What goes on the wire: the body decodes to exactly the expected JSON text.
void expectPost(const HttpRequest& r, const std::string& path, const std::string& jsonText) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, kUrl + path);
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_TRUE(r.headers.empty());
    EXPECT_EQ(percentDecode(r.body, PercentTable::WalletBody), jsonText);
    // Decoding alone would accept different spellings of the same text, such as %7B and %7b, so
    // the encoded form is compared as well.
    EXPECT_EQ(r.body, percentEncode(jsonText, PercentTable::WalletBody));
}

TEST(WalletRequests, GetBalanceSignsTheExactRequestText) {
    // The offset is added in milliseconds before scaling: 1767225600123 + 2000 = 1767225602123,
    // times 1000 gives the timestamp below.
    const auto t = buildGetBalance(myWallet(), kNow, 2000);
    EXPECT_EQ(t.request, R"({"type":"GetTokenBalance","version":"0.0.9","address":")" +
                             kMe.address +
                             R"(","transactional_data":"","timestamp":1767225602123000})");
    expectSigned(t.request, t.rhash, t.public_key, t.signature);

    // The signed record travels as a JSON string inside the envelope, so its quotes are escaped
    // here. The hash covers the unescaped text, and the key order is part of what is compared.
    const std::string envelope =
        R"({"request":"{\"type\":\"GetTokenBalance\",\"version\":\"0.0.9\",\"address\":\")" +
        kMe.address +
        R"(\",\"transactional_data\":\"\",\"timestamp\":1767225602123000}","rhash":")" + t.rhash +
        R"(","public_key":")" + kMe.publicKey + R"(","signature":")" + t.signature + R"("})";
    const HttpRequest post = walletPost(kUrl, walletpath::GetBalance, json(t));
    expectPost(post, "/getBalance", envelope);
    // rfind with position 0 can match only at the start, so this is a prefix check. It pins
    // lower-case hex digits and the unescaped dots of the version.
    EXPECT_EQ(post.body.rfind("%7b%22request%22%3a%22%7b%5c%22type%5c%22%3a%5c%22GetTokenBalance"
                              "%5c%22%2c%5c%22version%5c%22%3a%5c%220.0.9%5c%22%2c",
                              0),
              0u)
        << post.body;
}

TEST(WalletRequests, SendTokenIsOneSecondAheadAndCarriesTheAmountText) {
    // The time is the balance request's plus one second: 1767225602123000 + 1000000 =
    // 1767225603123000. The amount is written as text, not as a JSON number.
    const auto t = buildSendToken(myWallet(), kFriend.address, "LT", 1234.5, kNow, 2000);
    EXPECT_EQ(t.transaction, R"({"type":"SendToken","version":"0.0.9","from":")" + kMe.address +
                                 R"(","to":")" + kFriend.address +
                                 R"(","token_name":"LT","amount":"1234.5","transactional_data":"",)"
                                 R"("timestamp":1767225603123000})");
    expectSigned(t.transaction, t.thash, t.public_key, t.signature);
    // dump() returns the record escaped and in quotes. The opening quote is already in the literal
    // before it, so substr(1) drops that one and keeps the closing quote.
    const std::string envelope = R"({"transaction":")" +
                                 json(t.transaction).dump().substr(1, std::string::npos) +
                                 R"(,"thash":")" + t.thash + R"(","public_key":")" + kMe.publicKey +
                                 R"(","signature":")" + t.signature + R"("})";
    expectPost(walletPost(kUrl, walletpath::SendToken, json(t)), "/sendToken", envelope);

    // Same millisecond: exactly 1000000 µs past the balance request's timestamp.
    for (int64_t offset : {2000, -19300, 0}) {
        const auto b = buildGetBalance(myWallet(), kNow, offset);
        const auto s = buildSendToken(myWallet(), kFriend.address, "LT", 1, kNow, offset);
        EXPECT_EQ(json::parse(s.transaction)["timestamp"].get<int64_t>() -
                      json::parse(b.request)["timestamp"].get<int64_t>(),
                  1000000);
        // A negative offset moves the time back: -19300 gives 1767225580823000.
        EXPECT_EQ(json::parse(b.request)["timestamp"].get<int64_t>(), (kNow + offset) * 1000);
    }
    // Whole amounts have no point; no amount has an exponent.
    EXPECT_EQ(json::parse(buildSendToken(myWallet(), kFriend.address, "LT", 1e15 - 1, kNow, 0)
                              .transaction)["amount"],
              "999999999999999");
    // Default stream formatting would write this value as 1e-07, so the amount needs its own fixed
    // notation.
    EXPECT_EQ(json::parse(buildSendToken(myWallet(), kFriend.address, "LT", 0.0000001, kNow, 0)
                              .transaction)["amount"],
              "0.0000001");
}

TEST(WalletRequests, UnsignedBodies) {
    // This body has no hash, key or signature, and its timestamp is a plain number. The fields
    // must keep the order address, timestamp, token, because the text is compared whole.
    sendGetWalletTransactionList page{kMe.address, 1767225600123000, "LT"};
    expectPost(walletPost(kUrl, walletpath::GetTransaction, json(page)), "/getTransaction",
               R"({"address":")" + kMe.address + R"(","timestamp":1767225600123000,"token":"LT"})");
    // Registering and clearing send the same body; only the path tells them apart.
    for (const char* path : {walletpath::RegisterFcm, walletpath::ClearFcm}) {
        sendWalletFcmToken fcm{"tok:en/1", kMe.address};
        const HttpRequest r = walletPost(kUrl, path, json(fcm));
        expectPost(r, path, R"({"token":"tok:en/1","address":")" + kMe.address + R"("})");
        // The colon and slash inside the token are escaped too, as %3a and %2f, while the letters
        // and digits pass through unchanged.
        EXPECT_EQ(r.body, "%7b%22token%22%3a%22tok%3aen%2f1%22%2c%22address%22%3a%22" +
                              kMe.address + "%22%7d");
    }
}

TEST(WalletRequests, AMissingKeyThrowsBeforeAnythingIsBuilt) {
    WalletKeys broken = myWallet();
    // An empty key has to throw; the request must not go out with an unusable signature.
    broken.signer.privateKey = "";
    EXPECT_ANY_THROW(buildGetBalance(broken, kNow, 0));
    // Sixty-four characters is the right length for a hex key, but z is no hex digit, so a length
    // check alone would let this one through.
    broken.signer.privateKey = std::string(64, 'z');
    EXPECT_ANY_THROW(buildSendToken(broken, kFriend.address, "LT", 1, kNow, 0));
}

}  // namespace
}  // namespace qv
