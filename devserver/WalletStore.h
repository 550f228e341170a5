#pragma once
// The wallet server's ledger, in its own SQLite file beside the message store:
// balances in exact integer units, the history entries, the transfer hashes
// already seen, the addresses that had their development grant, and the push
// registrations per (address, token).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devserver/Sqlite.h"

namespace qv::devserver {

// One point is 10^7 units: seven fraction digits, kept exactly.
inline constexpr int64_t kUnitsPerPoint = 10000000;

struct LedgerEntry {
    std::string type;  // "SendToken", "GetFreePrize"
    std::string from;  // empty for a grant
    std::string to;
    int64_t units = 0;
    int64_t timestamp = 0;  // microseconds
};

class WalletStore {
  public:
    explicit WalletStore(const std::string& dbPath);

    Database& db() { return db_; }

    // Inside a transaction of the caller.
    int64_t balance(const std::string& address, const std::string& token);
    // Adds (or with a negative delta takes) units; false when the result
    // would not fit in 64 bits or would go below zero (nothing changed then).
    bool addUnits(const std::string& address, const std::string& token, int64_t delta);
    void addEntry(const std::string& token, const LedgerEntry& entry);
    bool markSeen(const std::string& thash, int64_t nowMs);  // false when seen before
    bool markGranted(const std::string& address);            // false when granted before

    // Newest first, timestamp <= bound, at most `limit`.
    std::vector<LedgerEntry> history(const std::string& address, const std::string& token,
                                     int64_t bound, int limit);

    // Push registrations, for the push channel to reach a wallet's devices.
    void registerPush(const std::string& address, const std::string& token);
    void clearPush(const std::string& address, const std::string& token);
    std::vector<std::string> pushTokens(const std::string& address);

  private:
    Database db_;
};

}  // namespace qv::devserver
