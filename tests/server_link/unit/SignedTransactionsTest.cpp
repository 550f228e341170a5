// The signed bodies, built without a socket: exact chunk texts, hashes that
// match the text, signatures that verify, the sealed text, and the offsets.
#include <gtest/gtest.h>
#include <sodium.h>

#include "server_link/Frame.h"
#include "server_link/Functions.h"
#include "server_link/Global.h"
#include "server_link/SignedTransactions.h"
#include "tests/server_link/unit/TestKeys.h"
#include "tests/support/DeepJson.h"

namespace qv {
namespace {

const testkeys::Account kMe = testkeys::account(1);
const testkeys::Account kFriend = testkeys::account(101);
// Ends in 123 ms on purpose of the checks: the expected timestamps would show it if the value were
// rounded to whole seconds.
constexpr int64_t kNow = 1767225600123;  // device Unix ms

SignerKeys myKeys() {
    return {kMe.seed, kMe.publicKey};
}

// 24 bytes is the nonce length of crypto_box. The fixed bytes A0 to B7 make the nonce text in the
// chunk predictable and let the test open the box again.
std::vector<uint8_t> fixedNonce() {
    std::vector<uint8_t> n(24);
    for (size_t i = 0; i < n.size(); ++i) n[i] = static_cast<uint8_t>(0xA0 + i);
    return n;
}

// Every envelope: thash is the SHA-256 text of exactly "transaction", and the
// signature verifies over the 64 thash characters with "public_key".
void expectSoundEnvelope(const QuorvelTransaction& t) {
    // The hash is recomputed from the text as it is sent, so serialising the chunk a second time
    // with another key order or spacing would be caught here.
    EXPECT_EQ(t.thash, testkeys::sha256Hex(t.transaction));
    EXPECT_EQ(t.thash.size(), 64u);
    EXPECT_EQ(t.public_key, kMe.publicKey);
    // Lengths are in hexadecimal characters: 64 stand for the 32 bytes of the hash and 128 for a
    // signature of 64 bytes.
    EXPECT_EQ(t.signature.size(), 128u);
    EXPECT_TRUE(testkeys::verifies(t.signature, t.thash, t.public_key));
}

TEST(SignedTransactions, ReadConfirmationIsTheExactCompactChunk) {
    // The timestamp is in microseconds: (1767225600123 + 2000) * 1000 = 1767225602123000. The
    // whole text is compared because the order of the keys is part of what gets hashed.
    auto t = buildReadConfirmation(kMe.address, kFriend.address, "ab12", kNow, 2000, myKeys());
    EXPECT_EQ(t.transaction, R"({"type":"ReadMsg","version":"0.0.9","from":")" + kMe.address +
                                 R"(","target_address":")" + kFriend.address +
                                 R"(","msg_hash":"ab12","timestamp":1767225602123000})");
    expectSoundEnvelope(t);
}

TEST(SignedTransactions, SpamReportAndWithdrawal) {
    for (const char* type : {"RegisterSpam", "UnregisterSpam"}) {
        // A negative offset moves the timestamp back by 10 s, to 1767225590123000. Report and
        // withdrawal differ only in the type text.
        auto t = buildSpamTransaction(type, kMe.address, kFriend.address, kNow, -10000, myKeys());
        EXPECT_EQ(t.transaction, std::string(R"({"type":")") + type +
                                     R"(","version":"0.0.9","from":")" + kMe.address +
                                     R"(","target_address":")" + kFriend.address +
                                     R"(","timestamp":1767225590123000})");
        expectSoundEnvelope(t);
    }
}

TEST(SignedTransactions, SendMessageSealsTheEncodedTextForTheFriend) {
    SendMessageInput in;
    in.text = "a b";
    in.myAddress = kMe.address;
    in.friendAddress = kFriend.address;
    in.friendBoxPublicKey = kFriend.boxPublicKey;
    in.myBoxPublicKey = kMe.boxPublicKey;
    in.nowUnixMs = kNow;
    in.offsetMs = 2000;
    in.nonce = fixedNonce();
    auto t = buildSendMessage(in, myKeys());
    expectSoundEnvelope(t);

    // Parsed only to learn the length of the sealed text. The exact comparison below then covers
    // everything before and after it.
    auto chunk = Json::parse(t.transaction).get<SendTransactionChunk>();
    const std::string prefix = R"({"type":"SendMsg","version":"0.0.9","from":")" + kMe.address +
                               R"(","to":")" + kFriend.address + R"(","transactional_data":")";
    EXPECT_EQ(t.transaction.substr(0, prefix.size()), prefix);
    EXPECT_EQ(t.transaction.substr(prefix.size() + chunk.transactional_data.size()),
              R"(","nonce":")" + Libsodium::ByteToHex(fixedNonce()) +
                  R"(","timestamp":1767225602123000,"box_public_key":")" + kMe.boxPublicKey +
                  R"("})");

    // The friend opens it with their own seed and the sender's box key.
    auto box = testkeys::bytes(chunk.transactional_data);
    // The encoded text has 3 bytes and the authentication tag adds 16, so the box has 19.
    ASSERT_EQ(box.size(), 3u + crypto_box_MACBYTES);
    std::vector<uint8_t> plain(box.size() - crypto_box_MACBYTES);
    auto friendSeed = testkeys::bytes(kFriend.seed);
    auto senderBox = testkeys::bytes(kMe.boxPublicKey);
    // Returns 0 only if the tag verifies, which proves the nonce and both keys at once. The seed
    // serves directly as the secret box key.
    ASSERT_EQ(crypto_box_open_easy(plain.data(), box.data(), box.size(), fixedNonce().data(),
                                   senderBox.data(), friendSeed.data()),
              0);
    // The space became a plus sign before sealing, so the receiver has to decode the text after
    // opening the box.
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "a+b");
}

TEST(SignedTransactions, CryptoFailuresAreTyped) {
    SendMessageInput in;
    in.text = "hi";
    // The nonce is valid throughout, so each failure below comes from a key: first the receiver's
    // is empty, then the signer's seed is empty, and last the seed is not hexadecimal.
    in.nonce = fixedNonce();
    in.friendBoxPublicKey = "";  // no friend selected
    EXPECT_THROW(buildSendMessage(in, myKeys()), CryptoError);
    in.friendBoxPublicKey = kFriend.boxPublicKey;
    EXPECT_THROW(buildSendMessage(in, SignerKeys{"", kMe.publicKey}), CryptoError);  // locked
    EXPECT_THROW(buildReadConfirmation("a", "b", "c", kNow, 0, SignerKeys{"zz", kMe.publicKey}),
                 CryptoError);
}

TEST(SignedTransactions, ResendKeepsTheSealedTextAndSignsANewTimestamp) {
    SendMessageInput in;
    in.text = "100%";
    in.myAddress = kMe.address;
    in.friendAddress = kFriend.address;
    in.friendBoxPublicKey = kFriend.boxPublicKey;
    in.myBoxPublicKey = kMe.boxPublicKey;
    in.nowUnixMs = kNow;
    in.offsetMs = 2000;
    in.nonce = fixedNonce();
    auto failed = buildSendMessage(in, myKeys());
    // Gets only the failed envelope and the signer's keys, neither the plain text nor the friend's
    // box key, so it can't seal anew and has to carry the sealed text and its nonce over together.
    auto again = resignSendTransaction(failed, kNow + 60000, 700, myKeys());
    expectSoundEnvelope(again);
    auto before = Json::parse(failed.transaction).get<SendTransactionChunk>();
    auto after = Json::parse(again.transaction).get<SendTransactionChunk>();
    EXPECT_EQ(after.transactional_data, before.transactional_data);
    EXPECT_EQ(after.nonce, before.nonce);
    EXPECT_EQ(after.to, before.to);
    EXPECT_EQ(after.box_public_key, before.box_public_key);
    // (1767225600123 + 60000 + 700) * 1000 = 1767225660823000; the resend uses its own time and
    // offset, not those of the failed message.
    EXPECT_EQ(after.timestamp, (kNow + 60000 + 700) * 1000);
    // The timestamp is part of the hashed text, so a resend has a new hash and can't be matched to
    // the failed message by it.
    EXPECT_NE(again.thash, failed.thash);

    QuorvelTransaction broken;
    broken.transaction = "not json";
    // An unreadable stored chunk surfaces as a JSON exception and not as CryptoError, so a caller
    // that resends has to expect both.
    EXPECT_THROW(resignSendTransaction(broken, kNow, 0, myKeys()), nlohmann::json::exception);
}

TEST(SignedTransactions, EnvelopeTravelsAsAFrameWithEscapedChunkText) {
    auto t = buildReadConfirmation("0x1ka", "0x1kb", "h", kNow, 0, myKeys());
    // The chunk travels as a string inside the JSON and not as a nested object. That is why its
    // quotes are escaped, and it keeps the hashed text independent of how the outer frame is
    // written.
    const std::string frame = buildFrame("confirmMessage", t);
    EXPECT_EQ(frame, R"({"type":"confirmMessage","data":{"transaction":"{\"type\":\"ReadMsg\",)"
                     R"(\"version\":\"0.0.9\",\"from\":\"0x1ka\",\"target_address\":\"0x1kb\",)"
                     R"(\"msg_hash\":\"h\",\"timestamp\":1767225600123000}","thash":")" +
                         t.thash + R"(","public_key":")" + kMe.publicKey + R"(","signature":")" +
                         t.signature + R"("}})");
    // What the server reads back is byte for byte what was hashed.
    auto back = Json::parse(frame)["data"].get<QuorvelTransaction>();
    EXPECT_EQ(testkeys::sha256Hex(back.transaction), t.thash);
}

TEST(TimestampOffsets, TransactionAndWalletOffsets) {
    struct Case {
        int64_t latency, transaction, wallet;
    };
    // Either offset is the latency plus 700, or 2000 while the latency is not fetched. The rows at
    // -10700 and -10701 sit on both sides of the floor: -10000 is reached exactly by the first,
    // and the second gives -10001 for the wallet only.
    const Case cases[] = {
        {Global::SERVER_CLIENT_LATENCY_NOT_FETCHED, 2000, 2000},
        {1500, 2200, 2200},
        {-20000, -10000, -19300},
        {-10700, -10000, -10000},
        {-10701, -10000, -10001},
        {0, 700, 700},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Functions::getTransactionTimestampOffset(c.latency), c.transaction) << c.latency;
        EXPECT_EQ(Functions::getWalletTransactionTimestampOffset(c.latency), c.wallet) << c.latency;
    }
    EXPECT_EQ(Functions::chunkTimestamp(kNow, 2000), 1767225602123000);
    // (1000 - 10000) * 1000 is negative, and the result is still a whole number of milliseconds.
    EXPECT_EQ(Functions::chunkTimestamp(1000, -10000) % 1000, 0);
}

TEST(UnregisterTarget, PastedFriendCodeGivesOnlyTheAddress) {
    const std::string address = kFriend.address;
    ASSERT_EQ(address.size(), 48u);
    // A text of exactly 48 characters is the address itself. A longer friend code has the box key
    // behind a plus sign, which must not end up in the signed target.
    EXPECT_EQ(unregisterSpamTarget(address), address);
    EXPECT_EQ(unregisterSpamTarget(address + "+" + kFriend.boxPublicKey), address);
    EXPECT_EQ(unregisterSpamTarget("short"), "short");
    EXPECT_EQ(unregisterSpamTarget("x+y+z"), "x");
    // 48 characters are taken whole even when they contain a "+".
    const std::string odd = std::string(20, 'a') + "+" + std::string(27, 'b');
    // 20 + 1 + 27 = 48, so the length decides before any plus sign is looked for.
    EXPECT_EQ(unregisterSpamTarget(odd), odd);
}

TEST(Frames, IncomingFramesAndTheTrueText) {
    auto f = parseFrame(R"({"type":"checkUpdate","data":true,"code":0})");
    ASSERT_TRUE(f);
    EXPECT_EQ(*f->type, "checkUpdate");
    EXPECT_TRUE(isTrueText(f->data));
    EXPECT_EQ(f->code, 0);
    // Refusal is an empty result, not an exception, and it covers valid JSON that is not an object
    // as well.
    EXPECT_FALSE(parseFrame("abc"));
    EXPECT_FALSE(parseFrame("[1,2]"));
    // Nested past the limit: refused like any malformed text, not a crash.
    EXPECT_FALSE(parseFrame(R"({"type":"x","data":)" + testing::deepArray(100000) + "}"));
    EXPECT_FALSE(parseFrame(R"({"type":"x","code":)" + testing::deepObject(100000) + "}"));
    EXPECT_TRUE(parseFrame(R"({"type":"x","data":)" + testing::deepArray(40) + "}"));
    // A missing type is not a refusal: the frame is returned with an empty type, and the caller
    // has to check it before using it.
    auto noType = parseFrame(R"({"data":1})");
    ASSERT_TRUE(noType);
    EXPECT_FALSE(noType->type);
    EXPECT_TRUE(parseFrame(R"({"type":"x"})")->data.is_null());
    // Just the boolean true and the text "True" with a capital count as true; numbers and other
    // spellings do not.
    EXPECT_TRUE(isTrueText(Json("True")));
    EXPECT_FALSE(isTrueText(Json("true")));
    EXPECT_FALSE(isTrueText(Json(false)));
    EXPECT_FALSE(isTrueText(Json(1)));
    EXPECT_EQ(buildFrame("subscribeNoti", true), R"({"type":"subscribeNoti","data":true})");
    // The two bytes of the UTF-8 character pass through unescaped, and only the quote gets a
    // backslash.
    EXPECT_EQ(buildFrame("x", Json("\xC3\xA9\"")), "{\"type\":\"x\",\"data\":\"\xC3\xA9\\\"\"}");
}

TEST(Frames, LeadingTypeIsReadWithoutTheRest) {
    // Only the first key is looked at, and the text may break off right after the type: the third
    // case has no closing brace and still gives a result, with its escape decoded to "xA". An
    // incomplete or non-string type gives none.
    struct Case {
        std::string text;
        std::optional<std::string> type;
    } cases[] = {
        {R"({"type":"fetchAllMessageCountList","data":{"a":1},"code":0})",
         "fetchAllMessageCountList"},
        {R"({"type":"x","data":)" + testing::deepArray(100000), "x"},  // the rest is not read
        {R"({"type":"x\u0041")", "xA"},
        {R"({"data":1,"type":"x"})", std::nullopt},  // not first: the frame is parsed whole
        {R"({"type":1})", std::nullopt},
        {R"(["type","x"])", std::nullopt},
        {R"({"type")", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(leadingFrameType(c.text), c.type) << c.text;
}

}  // namespace
}  // namespace qv
