/*
 * Declares the wallet ledger over a single Database: balances, entries, replay and grant marks,
 * and push tokens. Calls that change units belong between begin() and commit(), which a
 * WalletStore::Transaction drives; rollback() drops what was not committed.
 */
#pragma once
// The wallet ledger in one SQLite file: the embedded default. Its
// transactions take SQLite's write lock at once, which holds every balance.
#include "devserver/Sqlite.h"
#include "devserver/WalletStore.h"

namespace qv::devserver {

class SqliteWalletStore final : public WalletStore {
  public:
    explicit SqliteWalletStore(const std::string& dbPath);

    // Empty because begin() already holds the write lock for the whole file. The balances are
    // therefore held only while a transaction is open.
    void lockBalances(std::vector<std::string>, const std::string&) override {}
    int64_t balance(const std::string& address, const std::string& token) override;
    // False means the balance was left as it was.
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
    Database db_;
};

}  // namespace qv::devserver
