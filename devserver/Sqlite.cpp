#include "devserver/Sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

Statement& Statement::bindUncopied(int index, const std::string& text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC) != SQLITE_OK)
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

Database::Database(const std::string& path) : path_(path) {
    // Create the file owner-only before SQLite opens it; its journal files follow its mode.
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) throw StoreError("cannot create " + path);
    ::fchmod(fd, 0600);
    ::close(fd);
    // No locks of SQLite's own: a connection is used by one thread at a time
    // (the server's logic lock), and syncLog touches no SQLite state.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        vfs_.name()) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("open " + path + ": " + why);
    }
    // Writers from other connections (another server on the same file) wait
    // their turn instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    // Every commit syncs the log (SqliteLogVfs writes a commit's pages there),
    // or only writes it when deferred (beginUnsynced).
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
    if (logFd_ >= 0) ::close(logFd_);
}

int Database::logGrew(void* self, sqlite3* db, const char* name, int frames) {
    auto& me = *static_cast<Database*>(self);
    me.checkpointer_->logGrew(frames);
    // Should that thread fall behind (or fail to open), the writer copies the
    // log itself once it is far past the threshold, so it stays bounded; it
    // syncs the log before, even inside an unsynced commit.
    if (frames >= 20 * SqliteCheckpointer::kFrames) {
        const bool deferred = me.vfs_.syncDeferred();
        me.vfs_.deferSync(false);
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        me.vfs_.deferSync(deferred);
    }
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
    if (--depth_ == 0) vfs_.deferSync(false);
}

void Database::beginUnsynced() {
    if (depth_ > 0) return begin();
    // The log is written but not synced: a crash of the process loses
    // nothing (the pages are the system's), a power cut the commits since
    // the last syncLog, which nobody was told of.
    vfs_.deferSync(true);
    try {
        begin();
    } catch (...) {
        vfs_.deferSync(false);
        throw;
    }
}

void Database::syncLog() {
    std::lock_guard lock(logMutex_);
    const std::string log = path_ + "-wal";
    // The log file SQLite writes now: reopened should it have been replaced.
    struct stat now = {};
    struct stat held = {};
    if (::stat(log.c_str(), &now) != 0) {
        if (errno == ENOENT) return;  // nothing written since the log was removed
        throw StoreError("cannot find " + log);
    }
    if (logFd_ >= 0 &&
        (::fstat(logFd_, &held) != 0 || held.st_ino != now.st_ino || held.st_dev != now.st_dev)) {
        ::close(logFd_);
        logFd_ = -1;
    }
    if (logFd_ < 0) logFd_ = ::open(log.c_str(), O_RDWR | O_CLOEXEC);
    if (logFd_ < 0) throw StoreError("cannot open " + log);
    if (::fdatasync(logFd_) != 0) throw StoreError("cannot sync " + log);
}

void Database::rollback() noexcept {
    try {
        exec(depth_ > 1 ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    } catch (...) {
    }
    if (--depth_ == 0) vfs_.deferSync(false);
}

}  // namespace qv::devserver
