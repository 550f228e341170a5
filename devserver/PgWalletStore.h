#pragma once
// The wallet ledger in a PostgreSQL database that any number of instances
// share. A transaction holds the balances it touches by row locks, taken in
// address order so that two opposite transfers never wait for each other.
#include "devserver/Postgres.h"
#include "devserver/WalletStore.h"

namespace qv::devserver {

class PgWalletStore final : public WalletStore {
  public:
    explicit PgWalletStore(const std::string& url);

    void lockBalances(std::vector<std::string> addresses, const std::string& token) override;
    int64_t balance(const std::string& address, const std::string& token) override;
    bool addUnits(const std::string& address, const std::string& token, int64_t delta) override;
    void addEntry(const std::string& token, const LedgerEntry& entry) override;
    bool markSeen(const std::string& thash, int64_t nowMs) override;
    bool markGranted(const std::string& address) override;
    std::vector<LedgerEntry> history(const std::string& address, const std::string& token,
                                     int64_t bound, int limit) override;
    void registerPush(const std::string& address, const std::string& token) override;
    void clearPush(const std::string& address, const std::string& token) override;
    std::vector<std::string> pushTokens(const std::string& address) override;

  protected:
    void begin() override { db_.begin(); }
    void commit() override { db_.commit(); }
    void rollback() noexcept override { db_.rollback(); }

  private:
    PgConnection db_;
};

}  // namespace qv::devserver
