/*
 * Keeps waiting and failed notes, spam reports, seen hashes, subscriptions, welcomes and push
 * state in SQLite tables, through the one connection db_. The constructor brings the tables to
 * their current shape in one transaction; the methods then bind values into statements that
 * Database compiles and reuses by SQL text. A waiting note leaves its table through deleteMessage
 * or moveToFailed, while receivedBefore only reads what is due. Methods that report whether they
 * changed something ask changes() right after run(), before another write on the connection
 * replaces the count.
 */
#include "devserver/SqliteStore.h"

namespace qv::devserver {

namespace {

// A waiting message is found by its pair and its thash: a thash is the hash
// of a transaction that names both, so it is unique within its pair. One
// index over the three, so that each note costs one random index write, not
// two (files of earlier versions keyed the table by thash: reshaped on open).
const char* kMessagesTable = R"sql(
CREATE TABLE IF NOT EXISTS messages (
    thash TEXT NOT NULL,
    sender TEXT NOT NULL,
    recipient TEXT NOT NULL,
    envelope TEXT NOT NULL,
    nonce TEXT NOT NULL,
    box_public_key TEXT NOT NULL,
    transactional_data TEXT NOT NULL,
    timestamp INTEGER NOT NULL,
    received_ms INTEGER NOT NULL
);
)sql";

// Runs at each open, so each statement must be harmless when repeated. The moved tokens get
// registration time 0, which makes them the oldest of their address and the first that
// addPushToken trims; once devices.token is blank, the last two statements find no rows.
const char* kSchema = R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS messages_by_pair ON messages(recipient, sender, thash);
CREATE TABLE IF NOT EXISTS failed (
    sender TEXT NOT NULL,
    recipient TEXT NOT NULL,
    thash TEXT NOT NULL,
    envelope TEXT NOT NULL,
    PRIMARY KEY (sender, thash)
);
CREATE TABLE IF NOT EXISTS spam (
    reporter TEXT NOT NULL,
    target TEXT NOT NULL,
    PRIMARY KEY (reporter, target)
);
CREATE TABLE IF NOT EXISTS seen (
    thash TEXT PRIMARY KEY,
    seen_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS devices (
    address TEXT PRIMARY KEY,
    token TEXT NOT NULL DEFAULT '',
    subscribed INTEGER
);
CREATE TABLE IF NOT EXISTS welcomed (
    address TEXT PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS push_tokens (
    address TEXT NOT NULL,
    token TEXT NOT NULL,
    registered_ms INTEGER NOT NULL,
    PRIMARY KEY (address, token)
);
CREATE TABLE IF NOT EXISTS push_channels (
    token TEXT PRIMARY KEY,
    pending INTEGER NOT NULL DEFAULT 0,
    showing INTEGER NOT NULL DEFAULT 0
);
-- Databases of earlier versions kept one token per address in devices.
INSERT OR IGNORE INTO push_tokens (address, token, registered_ms)
    SELECT address, token, 0 FROM devices WHERE token != '';
UPDATE devices SET token = '' WHERE token != '';
)sql";

// Reads the row the statement stands on, so step() must have returned true. Columns are taken by
// position, in the order of kMessageColumns.
StoredMessage readMessage(const Statement& s) {
    StoredMessage m;
    m.data.thash = s.text(0);
    m.sender = s.text(1);
    m.recipient = s.text(2);
    m.envelope = s.text(3);
    m.data.nonce = s.text(4);
    m.data.box_public_key = s.text(5);
    m.data.transactional_data = s.text(6);
    m.data.timestamp = s.integer(7);
    m.receivedMs = s.integer(8);
    return m;
}

// Rows of `table` whose `column` is before ?1. Rows are stored as they come,
// so the due ones lead in rowid order: the sweeps read from the front up to
// the first row not yet due instead of the whole table, and pay no index on
// every note. A row stored after a clock step back waits behind the newer
// ones before it; none is ever taken early.
std::string dueRowsBefore(const std::string& table, const std::string& column) {
    // With times 10, 20, 50, 30 in rowids 1 to 4 and ?1 = 40, the first row not due is rowid 3, so
    // rows 1 and 2 match and row 4 waits. If every row is due, the bound is the largest rowid plus
    // one; in an empty table it is NULL and nothing matches.
    return "rowid < COALESCE((SELECT rowid FROM " + table + " WHERE " + column +
           " >= ?1 ORDER BY rowid LIMIT 1), (SELECT MAX(rowid) FROM " + table + ") + 1) AND " +
           column + " < ?1";
}

// A change of order here must be made in readMessage too. The constructor uses the list on both
// sides of its copy, so there the columns match by themselves.
const char* kMessageColumns =
    "thash, sender, recipient, envelope, nonce, box_public_key, transactional_data, timestamp, "
    "received_ms";

}  // namespace

SqliteStore::SqliteStore(const std::string& dbPath) : db_(dbPath) {
    // Covers the reshaping and the schema together: commit() is reached only after the last step,
    // so a failure midway does not commit a half-copied table.
    Transaction t(*this);
    // A TEXT primary key shows up as an index of origin 'pk'. The present table has none, and a
    // new file has no table at all, so both give false. The temporary statement is reset at the
    // end of this line; a query still open could block the DROP below.
    const bool keyedByThash =
        db_.prepare("SELECT 1 FROM pragma_index_list('messages') WHERE origin = 'pk'").step();
    if (keyedByThash) db_.exec("ALTER TABLE messages RENAME TO messages_keyed_by_thash");
    db_.exec(kMessagesTable);
    if (keyedByThash) {
        // Rows keep their rowids: the sweeps read them in that order.
        db_.exec((std::string("INSERT INTO messages (rowid, ") + kMessageColumns +
                  ") SELECT rowid, " + kMessageColumns + " FROM messages_keyed_by_thash")
                     .c_str());
        // Must come before kSchema: the renamed table keeps its indexes, and one still called
        // messages_by_pair would make CREATE INDEX IF NOT EXISTS skip the new table. Dropping the
        // table frees the name.
        db_.exec("DROP TABLE messages_keyed_by_thash");
    }
    db_.exec(kSchema);
    t.commit();
}

// Returns false, leaving the stored row as it was, when the same recipient, sender and thash
// already wait: the unique index messages_by_pair makes OR IGNORE skip the insert, and changes()
// is then 0.
bool SqliteStore::addMessage(const StoredMessage& m) {
    auto s = db_.prepare(
        "INSERT OR IGNORE INTO messages (thash, sender, recipient, envelope, nonce, "
        "box_public_key, transactional_data, timestamp, received_ms) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    // The note's texts stay in m while the statement runs: bound without a copy.
    s.bindUncopied(1, m.data.thash).bindUncopied(2, m.sender).bindUncopied(3, m.recipient);
    s.bindUncopied(4, m.envelope).bindUncopied(5, m.data.nonce);
    s.bindUncopied(6, m.data.box_public_key).bindUncopied(7, m.data.transactional_data);
    s.bind(8, m.data.timestamp).bind(9, m.receivedMs);
    s.run();
    return db_.changes() == 1;
}

std::vector<std::pair<std::string, MessageCount>> SqliteStore::countsFor(
    const std::string& recipient) {
    // One entry per sender, the most recent first, with the name deciding ties. Notes from A at 10
    // and 30 and from B at 20 give A with count 2 and last 30, then B with count 1 and last 20.
    auto s = db_.prepare(
        "SELECT sender, COUNT(*), MAX(timestamp) FROM messages WHERE recipient = ?1 "
        "GROUP BY sender ORDER BY MAX(timestamp) DESC, sender");
    s.bind(1, recipient);
    std::vector<std::pair<std::string, MessageCount>> out;
    while (s.step()) {
        MessageCount c;
        c.count = static_cast<int32_t>(s.integer(1));
        c.last_timestamp = s.integer(2);
        out.emplace_back(s.text(0), c);
    }
    return out;
}

std::vector<MessageData> SqliteStore::messagesFrom(const std::string& recipient,
                                                   const std::string& sender) {
    // Ordered by the note's own timestamp, not by receivedMs; rowid puts equal timestamps in the
    // order they were stored. The joined text is a temporary, which is fine because the statement
    // cache keys on its own copy.
    auto s = db_.prepare((std::string("SELECT ") + kMessageColumns +
                          " FROM messages WHERE recipient = ?1 AND sender = ?2 "
                          "ORDER BY timestamp, rowid")
                             .c_str());
    s.bind(1, recipient).bind(2, sender);
    std::vector<MessageData> out;
    while (s.step()) out.push_back(readMessage(s).data);
    return out;
}

std::optional<MessageData> SqliteStore::messageByThash(const std::string& recipient,
                                                       const std::string& sender,
                                                       const std::string& thash) {
    auto s = db_.prepare((std::string("SELECT ") + kMessageColumns +
                          " FROM messages WHERE recipient = ?1 AND sender = ?2 AND thash = ?3")
                             .c_str());
    s.bind(1, recipient).bind(2, sender).bind(3, thash);
    // One step is enough, since the unique index allows at most one row. The statement's
    // destructor ends the query.
    if (!s.step()) return std::nullopt;
    return readMessage(s).data;
}

bool SqliteStore::deleteMessage(const std::string& recipient, const std::string& sender,
                                const std::string& thash) {
    auto s =
        db_.prepare("DELETE FROM messages WHERE recipient = ?1 AND sender = ?2 AND thash = ?3");
    s.bind(1, recipient).bind(2, sender).bind(3, thash);
    s.run();
    return db_.changes() == 1;
}

// Leaves the rows in place: until they are deleted or moved to failed, the next call with the same
// or a later time returns them again.
std::vector<StoredMessage> SqliteStore::receivedBefore(int64_t ms) {
    auto s = db_.prepare((std::string("SELECT ") + kMessageColumns + " FROM messages WHERE " +
                          dueRowsBefore("messages", "received_ms") + " ORDER BY rowid")
                             .c_str());
    // ?1 stands twice in the condition but is a single numbered parameter, so one bind fills both.
    s.bind(1, ms);
    std::vector<StoredMessage> out;
    while (s.step()) out.push_back(readMessage(s));
    return out;
}

// Takes the sender first, unlike messagesFrom and messageByThash; both arguments are strings, so
// the compiler will not catch a swap. The order is that of storing, whatever the timestamps say.
std::vector<StoredMessage> SqliteStore::waiting(const std::string& sender,
                                                const std::string& recipient) {
    auto s = db_.prepare((std::string("SELECT ") + kMessageColumns +
                          " FROM messages WHERE sender = ?1 AND recipient = ?2 ORDER BY rowid")
                             .c_str());
    s.bind(1, sender).bind(2, recipient);
    std::vector<StoredMessage> out;
    while (s.step()) out.push_back(readMessage(s));
    return out;
}

bool SqliteStore::moveToFailed(const StoredMessage& m) {
    // Keeps the delete and the insert together, so the note is not committed as both waiting and
    // failed, or as neither.
    Transaction t(*this);
    auto del =
        db_.prepare("DELETE FROM messages WHERE recipient = ?1 AND sender = ?2 AND thash = ?3");
    del.bind(1, m.recipient).bind(2, m.sender).bind(3, m.data.thash);
    del.run();
    // The delete decides who moves the note: if it is no longer waiting, nothing is added to
    // failed, so a second call for the same note returns false.
    if (db_.changes() != 1) return false;
    // The failed entry is built from the caller's m, not from the deleted row, so m must carry the
    // full envelope.
    addFailed(m.sender, {m.recipient, m.data.thash, m.envelope});
    t.commit();
    return true;
}

void SqliteStore::addFailed(const std::string& sender, const FailedEntry& e) {
    // The key is sender and thash. A repeat replaces the old entry, recipient included, and takes
    // a new rowid, which moves it to the end of failedOf.
    auto s = db_.prepare(
        "INSERT OR REPLACE INTO failed (sender, recipient, thash, envelope) VALUES (?1, ?2, ?3, "
        "?4)");
    s.bind(1, sender).bind(2, e.recipient).bind(3, e.thash).bind(4, e.envelope);
    s.run();
}

std::vector<FailedEntry> SqliteStore::failedOf(const std::string& sender) {
    auto s = db_.prepare(
        "SELECT recipient, thash, envelope FROM failed WHERE sender = ?1 ORDER BY rowid");
    s.bind(1, sender);
    std::vector<FailedEntry> out;
    while (s.step()) out.push_back({s.text(0), s.text(1), s.text(2)});
    return out;
}

bool SqliteStore::deleteFailed(const std::string& sender, const std::string& recipient,
                               const std::string& thash) {
    // Sender and thash already identify the row; the recipient must match as well, or nothing is
    // deleted and the result is false.
    auto s = db_.prepare("DELETE FROM failed WHERE sender = ?1 AND recipient = ?2 AND thash = ?3");
    s.bind(1, sender).bind(2, recipient).bind(3, thash);
    s.run();
    return db_.changes() == 1;
}

// The pair has a direction: reporter against target says nothing about target against reporter.
// True only when the pair is new.
bool SqliteStore::addSpam(const std::string& reporter, const std::string& target) {
    auto s = db_.prepare("INSERT OR IGNORE INTO spam (reporter, target) VALUES (?1, ?2)");
    s.bind(1, reporter).bind(2, target);
    s.run();
    return db_.changes() == 1;
}

bool SqliteStore::removeSpam(const std::string& reporter, const std::string& target) {
    auto s = db_.prepare("DELETE FROM spam WHERE reporter = ?1 AND target = ?2");
    s.bind(1, reporter).bind(2, target);
    s.run();
    return db_.changes() == 1;
}

bool SqliteStore::isSpam(const std::string& reporter, const std::string& target) {
    auto s = db_.prepare("SELECT 1 FROM spam WHERE reporter = ?1 AND target = ?2");
    // Binding without a copy holds because both arguments outlive s, which is gone when this
    // method returns.
    s.bindUncopied(1, reporter).bindUncopied(2, target);  // asked for every note
    return s.step();
}

std::vector<std::string> SqliteStore::spamList(const std::string& reporter) {
    auto s = db_.prepare("SELECT target FROM spam WHERE reporter = ?1 ORDER BY rowid");
    s.bind(1, reporter);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// Tests and records in one statement: true the first time, false for a repeat, which also keeps
// the first seen_ms. Repeats therefore do not prolong how long a thash is remembered.
bool SqliteStore::markSeen(const std::string& thash, int64_t nowMs) {
    auto s = db_.prepare("INSERT OR IGNORE INTO seen (thash, seen_ms) VALUES (?1, ?2)");
    s.bindUncopied(1, thash).bind(2, nowMs);
    s.run();
    return db_.changes() == 1;
}

// A thash removed here counts as new to markSeen again, so ms limits how far back repeats are
// recognised.
void SqliteStore::forgetSeenBefore(int64_t ms) {
    auto s = db_.prepare(("DELETE FROM seen WHERE " + dueRowsBefore("seen", "seen_ms")).c_str());
    s.bind(1, ms);
    s.run();
}

void SqliteStore::addPushToken(const std::string& address, const std::string& token,
                               int64_t nowMs) {
    Transaction t(*this);
    {
        // Registering a known token again only renews its time, which protects it from the trim
        // below and adds no second row.
        auto s = db_.prepare(
            "INSERT INTO push_tokens (address, token, registered_ms) VALUES (?1, ?2, ?3) "
            "ON CONFLICT(address, token) DO UPDATE SET registered_ms = excluded.registered_ms");
        s.bind(1, address).bind(2, token).bind(3, nowMs);
        s.run();
    }
    {
        // Keeps the kMaxPushTokens latest registrations of this address, the higher rowid winning
        // a tie. If the limit were 2, times 0, 5 and 9 would leave 5 and 9.
        auto s = db_.prepare(
            "DELETE FROM push_tokens WHERE address = ?1 AND token NOT IN (SELECT token FROM "
            "push_tokens WHERE address = ?1 ORDER BY registered_ms DESC, rowid DESC LIMIT ?2)");
        s.bind(1, address).bind(2, int64_t{kMaxPushTokens});
        s.run();
    }
    t.commit();
}

// Removes only the link between address and token; the token's row in push_channels stays, as do
// its links to other addresses.
bool SqliteStore::removePushToken(const std::string& address, const std::string& token) {
    auto s = db_.prepare("DELETE FROM push_tokens WHERE address = ?1 AND token = ?2");
    s.bind(1, address).bind(2, token);
    s.run();
    return db_.changes() == 1;
}

// Oldest registration first, the reverse of the order used for trimming.
std::vector<std::string> SqliteStore::pushTokens(const std::string& address) {
    auto s = db_.prepare(
        "SELECT token FROM push_tokens WHERE address = ?1 ORDER BY registered_ms, rowid");
    s.bind(1, address);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// A new channel starts with both flags at 0; for a known token the insert is skipped and its flags
// stay as they are.
void SqliteStore::addChannel(const std::string& token) {
    auto s = db_.prepare("INSERT OR IGNORE INTO push_channels (token) VALUES (?1)");
    s.bind(1, token);
    s.run();
}

// Nothing means the token has no channel, which differs from a channel with both flags off.
std::optional<Store::ChannelFlags> SqliteStore::channel(const std::string& token) {
    auto s = db_.prepare("SELECT pending, showing FROM push_channels WHERE token = ?1");
    s.bind(1, token);
    if (!s.step()) return std::nullopt;
    return ChannelFlags{s.integer(0) != 0, s.integer(1) != 0};
}

// Writes both flags, so a caller changing one must pass the other's current value. A token without
// a channel is not added: the update matches no row and reports no error.
void SqliteStore::setChannel(const std::string& token, ChannelFlags flags) {
    auto s = db_.prepare("UPDATE push_channels SET pending = ?2, showing = ?3 WHERE token = ?1");
    s.bind(1, token).bind(2, int64_t{flags.pending}).bind(3, int64_t{flags.showing});
    s.run();
}

void SqliteStore::setSubscribed(const std::string& address, bool on) {
    // An upsert rather than a replace, so the other columns of an existing row are left alone.
    auto s = db_.prepare(
        "INSERT INTO devices (address, subscribed) VALUES (?1, ?2) "
        "ON CONFLICT(address) DO UPDATE SET subscribed = excluded.subscribed");
    s.bind(1, address).bind(2, int64_t{on ? 1 : 0});
    s.run();
}

std::optional<bool> SqliteStore::subscribed(const std::string& address) {
    // NULL means no choice was recorded for the address. It is filtered out because integer()
    // would read it as 0 and report an explicit "off"; this way it gives nothing, like a missing
    // row.
    auto s =
        db_.prepare("SELECT subscribed FROM devices WHERE address = ?1 AND subscribed IS NOT NULL");
    s.bind(1, address);
    if (!s.step()) return std::nullopt;
    return s.integer(0) != 0;
}

// True only for the call that adds the address, so a caller can welcome on true and skip on false
// without a separate lookup.
bool SqliteStore::markWelcomed(const std::string& address) {
    auto s = db_.prepare("INSERT OR IGNORE INTO welcomed (address) VALUES (?1)");
    s.bind(1, address);
    s.run();
    return db_.changes() == 1;
}

}  // namespace qv::devserver
