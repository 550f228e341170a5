#include "devserver/Sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::devserver {

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        throw StoreError(std::string("prepare: ") + sqlite3_errmsg(db));
}

Statement::Statement(sqlite3* db, sqlite3_stmt* cached, bool* inUse)
    : db_(db), stmt_(cached), inUse_(inUse) {
    *inUse_ = true;
}

Statement::~Statement() {
    if (!inUse_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // Ends a query left open and drops the bound texts: the next use starts clean.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *inUse_ = false;
}

Statement& Statement::bind(int index, const std::string& text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        throw StoreError(std::string("bind: ") + sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        throw StoreError(std::string("bind: ") + sqlite3_errmsg(db_));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("step: ") + sqlite3_errmsg(db_));
}

void Statement::run() {
    while (step()) {
    }
}

std::string Statement::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n))
             : std::string();
}

int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

Database::Database(const std::string& path) {
    // Create the file owner-only before SQLite opens it; its journal files follow its mode.
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) throw StoreError("cannot create " + path);
    ::fchmod(fd, 0600);
    ::close(fd);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("open " + path + ": " + why);
    }
    // Writers from other connections (another server on the same file) wait
    // their turn instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    // Up to 64 MiB of pages in memory (the default is 2 MiB): under load the
    // indexes of random hashes are read back from the file far less.
    exec("PRAGMA cache_size=-65536");
    // A savepoint's undo pages in memory, not in a temporary file: each
    // request of a batch is a savepoint, and its undo pages die with it.
    exec("PRAGMA temp_store=MEMORY");
    // The log is copied back by a thread of its own (SqliteCheckpointer),
    // not inside the commit that passes the threshold.
    checkpointer_ = std::make_unique<SqliteCheckpointer>(path);
    sqlite3_wal_hook(db_, &Database::logGrew, this);
}

Database::~Database() {
    sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    sqlite3_close(db_);
}

int Database::logGrew(void* self, sqlite3* db, const char* name, int frames) {
    static_cast<Database*>(self)->checkpointer_->logGrew(frames);
    // Should that thread fall behind (or fail to open), the writer copies the
    // log itself once it is far past the threshold, so it stays bounded.
    if (frames >= 20 * SqliteCheckpointer::kFrames)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

Statement Database::prepare(const char* sql) {
    auto [it, added] = cache_.try_emplace(sql);
    Cached& c = it->second;
    if (added && sqlite3_prepare_v2(db_, sql, -1, &c.stmt, nullptr) != SQLITE_OK) {
        cache_.erase(it);
        throw StoreError(std::string("prepare: ") + sqlite3_errmsg(db_));
    }
    if (c.inUse) return Statement(db_, sql);
    return Statement(db_, c.stmt, &c.inUse);
}

void Database::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown";
        sqlite3_free(error);
        throw StoreError(std::string("exec: ") + why);
    }
}

int Database::changes() const {
    return sqlite3_changes(db_);
}

void Database::begin() {
    prepare(depth_ > 0 ? "SAVEPOINT nested" : "BEGIN IMMEDIATE").run();
    ++depth_;
}

void Database::commit() {
    prepare(depth_ > 1 ? "RELEASE nested" : "COMMIT").run();
    --depth_;
}

void Database::rollback() noexcept {
    try {
        exec(depth_ > 1 ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    } catch (...) {
    }
    --depth_;
}

}  // namespace qv::devserver
