/*
 * Stores preferences as rows of one SQLite table, prefs, where kind tells strings (0) from
 * integers (1). The constructor opens the file, checks that it is intact and ours, and only then
 * sets the journal mode and creates the table. Single-key writes become one-operation batches, so
 * they share apply()'s transaction and rollback. Reads and writes of rows run through Stmt, and
 * SQLite errors from it and from exec() end in fail(), which picks the exception type.
 */
#include "platform/storage/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// A file that is not a database, or a damaged one, is told apart from a
// passing failure (a full disk, a lock): only the first is set aside.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    // This is the code of the latest failed call on the connection, so fail() has to run before
    // another SQLite call replaces it.
    const int code = sqlite3_errcode(db);
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        throw DamagedStoreError("preference store: " + what);
    throw StorageError("preference store: " + what);
}

// One prepared statement, finalized on scope exit.
class Stmt {
  public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        // When preparing fails SQLite leaves st_ null, so there is nothing to finalize although
        // the destructor will not run.
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            fail(db, sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(st_); }
    // Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need
    // not outlive this call.
    Stmt& text(int i, std::string_view v) {
        sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& integer(int i, int64_t v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // True means a row is ready to read, false that the statement has finished; other results
    // throw.
    bool step() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db_, sqlite3_errmsg(db_));
    }
    sqlite3_stmt* get() { return st_; }

  private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const std::string& path) {
    // Create the file owner-only before SQLite opens it.
    int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    // The open has no O_TRUNC, so an existing store keeps its content. The descriptor is closed
    // before SQLite opens the file because closing any descriptor of a file drops the process's
    // POSIX locks on it.
    if (fd >= 0) ::close(fd);
    ::chmod(path.c_str(), 0600);
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it carries the message and
        // still has to be closed. It is null only when memory ran out.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StorageError("cannot open preference store " + path + ": " + msg);
    }
    try {
        checkIntact();  // before anything is written to a file that may not be ours
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode, FULL syncs the log at each commit; with NORMAL a power loss could undo the
        // latest commits.
        exec("PRAGMA synchronous=FULL");
        exec(
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
            "text_value TEXT, int_value INTEGER)");
    } catch (...) {
        sqlite3_close(db_);  // no destructor runs for a constructor that throws
        db_ = nullptr;
        throw;
    }
    // The WAL and shared-memory files are made by SQLite; keep them owner-only too.
    ::chmod((path + "-wal").c_str(), 0600);
    ::chmod((path + "-shm").c_str(), 0600);
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    sqlite3_close(db_);
}

void SqlitePreferenceStore::exec(const char* sql) const {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is SQLite's own allocation: copy it, free it, then throw.
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        fail(db_, msg);
    }
}

void SqlitePreferenceStore::checkIntact() const {
    // An intact database gives the single row "ok"; otherwise the rows describe problems and the
    // first goes into the exception. A file that is no database at all fails inside Stmt, where
    // fail() throws the same type.
    Stmt check(db_, "PRAGMA quick_check");
    std::string first;
    if (check.step())
        if (auto* t = sqlite3_column_text(check.get(), 0)) first = reinterpret_cast<const char*>(t);
    if (first != "ok") throw DamagedStoreError("preference store: damaged (" + first + ")");
    // Someone else's database at this path is no store of ours either: a new
    // file has no tables, ours has the one table with our columns.
    Stmt tables(db_, "SELECT count(*), sum(name = 'prefs') FROM sqlite_master");
    tables.step();
    // The text primary key brings an automatic index with its own row in sqlite_master, so a store
    // of ours counts 2 entries, of which 1 is named prefs. That is why count is compared only with
    // 0. In an empty database the sum is NULL and reads as 0.
    const int64_t count = sqlite3_column_int64(tables.get(), 0);
    const int64_t ours = sqlite3_column_int64(tables.get(), 1);
    if (count == 0) return;
    sqlite3_stmt* probe = nullptr;
    // Preparing the query is enough to test the columns: SQLite resolves the names then, and no
    // row is read.
    const bool shaped = ours == 1 && sqlite3_prepare_v2(db_,
                                                        "SELECT key, kind, text_value, int_value "
                                                        "FROM prefs",
                                                        -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (!shaped) throw DamagedStoreError("preference store: the file holds another database");
}

void SqlitePreferenceStore::applyOp(const PrefBatch::Op& op) {
    // Each write fills the column of its kind and sets the other to NULL; OR REPLACE drops the old
    // row, so a key that changes type still has one row. Each temporary Stmt is finalized at its
    // semicolon, before the next operation or the COMMIT.
    switch (op.kind) {
        case PrefBatch::Op::SetString:
            Stmt(
                db_,
                "INSERT OR REPLACE INTO prefs(key, kind, text_value, int_value) VALUES(?,0,?,NULL)")
                .text(1, op.key)
                .text(2, op.text)
                .step();
            break;
        case PrefBatch::Op::SetInt:
            Stmt(
                db_,
                "INSERT OR REPLACE INTO prefs(key, kind, text_value, int_value) VALUES(?,1,NULL,?)")
                .text(1, op.key)
                .integer(2, op.number)
                .step();
            break;
        case PrefBatch::Op::Delete:
            Stmt(db_, "DELETE FROM prefs WHERE key = ?").text(1, op.key).step();
            break;
    }
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    apply(PrefBatch().setString(std::string(key), std::string(value)));
}

void SqlitePreferenceStore::SetInt(std::string_view key, int32_t value) {
    apply(PrefBatch().setInt(std::string(key), value));
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
    apply(PrefBatch().remove(std::string(key)));
}

void SqlitePreferenceStore::DeleteAll() {
    // A single statement outside BEGIN is its own transaction, so this too happens fully or not at
    // all.
    exec("DELETE FROM prefs");
}

std::string SqlitePreferenceStore::GetString(std::string_view key) const {
    // The kind filter makes a key stored as an integer read as missing here.
    Stmt st(db_, "SELECT text_value FROM prefs WHERE key = ? AND kind = 0");
    st.text(1, key);
    if (!st.step()) return {};
    auto* t = sqlite3_column_text(st.get(), 0);
    // Asked for after the text, so it is the length of that UTF-8 form; using it keeps zero bytes
    // inside a value.
    int n = sqlite3_column_bytes(st.get(), 0);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n))
             : std::string();
}

int32_t SqlitePreferenceStore::GetInt(std::string_view key) const {
    Stmt st(db_, "SELECT int_value FROM prefs WHERE key = ? AND kind = 1");
    st.text(1, key);
    if (!st.step()) return 0;
    return static_cast<int32_t>(sqlite3_column_int64(st.get(), 0));
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    Stmt st(db_, "SELECT 1 FROM prefs WHERE key = ?");
    st.text(1, key);
    return st.step();
}

void SqlitePreferenceStore::apply(const PrefBatch& batch) {
    if (batch.empty()) return;
    // IMMEDIATE takes the write lock at once, so a competing writer makes the batch fail here and
    // not midway.
    exec("BEGIN IMMEDIATE");
    try {
        for (const auto& op : batch.ops()) applyOp(op);
        exec("COMMIT");
    } catch (...) {
        // Calls SQLite directly and ignores the result: exec() could throw and replace the error
        // being passed on, for instance when SQLite has already rolled back by itself.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::map<std::string, PrefValue> SqlitePreferenceStore::all() const {
    std::map<std::string, PrefValue> out;
    Stmt st(db_, "SELECT key, kind, text_value, int_value FROM prefs ORDER BY key");
    while (st.step()) {
        // Reads a text column with its byte length; NULL becomes an empty string.
        auto column = [&](int i) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
            return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st.get(), i)))
                     : std::string();
        };
        std::string key = column(0);
        // Column 1 is kind, which decides whether the value comes from int_value or text_value.
        if (sqlite3_column_int(st.get(), 1) == 1) {
            out.emplace(key, PrefValue(static_cast<int32_t>(sqlite3_column_int64(st.get(), 3))));
        } else {
            out.emplace(key, PrefValue(column(2)));
        }
    }
    return out;
}

}  // namespace qv
