#pragma once
// The wallet server's protocol: one POST (path, body) in, one reply out. No
// sockets, so every rule here is testable without a connection.
//
// Statuses ("status" of every reply that is not a balance or a history page):
//   "200" applied / done          "400" not a request of this server
//   "401" hash, signature or key does not hold
//   "409" transfer to the sending address itself
//   "422" amount not positive, more than seven fraction digits, or too large
//   "424" insufficient balance    "208" this transfer was seen before
//   "777" timestamp outside the accepted window      "500" store failure
// Every refusal changes nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "devserver/DevServerOptions.h"
#include "devserver/WalletStore.h"

namespace qv::devserver {

struct WalletReply {
    int httpStatus = 200;
    std::string body;  // JSON text
};

// "12.5" -> 125000000 units; nullopt unless digits with at most seven
// fraction digits, above zero and within 64 bits.
std::optional<int64_t> parsePointUnits(std::string_view text);
// 125000000 -> "12.5": exact, no exponent, no trailing zeros.
std::string pointUnitsText(int64_t units);

class WalletServer {
  public:
    using Logger = std::function<void(const std::string&)>;
    // Throws std::invalid_argument when options.walletGrantPoints is not an amount or "0".
    WalletServer(WalletStore& store, DevServerOptions options, Logger log = {});

    // path: the part after the wallet prefix ("/getBalance", ...); body as it
    // came, percent-encoded.
    WalletReply post(std::string_view path, std::string_view body);

    // Credits an address with points, recorded as a "GetFreePrize" entry.
    // False (and nothing changed) for a bad address or amount.
    bool grant(const std::string& address, const std::string& points);

    int64_t now() const;

  private:
    using json = nlohmann::ordered_json;
    struct Signed;
    WalletReply getBalance(const json& body);
    WalletReply sendToken(const json& body);
    WalletReply getTransaction(const json& body);
    WalletReply fcm(const json& body, bool registering);
    // The checks shared by both signed requests; a refusal is returned as the reply.
    std::optional<WalletReply> verify(const json& body, const char* textMember,
                                      const char* hashMember, const char* type,
                                      const char* addressMember, Signed& out);
    void grantOnFirstSight(const std::string& address);
    // The time of a grant's entry, in microseconds.
    int64_t grantMicros();
    WalletReply refuse(const char* status, int httpStatus, const std::string& why);

    WalletStore& store_;
    DevServerOptions options_;
    int64_t grantUnits_ = 0;
    int64_t lastGrantMicros_ = 0;
    Logger log_;
};

}  // namespace qv::devserver
