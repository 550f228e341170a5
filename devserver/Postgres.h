#pragma once
// A thin RAII layer over libpq: parameterised statements only, values as text.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devserver/StoreError.h"

struct pg_conn;
struct pg_result;

namespace qv::devserver {

// A statement parameter: text, or an integer sent as its decimal text.
struct PgParam {
    PgParam(std::string text) : value(std::move(text)) {}
    PgParam(const char* text) : value(text) {}
    PgParam(int64_t number) : value(std::to_string(number)) {}
    std::string value;
};

class PgResult {
  public:
    explicit PgResult(pg_result* r) : r_(r) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : r_(std::exchange(other.r_, nullptr)) {}
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PgResult& operator=(PgResult&&) = delete;

    int rows() const;
    int affected() const;  // rows an INSERT, UPDATE or DELETE changed
    std::string text(int row, int column) const;
    int64_t integer(int row, int column) const;
    bool isNull(int row, int column) const;

  private:
    pg_result* r_;
};

class PgConnection {
  public:
    // url: "postgresql://…"; throws StoreError when it cannot connect. The
    // URL (which may hold a password) is never part of an error.
    explicit PgConnection(const std::string& url);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult exec(const char* sql, const std::vector<PgParam>& params = {});
    // Fixed SQL without parameters, several statements allowed.
    void script(const char* sql);
    // The tables of a store: instances that start together create them one
    // after the other.
    void createSchema(const char* sql);

    // A transaction, a savepoint when one is open (see Transactional).
    void begin();
    void commit();
    void rollback() noexcept;

    // LISTEN: what other connections NOTIFY on `channel` arrives on socket().
    void listen(const char* channel);
    int socket() const;  // -1 while the link is down
    // A new link in place of this one; throws StoreError while it cannot.
    void reconnect();
    int backendPid() const;
    struct Notification {
        int fromPid = 0;
        std::string payload;
    };
    // What arrived, without waiting; throws StoreError when the connection is lost.
    std::vector<Notification> notifications();

  private:
    [[noreturn]] void fail(const char* what) const;
    void revive();
    pg_conn* conn_ = nullptr;
    int depth_ = 0;
};

}  // namespace qv::devserver
