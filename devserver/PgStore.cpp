/*
 * Keeps the server's state in PostgreSQL so that several instances can share it. Statements and
 * publishing go through db_, while listener_ only receives notifications. Where instances may
 * compete, a single statement decides and its count of affected rows tells the caller whether it
 * was the one; changes that need two statements run in a transaction. The constructor creates the
 * tables and registers this instance, whose row must stay alive through stillHere for its online
 * addresses to count with the others.
 */
#include "devserver/PgStore.h"

namespace qv::devserver {

namespace {

// publish and takePublished must use the same name, and so must all instances sharing the
// database.
constexpr const char* kChannel = "quorvel_deliveries";

// Runs at each start, so every statement tolerates what already exists. It does not alter an
// existing table: a new column added here would not reach a database made earlier. The identity
// columns give an insertion order for listing, apart from the primary keys, which enforce
// uniqueness. Deleting an instance row takes its online rows along through the cascade.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS messages (
    id BIGINT GENERATED ALWAYS AS IDENTITY,
    thash TEXT PRIMARY KEY,
    sender TEXT NOT NULL,
    recipient TEXT NOT NULL,
    envelope TEXT NOT NULL,
    nonce TEXT NOT NULL,
    box_public_key TEXT NOT NULL,
    transactional_data TEXT NOT NULL,
    timestamp BIGINT NOT NULL,
    received_ms BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS messages_by_recipient ON messages(recipient, sender);
CREATE INDEX IF NOT EXISTS messages_by_received ON messages(received_ms);
CREATE TABLE IF NOT EXISTS failed (
    id BIGINT GENERATED ALWAYS AS IDENTITY,
    sender TEXT NOT NULL,
    recipient TEXT NOT NULL,
    thash TEXT NOT NULL,
    envelope TEXT NOT NULL,
    PRIMARY KEY (sender, thash)
);
CREATE TABLE IF NOT EXISTS spam (
    id BIGINT GENERATED ALWAYS AS IDENTITY,
    reporter TEXT NOT NULL,
    target TEXT NOT NULL,
    PRIMARY KEY (reporter, target)
);
CREATE TABLE IF NOT EXISTS seen (
    thash TEXT PRIMARY KEY,
    seen_ms BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS seen_by_time ON seen(seen_ms);
CREATE TABLE IF NOT EXISTS devices (
    address TEXT PRIMARY KEY,
    subscribed BOOLEAN NOT NULL
);
CREATE TABLE IF NOT EXISTS welcomed (
    address TEXT PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS push_tokens (
    id BIGINT GENERATED ALWAYS AS IDENTITY,
    address TEXT NOT NULL,
    token TEXT NOT NULL,
    registered_ms BIGINT NOT NULL,
    PRIMARY KEY (address, token)
);
CREATE TABLE IF NOT EXISTS instances (
    id TEXT PRIMARY KEY,
    alive TIMESTAMPTZ NOT NULL
);
CREATE TABLE IF NOT EXISTS online (
    instance TEXT NOT NULL REFERENCES instances(id) ON DELETE CASCADE,
    address TEXT NOT NULL,
    PRIMARY KEY (address, instance)
);
CREATE TABLE IF NOT EXISTS push_channels (
    token TEXT PRIMARY KEY,
    pending BOOLEAN NOT NULL DEFAULT FALSE,
    showing BOOLEAN NOT NULL DEFAULT FALSE
);
)sql";

// readMessage reads by position, so a change of order or a new column here has to be made there
// too.
const char* kMessageColumns =
    "thash, sender, recipient, envelope, nonce, box_public_key, transactional_data, timestamp, "
    "received_ms";

// The row must come from a query that selects exactly kMessageColumns, in that order.
StoredMessage readMessage(const PgResult& r, int row) {
    StoredMessage m;
    m.data.thash = r.text(row, 0);
    m.sender = r.text(row, 1);
    m.recipient = r.text(row, 2);
    m.envelope = r.text(row, 3);
    m.data.nonce = r.text(row, 4);
    m.data.box_public_key = r.text(row, 5);
    m.data.transactional_data = r.text(row, 6);
    m.data.timestamp = r.integer(row, 7);
    m.receivedMs = r.integer(row, 8);
    return m;
}

std::vector<StoredMessage> readMessages(const PgResult& r) {
    std::vector<StoredMessage> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back(readMessage(r, i));
    return out;
}

// Reads the first column only, for queries that select a single one.
std::vector<std::string> column(const PgResult& r) {
    std::vector<std::string> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back(r.text(i, 0));
    return out;
}

// rest is fixed SQL text with $n placeholders; values are passed separately as parameters and
// never joined into it.
std::string selectMessages(const char* rest) {
    return std::string("SELECT ") + kMessageColumns + " FROM messages " + rest;
}

}  // namespace

PgStore::PgStore(const std::string& url) : db_(url), listener_(url) {
    // The tables must exist before the instance row is inserted below.
    db_.createSchema(kSchema);
    // Listening starts before this instance is registered, because PostgreSQL does not keep
    // notifications for a session that is not yet listening.
    listener_.listen(kChannel);
    // The database draws a new id for each start, so a restarted server is a new instance and does
    // not inherit the online rows of its former run.
    instance_ = db_.exec("SELECT gen_random_uuid()::text").text(0, 0);
    // setOnlineHere depends on this row, since online.instance refers to it.
    db_.exec("INSERT INTO instances (id, alive) VALUES ($1, now())", {instance_});
}

PgStore::~PgStore() {
    try {
        // The cascade removes this instance's online rows as well, so the others stop counting its
        // addresses at once. A destructor must not throw, hence the catch.
        db_.exec("DELETE FROM instances WHERE id = $1", {instance_});
    } catch (const StoreError&) {
        // its lease runs out
    }
}

// A thash already stored is left as it is and gives false, so a duplicate can neither replace a
// note nor be announced again.
bool PgStore::addMessage(const StoredMessage& m) {
    return db_.exec(
                  "INSERT INTO messages (thash, sender, recipient, envelope, nonce, "
                  "box_public_key, transactional_data, timestamp, received_ms) "
                  "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT DO NOTHING",
                  {m.data.thash, m.sender, m.recipient, m.envelope, m.data.nonce,
                   m.data.box_public_key, m.data.transactional_data, m.data.timestamp,
                   m.receivedMs})
               .affected() == 1;
}

std::vector<std::pair<std::string, MessageCount>> PgStore::countsFor(const std::string& recipient) {
    // Newest activity first, which decides what the caller drops when its reply is full. COLLATE
    // "C" compares bytes, so senders with equal timestamps come in the same order whatever the
    // database locale.
    auto r = db_.exec(
        "SELECT sender, COUNT(*), MAX(timestamp) FROM messages WHERE recipient = $1 "
        "GROUP BY sender ORDER BY MAX(timestamp) DESC, sender COLLATE \"C\"",
        {recipient});
    std::vector<std::pair<std::string, MessageCount>> out;
    for (int i = 0; i < r.rows(); ++i) {
        MessageCount c;
        // COUNT is a 64-bit value in PostgreSQL and is narrowed to the field's 32 bits.
        c.count = static_cast<int32_t>(r.integer(i, 1));
        c.last_timestamp = r.integer(i, 2);
        out.emplace_back(r.text(i, 0), c);
    }
    return out;
}

std::vector<MessageData> PgStore::messagesFrom(const std::string& recipient,
                                               const std::string& sender) {
    // Ordered by the timestamp the sender signed; id settles equal ones by insertion. The text
    // from selectMessages is a temporary that lives until the whole call has ended, so c_str stays
    // valid for it.
    auto r = db_.exec(
        selectMessages("WHERE recipient = $1 AND sender = $2 ORDER BY timestamp, id").c_str(),
        {recipient, sender});
    std::vector<MessageData> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back(readMessage(r, i).data);
    return out;
}

std::optional<MessageData> PgStore::messageByThash(const std::string& recipient,
                                                   const std::string& sender,
                                                   const std::string& thash) {
    // thash alone would identify the row, but recipient and sender must match too, so an account
    // gets just the notes addressed to it.
    auto r = db_.exec(selectMessages("WHERE recipient = $1 AND sender = $2 AND thash = $3").c_str(),
                      {recipient, sender, thash});
    if (r.rows() == 0) return std::nullopt;
    return readMessage(r, 0).data;
}

bool PgStore::deleteMessage(const std::string& recipient, const std::string& sender,
                            const std::string& thash) {
    // True for one caller only: when two confirm the same note, the second finds no row.
    return db_.exec("DELETE FROM messages WHERE recipient = $1 AND sender = $2 AND thash = $3",
                    {recipient, sender, thash})
               .affected() == 1;
}

std::vector<StoredMessage> PgStore::receivedBefore(int64_t ms) {
    // Strictly earlier: a note received exactly at the given time is not included yet. It goes by
    // the server's receiving time, in insertion order.
    return readMessages(
        db_.exec(selectMessages("WHERE received_ms < $1 ORDER BY id").c_str(), {ms}));
}

// Sender comes first here, while messagesFrom and deleteMessage take the recipient first; both are
// strings, so the compiler will not notice a swap.
std::vector<StoredMessage> PgStore::waiting(const std::string& sender,
                                            const std::string& recipient) {
    return readMessages(
        db_.exec(selectMessages("WHERE sender = $1 AND recipient = $2 ORDER BY id").c_str(),
                 {sender, recipient}));
}

// The delete decides: of two instances sweeping the same message, or a sweep
// and the recipient's read, one removes it and the others find it gone.
bool PgStore::moveToFailed(const StoredMessage& m) {
    // Delete and insert belong together: if the insert failed after a separate delete, the note
    // would be lost to both sides. The early return leaves without a commit, having deleted
    // nothing.
    Transaction t(*this);
    if (db_.exec("DELETE FROM messages WHERE thash = $1", {m.data.thash}).affected() != 1)
        return false;
    // Uses the same db_ connection, so its insert is part of the open transaction.
    addFailed(m.sender, {m.recipient, m.data.thash, m.envelope});
    t.commit();
    return true;
}

// A replaced entry is listed as the newest, as a new one would be.
void PgStore::addFailed(const std::string& sender, const FailedEntry& e) {
    // id = DEFAULT draws a new number from the sequence. An entry with id 5 that is added again
    // moves behind one with id 9, and failedOf, which sorts by id, lists it last.
    db_.exec(
        "INSERT INTO failed (sender, recipient, thash, envelope) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (sender, thash) DO UPDATE SET id = DEFAULT, recipient = excluded.recipient, "
        "envelope = excluded.envelope",
        {sender, e.recipient, e.thash, e.envelope});
}

std::vector<FailedEntry> PgStore::failedOf(const std::string& sender) {
    // Oldest first, so a reply cut for size keeps the entries that have waited longest.
    auto r = db_.exec("SELECT recipient, thash, envelope FROM failed WHERE sender = $1 ORDER BY id",
                      {sender});
    std::vector<FailedEntry> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2)});
    return out;
}

bool PgStore::deleteFailed(const std::string& sender, const std::string& recipient,
                           const std::string& thash) {
    return db_.exec("DELETE FROM failed WHERE sender = $1 AND recipient = $2 AND thash = $3",
                    {sender, recipient, thash})
               .affected() == 1;
}

bool PgStore::addSpam(const std::string& reporter, const std::string& target) {
    // A repeated report changes nothing and gives false; the first row keeps its id and so its
    // place in spamList.
    return db_.exec("INSERT INTO spam (reporter, target) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                    {reporter, target})
               .affected() == 1;
}

bool PgStore::removeSpam(const std::string& reporter, const std::string& target) {
    return db_.exec("DELETE FROM spam WHERE reporter = $1 AND target = $2", {reporter, target})
               .affected() == 1;
}

bool PgStore::isSpam(const std::string& reporter, const std::string& target) {
    // The direction matters: a report by one address against another says nothing about the
    // reverse.
    return db_.exec("SELECT 1 FROM spam WHERE reporter = $1 AND target = $2", {reporter, target})
               .rows() > 0;
}

std::vector<std::string> PgStore::spamList(const std::string& reporter) {
    return column(db_.exec("SELECT target FROM spam WHERE reporter = $1 ORDER BY id", {reporter}));
}

bool PgStore::markSeen(const std::string& thash, int64_t nowMs) {
    // Insert and test are one statement, so of two instances handed the same envelope only one
    // gets true. A select followed by an insert would let both pass.
    return db_.exec("INSERT INTO seen (thash, seen_ms) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                    {thash, nowMs})
               .affected() == 1;
}

void PgStore::forgetSeenBefore(int64_t ms) {
    // The caller must pick a cutoff old enough that no forgotten thash could still be accepted by
    // its timestamp.
    db_.exec("DELETE FROM seen WHERE seen_ms < $1", {ms});
}

void PgStore::addPushToken(const std::string& address, const std::string& token, int64_t nowMs) {
    Transaction t(*this);
    // Registering a known token again renews its time, which protects it from the trimming below.
    db_.exec(
        "INSERT INTO push_tokens (address, token, registered_ms) VALUES ($1, $2, $3) "
        "ON CONFLICT (address, token) DO UPDATE SET registered_ms = excluded.registered_ms",
        {address, token, nowMs});
    // Keeps the kMaxPushTokens most recently registered tokens of the address. If the limit were 2
    // and tokens had come at 100, 200 and 300, the one from 100 would go. The transaction keeps
    // other instances from seeing the surplus in between.
    db_.exec(
        "DELETE FROM push_tokens WHERE address = $1 AND token NOT IN (SELECT token FROM "
        "push_tokens WHERE address = $1 ORDER BY registered_ms DESC, id DESC LIMIT $2)",
        {address, int64_t{kMaxPushTokens}});
    t.commit();
}

bool PgStore::removePushToken(const std::string& address, const std::string& token) {
    return db_.exec("DELETE FROM push_tokens WHERE address = $1 AND token = $2", {address, token})
               .affected() == 1;
}

std::vector<std::string> PgStore::pushTokens(const std::string& address) {
    return column(db_.exec(
        "SELECT token FROM push_tokens WHERE address = $1 ORDER BY registered_ms, id", {address}));
}

void PgStore::addChannel(const std::string& token) {
    // A channel that already exists keeps its pending and showing flags.
    db_.exec("INSERT INTO push_channels (token) VALUES ($1) ON CONFLICT DO NOTHING", {token});
}

std::optional<Store::ChannelFlags> PgStore::channel(const std::string& token) {
    auto r = db_.exec("SELECT pending, showing FROM push_channels WHERE token = $1", {token});
    if (r.rows() == 0) return std::nullopt;
    // PostgreSQL writes booleans as "t" and "f" in text form. An unknown token gives an empty
    // optional, which is different from a channel with both flags off.
    return ChannelFlags{r.text(0, 0) == "t", r.text(0, 1) == "t"};
}

void PgStore::setChannel(const std::string& token, ChannelFlags flags) {
    // Updates only, so for a token without a row this does nothing; addChannel has to come first.
    db_.exec("UPDATE push_channels SET pending = $2, showing = $3 WHERE token = $1",
             {token, flags.pending ? "true" : "false", flags.showing ? "true" : "false"});
}

void PgStore::setSubscribed(const std::string& address, bool on) {
    // The row is created at the first choice and overwritten by later ones, so an address has at
    // most one setting.
    db_.exec(
        "INSERT INTO devices (address, subscribed) VALUES ($1, $2) "
        "ON CONFLICT (address) DO UPDATE SET subscribed = excluded.subscribed",
        {address, on ? "true" : "false"});
}

std::optional<bool> PgStore::subscribed(const std::string& address) {
    auto r = db_.exec("SELECT subscribed FROM devices WHERE address = $1", {address});
    // No row means that the address never chose, which callers must be able to tell from an
    // explicit no.
    if (r.rows() == 0) return std::nullopt;
    return r.text(0, 0) == "t";
}

bool PgStore::markWelcomed(const std::string& address) {
    // True the first time an address is marked, whichever instance asks; later calls give false,
    // also after a restart.
    return db_.exec("INSERT INTO welcomed (address) VALUES ($1) ON CONFLICT DO NOTHING", {address})
               .affected() == 1;
}

void PgStore::setOnlineHere(const std::string& address, bool online) {
    // The row belongs to the pair of address and instance, so going offline here leaves the
    // address online wherever else it is connected.
    if (online)
        db_.exec("INSERT INTO online (instance, address) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                 {instance_, address});
    else
        db_.exec("DELETE FROM online WHERE instance = $1 AND address = $2", {instance_, address});
}

// Instances gone for a day (killed, not stopped) are forgotten with their rows.
void PgStore::stillHere() {
    // The time is the database's own, as in the lease test of onlineElsewhere, so the clocks of
    // the instances need not agree.
    db_.exec("UPDATE instances SET alive = now() WHERE id = $1", {instance_});
    db_.exec("DELETE FROM instances WHERE alive < now() - interval '1 day'");
}

bool PgStore::onlineElsewhere(const std::string& address, int64_t leaseMs) {
    // An online row counts only while its instance has renewed its lease: with leaseMs 60000, one
    // last renewed 61 seconds ago is ignored although its rows are still there. This instance is
    // left out, as the caller knows its own connections.
    return db_.exec(
                  "SELECT 1 FROM online o JOIN instances i ON i.id = o.instance "
                  "WHERE o.address = $1 AND o.instance <> $2 "
                  "AND i.alive > now() - $3 * interval '1 millisecond' LIMIT 1",
                  {address, instance_, leaseMs})
               .rows() > 0;
}

void PgStore::publish(const std::string& payload) {
    // The function form is used because the NOTIFY statement takes no parameters. PostgreSQL
    // limits the payload, by default to less than 8000 bytes, so long contents cannot travel this
    // way.
    db_.exec("SELECT pg_notify($1, $2)", {kChannel, payload});
}

// Our own notifications come back too: their frames went out here already.
// A lost listener is opened again (and listens again) on the next call.
std::vector<std::string> PgStore::takePublished() {
    if (!listening_) {
        listener_.reconnect();
        listener_.listen(kChannel);
        // Set only after both steps succeeded; if one throws, the flag stays false and the next
        // call tries again.
        listening_ = true;
    }
    std::vector<PgConnection::Notification> got;
    try {
        got = listener_.notifications();
    } catch (const StoreError&) {
        // The error still goes to the caller, while the flag makes the next call reconnect. What
        // was published in between is not delivered later.
        listening_ = false;
        throw;
    }
    std::vector<std::string> out;
    // publish sends through db_, so our own notifications carry the backend pid of db_, not that
    // of the listening connection.
    for (auto& n : got)
        if (n.fromPid != db_.backendPid()) out.push_back(std::move(n.payload));
    return out;
}

}  // namespace qv::devserver
