#pragma once
// A thin RAII layer over SQLite: parameterised statements only.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "devserver/SqliteCheckpointer.h"
#include "devserver/SqliteLogVfs.h"
#include "devserver/StoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv::devserver {

class Statement {
  public:
    // Its own statement, finalized with it.
    Statement(sqlite3* db, const char* sql);
    // A statement of the database's cache: reset and handed back with it.
    Statement(sqlite3* db, sqlite3_stmt* cached, bool* inUse);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text);
    // Without a copy: the text must outlive this statement.
    Statement& bindUncopied(int index, const std::string& text);
    Statement& bind(int index, int64_t value);
    bool step();  // true while a row is there
    void run();   // steps to the end
    std::string text(int column) const;
    int64_t integer(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool* inUse_ = nullptr;  // of the cached statement; null when it is this one's own
};

class Database {
  public:
    // Opens (creating with owner-only permissions) the database file.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql);  // fixed SQL without parameters (schema, pragmas)
    // Compiled once per SQL text and reused. A text whose statement is still
    // in use (a query open while the same one runs again) gets its own.
    Statement prepare(const char* sql);
    int changes() const;

    // A transaction (see Transactional), a savepoint when one is open.
    void begin();
    void commit();
    void rollback() noexcept;
    // A transaction whose commit does not sync the log
    // (Transactional::Transaction::Unsynced); syncLog makes it durable, from
    // any thread.
    void beginUnsynced();
    void syncLog();
    // What reached the log file so far.
    const SqliteLogVfs::Counts& logCounts() const { return vfs_.counts(); }

  private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    static int logGrew(void* self, sqlite3* db, const char* name, int frames);

    SqliteLogVfs vfs_;  // before the connection that uses it, and gone after it
    sqlite3* db_ = nullptr;
    std::string path_;
    std::mutex logMutex_;  // over logFd_, for syncLog
    int logFd_ = -1;       // the write-ahead log, opened by the first syncLog
    std::unique_ptr<SqliteCheckpointer> checkpointer_;
    std::unordered_map<std::string, Cached> cache_;  // by SQL text; nodes stay put
    int depth_ = 0;                                  // open transactions, the outer one included
};

}  // namespace qv::devserver
