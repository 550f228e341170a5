/*
 * Turns each wallet operation into one or two parameterised statements on a single connection,
 * db_, whose tables the constructor creates. A change of balances is meant to run between begin
 * and commit: lockBalances first, then balance and addUnits, then addEntry for the history. The
 * row locks last only until the transaction ends, so without an open one they are gone after each
 * statement. Marks, entries and balances written in one transaction are kept or rolled back
 * together.
 */
#include "devserver/PgWalletStore.h"

#include <algorithm>

namespace qv::devserver {

namespace {

// Run at each start, so every statement must tolerate a table that is already there; IF NOT EXISTS
// also means that an edited column here does not reach an existing table. The primary keys are
// what the ON CONFLICT clauses below rely on. In push_registrations the id only records the order
// of registration.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS balances (
    address TEXT NOT NULL,
    token TEXT NOT NULL,
    units BIGINT NOT NULL CHECK (units >= 0),
    PRIMARY KEY (address, token)
);
CREATE TABLE IF NOT EXISTS entries (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    token TEXT NOT NULL,
    type TEXT NOT NULL,
    from_address TEXT NOT NULL,
    to_address TEXT NOT NULL,
    units BIGINT NOT NULL,
    timestamp BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS entries_from ON entries(from_address, token, timestamp);
CREATE INDEX IF NOT EXISTS entries_to ON entries(to_address, token, timestamp);
CREATE TABLE IF NOT EXISTS seen_transfers (
    thash TEXT PRIMARY KEY,
    seen_ms BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS granted (
    address TEXT PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS push_registrations (
    id BIGINT GENERATED ALWAYS AS IDENTITY,
    address TEXT NOT NULL,
    token TEXT NOT NULL,
    PRIMARY KEY (address, token)
);
)sql";

}  // namespace

PgWalletStore::PgWalletStore(const std::string& url) : db_(url) {
    db_.createSchema(kSchema);
}

// Takes the list by value because it sorts its own copy. Duplicates go as well: {"b", "a", "b"}
// locks a, then b.
void PgWalletStore::lockBalances(std::vector<std::string> addresses, const std::string& token) {
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    for (const auto& a : addresses) {
        // A row to lock even for an address that never held anything.
        db_.exec(
            "INSERT INTO balances (address, token, units) VALUES ($1, $2, 0) "
            "ON CONFLICT DO NOTHING",
            {a, token});
        // The insert leaves an existing row unlocked, so this select takes the lock; its result is
        // not needed. It waits while another transaction holds the row.
        db_.exec("SELECT units FROM balances WHERE address = $1 AND token = $2 FOR UPDATE",
                 {a, token});
    }
}

int64_t PgWalletStore::balance(const std::string& address, const std::string& token) {
    auto r =
        db_.exec("SELECT units FROM balances WHERE address = $1 AND token = $2", {address, token});
    // No row counts as zero, the same as a row that lockBalances just created.
    return r.rows() > 0 ? r.integer(0, 0) : 0;
}

bool PgWalletStore::addUnits(const std::string& address, const std::string& token, int64_t delta) {
    // The new total is computed here and stored as an absolute value: with 100 units and a delta
    // of -30, 70 is written. Two callers reading 100 at once would overwrite each other, so the
    // address must be locked through lockBalances beforehand. When unitsAfter gives no value,
    // nothing is written.
    const auto after = unitsAfter(balance(address, token), delta);
    if (!after) return false;
    db_.exec(
        "INSERT INTO balances (address, token, units) VALUES ($1, $2, $3) "
        "ON CONFLICT (address, token) DO UPDATE SET units = excluded.units",
        {address, token, *after});
    return true;
}

void PgWalletStore::addEntry(const std::string& token, const LedgerEntry& e) {
    db_.exec(
        "INSERT INTO entries (token, type, from_address, to_address, units, timestamp) "
        "VALUES ($1, $2, $3, $4, $5, $6)",
        {token, e.type, e.from, e.to, e.units, e.timestamp});
}

// One row affected means the hash is new, zero that it was there already. The primary key decides,
// so of two instances inserting the same hash only one gets true. A rollback removes the mark too.
bool PgWalletStore::markSeen(const std::string& thash, int64_t nowMs) {
    return db_.exec(
                  "INSERT INTO seen_transfers (thash, seen_ms) VALUES ($1, $2) "
                  "ON CONFLICT DO NOTHING",
                  {thash, nowMs})
               .affected() == 1;
}

bool PgWalletStore::markGranted(const std::string& address) {
    return db_.exec("INSERT INTO granted (address) VALUES ($1) ON CONFLICT DO NOTHING", {address})
               .affected() == 1;
}

std::vector<LedgerEntry> PgWalletStore::history(const std::string& address,
                                                const std::string& token, int64_t bound,
                                                int limit) {
    // The bound is inclusive, and id puts entries with equal timestamps in a stable order, newest
    // first. A transfer from an address to itself matches both sides of the OR but is still one
    // row.
    auto r = db_.exec(
        "SELECT type, from_address, to_address, units, timestamp FROM entries "
        "WHERE token = $2 AND timestamp <= $3 AND (from_address = $1 OR to_address = $1) "
        "ORDER BY timestamp DESC, id DESC LIMIT $4",
        {address, token, bound, int64_t{limit}});
    std::vector<LedgerEntry> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2), r.integer(i, 3), r.integer(i, 4)});
    return out;
}

// Registering a pair again keeps its old row and id, and so its place in pushTokens.
void PgWalletStore::registerPush(const std::string& address, const std::string& token) {
    db_.exec(
        "INSERT INTO push_registrations (address, token) VALUES ($1, $2) ON CONFLICT DO NOTHING",
        {address, token});
}

void PgWalletStore::clearPush(const std::string& address, const std::string& token) {
    db_.exec("DELETE FROM push_registrations WHERE address = $1 AND token = $2", {address, token});
}

std::vector<std::string> PgWalletStore::pushTokens(const std::string& address) {
    auto r =
        db_.exec("SELECT token FROM push_registrations WHERE address = $1 ORDER BY id", {address});
    std::vector<std::string> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back(r.text(i, 0));
    return out;
}

}  // namespace qv::devserver
