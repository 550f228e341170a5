#pragma once
// The wallet server's ledger: balances in exact integer units, the history
// entries, the transfer hashes already seen, the addresses that had their
// development grant, and the push registrations per (address, token). Two
// implementations: SqliteWalletStore (its own file beside the message store)
// and PgWalletStore (one PostgreSQL database that several instances share).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devserver/StoreError.h"
#include "devserver/Transactional.h"

namespace qv::devserver {

// One point is 10^7 units: seven fraction digits, kept exactly.
inline constexpr int64_t kUnitsPerPoint = 10000000;

// A balance after adding (or with a negative delta taking) units; nothing
// when it would not fit in 64 bits or would go below zero.
inline std::optional<int64_t> unitsAfter(int64_t balance, int64_t delta) {
    int64_t after = 0;
    if (__builtin_add_overflow(balance, delta, &after) || after < 0) return std::nullopt;
    return after;
}

struct LedgerEntry {
    std::string type;  // "SendToken", "GetFreePrize"
    std::string from;  // empty for a grant
    std::string to;
    int64_t units = 0;
    int64_t timestamp = 0;  // microseconds
};

class WalletStore : public Transactional {
  public:
    // Inside a transaction of the caller. Before it reads or changes balances,
    // a transaction holds them (lockBalances): no other transaction, of this
    // instance or another, changes them until it ends.
    virtual void lockBalances(std::vector<std::string> addresses, const std::string& token) = 0;
    virtual int64_t balance(const std::string& address, const std::string& token) = 0;
    // Adds (or with a negative delta takes) units; false when the result
    // would not fit in 64 bits or would go below zero (nothing changed then).
    virtual bool addUnits(const std::string& address, const std::string& token, int64_t delta) = 0;
    virtual void addEntry(const std::string& token, const LedgerEntry& entry) = 0;
    virtual bool markSeen(const std::string& thash, int64_t nowMs) = 0;  // false when seen before
    virtual bool markGranted(const std::string& address) = 0;  // false when granted before

    // Newest first, timestamp <= bound, at most `limit`.
    virtual std::vector<LedgerEntry> history(const std::string& address, const std::string& token,
                                             int64_t bound, int limit) = 0;

    // Push registrations, for the push channel to reach a wallet's devices; oldest first.
    virtual void registerPush(const std::string& address, const std::string& token) = 0;
    virtual void clearPush(const std::string& address, const std::string& token) = 0;
    virtual std::vector<std::string> pushTokens(const std::string& address) = 0;
};

}  // namespace qv::devserver
