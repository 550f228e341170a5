#pragma once
// The five wallet requests, built without a socket: keys, clock and offset in,
// the HTTP request out. Signing follows the message envelopes' rule
// (identity/crypto/SignedText.h). Crypto failures throw the CryptoError types.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "identity/crypto/SignedText.h"
#include "platform/net/HttpClient.h"
#include "wallet/records/WalletRecords.h"

namespace qv {

inline constexpr const char* kWalletContentType = "application/x-www-form-urlencoded";
inline constexpr const char* kPointToken = "LT";  // shown as "Zanthe", unit " ZP"

namespace walletpath {
inline constexpr const char* GetBalance = "/getBalance";
inline constexpr const char* SendToken = "/sendToken";
inline constexpr const char* GetTransaction = "/getTransaction";
inline constexpr const char* RegisterFcm = "/register/fcm";
inline constexpr const char* ClearFcm = "/clear/fcm";
}  // namespace walletpath

// A wallet's signing key and its address.
struct WalletKeys {
    SignerKeys signer;
    std::string address;
};

// (device Unix ms + wallet offset) x 1000: the microsecond clock of a wallet request.
inline int64_t walletTimestamp(int64_t nowUnixMs, int64_t offsetMs) {
    return (nowUnixMs + offsetMs) * 1000;
}
// A send is signed one second ahead of that clock.
inline constexpr int64_t kSendTokenLeadMicros = 1000000;

WalletTransaction buildGetBalance(const WalletKeys& wallet, int64_t nowUnixMs, int64_t offsetMs);
WalletTokenTransaction buildSendToken(const WalletKeys& wallet, const std::string& toAddress,
                                      const std::string& tokenName, double amount,
                                      int64_t nowUnixMs, int64_t offsetMs);

// The body on the wire: the compact JSON text, percent-encoded by the wallet table.
std::string walletBody(const nlohmann::ordered_json& record);
// POST baseUrl + path with that body and the form content type, nothing else.
HttpRequest walletPost(std::string_view baseUrl, std::string_view path,
                       const nlohmann::ordered_json& record);

}  // namespace qv
