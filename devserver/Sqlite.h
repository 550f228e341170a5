#pragma once
// A thin RAII layer over SQLite: parameterised statements only.
#include <cstdint>
#include <string>

#include "devserver/StoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qv::devserver {

class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text);
    Statement& bind(int index, int64_t value);
    bool step();  // true while a row is there
    void run();   // steps to the end
    std::string text(int column) const;
    int64_t integer(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
  public:
    // Opens (creating with owner-only permissions) the database file.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql);  // fixed SQL without parameters (schema, pragmas)
    Statement prepare(const char* sql) { return Statement(db_, sql); }
    int changes() const;

    // A transaction (see Transactional), a savepoint when one is open.
    void begin();
    void commit();
    void rollback() noexcept;

  private:
    sqlite3* db_ = nullptr;
    int depth_ = 0;  // open transactions, the outer one included
};

}  // namespace qv::devserver
