/*
 * Keeps balances, ledger entries, replay marks, grant marks and push registrations in SQLite
 * tables. Each method prepares a statement, binds its values by number and runs it on the shared
 * db_, so calls made inside one transaction see each other's writes and commit or roll back
 * together. Nothing here ties a balance to its entries: a caller that changes units also adds the
 * entry, in the same transaction.
 */
#include "devserver/SqliteWalletStore.h"

namespace qv::devserver {

namespace {

// Runs on each open. IF NOT EXISTS leaves the tables of an existing file as they are, so a column
// changed here does not reach them. The two entry indexes serve the two sides of the OR in
// history().
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS balances (
    address TEXT NOT NULL,
    token TEXT NOT NULL,
    units INTEGER NOT NULL CHECK (units >= 0),
    PRIMARY KEY (address, token)
);
CREATE TABLE IF NOT EXISTS entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    token TEXT NOT NULL,
    type TEXT NOT NULL,
    from_address TEXT NOT NULL,
    to_address TEXT NOT NULL,
    units INTEGER NOT NULL,
    timestamp INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS entries_from ON entries(from_address, token, timestamp);
CREATE INDEX IF NOT EXISTS entries_to ON entries(to_address, token, timestamp);
CREATE TABLE IF NOT EXISTS seen_transfers (
    thash TEXT PRIMARY KEY,
    seen_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS granted (
    address TEXT PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS push_registrations (
    address TEXT NOT NULL,
    token TEXT NOT NULL,
    PRIMARY KEY (address, token)
);
)sql";

}  // namespace

SqliteWalletStore::SqliteWalletStore(const std::string& dbPath) : db_(dbPath) {
    db_.exec(kSchema);
}

int64_t SqliteWalletStore::balance(const std::string& address, const std::string& token) {
    auto s = db_.prepare("SELECT units FROM balances WHERE address = ?1 AND token = ?2");
    s.bind(1, address).bind(2, token);
    // An address without a row reads as 0, so accounts need no creation step.
    return s.step() ? s.integer(0) : 0;
}

// Reads the balance, adds delta and writes the total back, so the caller must hold a transaction
// or a write in between could be lost. With 50 stored and a delta of -20 the row becomes 30. When
// unitsAfter gives no value, nothing is written and the result is false.
bool SqliteWalletStore::addUnits(const std::string& address, const std::string& token,
                                 int64_t delta) {
    const auto after = unitsAfter(balance(address, token), delta);
    if (!after) return false;
    auto s = db_.prepare(
        "INSERT INTO balances (address, token, units) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (address, token) DO UPDATE SET units = excluded.units");
    s.bind(1, address).bind(2, token).bind(3, *after);
    s.run();
    return true;
}

void SqliteWalletStore::addEntry(const std::string& token, const LedgerEntry& e) {
    auto s = db_.prepare(
        "INSERT INTO entries (token, type, from_address, to_address, units, timestamp) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    s.bind(1, token).bind(2, e.type).bind(3, e.from).bind(4, e.to).bind(5, e.units);
    s.bind(6, e.timestamp);
    s.run();
}

bool SqliteWalletStore::markSeen(const std::string& thash, int64_t nowMs) {
    auto s = db_.prepare("INSERT OR IGNORE INTO seen_transfers (thash, seen_ms) VALUES (?1, ?2)");
    s.bind(1, thash).bind(2, nowMs);
    s.run();
    // An ignored duplicate changes no row, so 1 means this call was the first to store the hash.
    return db_.changes() == 1;
}

bool SqliteWalletStore::markGranted(const std::string& address) {
    auto s = db_.prepare("INSERT OR IGNORE INTO granted (address) VALUES (?1)");
    s.bind(1, address);
    s.run();
    return db_.changes() == 1;
}

std::vector<LedgerEntry> SqliteWalletStore::history(const std::string& address,
                                                    const std::string& token, int64_t bound,
                                                    int limit) {
    // The bound is inclusive, and id orders entries that share a timestamp. ?1 stands on both
    // sides of the OR, so one row appears in the sender's and the receiver's history.
    auto s = db_.prepare(
        "SELECT type, from_address, to_address, units, timestamp FROM entries "
        "WHERE token = ?2 AND timestamp <= ?3 AND (from_address = ?1 OR to_address = ?1) "
        "ORDER BY timestamp DESC, id DESC LIMIT ?4");
    s.bind(1, address).bind(2, token).bind(3, bound).bind(4, static_cast<int64_t>(limit));
    std::vector<LedgerEntry> out;
    while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2), s.integer(3), s.integer(4)});
    return out;
}

void SqliteWalletStore::registerPush(const std::string& address, const std::string& token) {
    auto s =
        db_.prepare("INSERT OR IGNORE INTO push_registrations (address, token) VALUES (?1, ?2)");
    s.bind(1, address).bind(2, token);
    s.run();
}

void SqliteWalletStore::clearPush(const std::string& address, const std::string& token) {
    auto s = db_.prepare("DELETE FROM push_registrations WHERE address = ?1 AND token = ?2");
    s.bind(1, address).bind(2, token);
    s.run();
}

std::vector<std::string> SqliteWalletStore::pushTokens(const std::string& address) {
    // A repeated registration is ignored on insert, so the token keeps its first place in this
    // order.
    auto s = db_.prepare("SELECT token FROM push_registrations WHERE address = ?1 ORDER BY rowid");
    s.bind(1, address);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

}  // namespace qv::devserver
