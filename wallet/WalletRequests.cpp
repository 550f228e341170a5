/*
 * Builds the signed balance and send records and wraps a record in an HTTP POST. A builder fills
 * the inner request, serialises and signs it, and returns the envelope; walletPost then takes that
 * envelope as JSON and encodes it as the body. Nothing is sent here.
 */
#include "wallet/WalletRequests.h"

#include "platform/text/PercentCodec.h"
#include "wallet/Utility.h"

namespace qv {

WalletTransaction buildGetBalance(const WalletKeys& wallet, int64_t nowUnixMs, int64_t offsetMs) {
    getTokenBalance inner;
    inner.version = BLOCK_CHAIN_PROTOCOL_VERSION;
    inner.address = wallet.address;
    inner.timestamp = walletTimestamp(nowUnixMs, offsetMs);
    WalletTransaction out;
    // Serialised once: the string that is signed is the one that travels, since a second dump
    // after any change would no longer match the signature.
    out.request = nlohmann::ordered_json(inner).dump();
    TextSignature s = signText(out.request, wallet.signer);
    out.rhash = std::move(s.hash);
    out.public_key = std::move(s.publicKey);
    out.signature = std::move(s.signature);
    return out;
}

WalletTokenTransaction buildSendToken(const WalletKeys& wallet, const std::string& toAddress,
                                      const std::string& tokenName, double amount,
                                      int64_t nowUnixMs, int64_t offsetMs) {
    sendToken inner;
    inner.version = BLOCK_CHAIN_PROTOCOL_VERSION;
    inner.from = wallet.address;
    inner.to = toAddress;
    inner.token_name = tokenName;
    inner.amount = amountText(amount);
    // With now 1000 ms and offset 5 ms this is 1005000 + 1000000 = 2005000.
    inner.timestamp = walletTimestamp(nowUnixMs, offsetMs) + kSendTokenLeadMicros;
    WalletTokenTransaction out;
    out.transaction = nlohmann::ordered_json(inner).dump();
    TextSignature s = signText(out.transaction, wallet.signer);
    out.thash = std::move(s.hash);
    out.public_key = std::move(s.publicKey);
    out.signature = std::move(s.signature);
    return out;
}

std::string walletBody(const nlohmann::ordered_json& record) {
    // Encoding covers the whole envelope after signing, so the hash and signature apply to the
    // plain inner JSON, not to its percent-encoded form.
    return percentEncode(record.dump(), PercentTable::WalletBody);
}

HttpRequest walletPost(std::string_view baseUrl, std::string_view path,
                       const nlohmann::ordered_json& record) {
    HttpRequest request;
    request.method = "POST";
    request.url = std::string(baseUrl) + std::string(path);
    request.body = walletBody(record);
    request.contentType = kWalletContentType;
    return request;
}

}  // namespace qv
