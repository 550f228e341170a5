#include "devserver/Postgres.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

namespace qv::devserver {

PgResult::~PgResult() {
    PQclear(r_);
}

int PgResult::rows() const {
    return PQntuples(r_);
}

int PgResult::affected() const {
    const char* n = PQcmdTuples(r_);
    return n && *n ? std::atoi(n) : 0;
}

std::string PgResult::text(int row, int column) const {
    return std::string(PQgetvalue(r_, row, column),
                       static_cast<size_t>(PQgetlength(r_, row, column)));
}

int64_t PgResult::integer(int row, int column) const {
    const char* p = PQgetvalue(r_, row, column);
    const char* end = p + PQgetlength(r_, row, column);
    int64_t v = 0;
    if (std::from_chars(p, end, v).ptr != end) throw StoreError("not an integer in a result");
    return v;
}

bool PgResult::isNull(int row, int column) const {
    return PQgetisnull(r_, row, column) != 0;
}

PgConnection::PgConnection(const std::string& url) {
    // A database that does not answer is given up on after 10 s unless the
    // URL says otherwise (its own settings come later and win).
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"10", url.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
    if (!conn_) throw StoreError("PostgreSQL: out of memory");
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string why = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("cannot connect to PostgreSQL: " + why);
    }
    // "already exists, skipping" and the like are not worth a line on stderr.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

void PgConnection::fail(const char* what) const {
    throw StoreError(std::string("PostgreSQL ") + what + ": " + PQerrorMessage(conn_));
}

// Between transactions a broken link is opened again: a database that
// restarted serves the next request. Inside one it stays broken, so the
// transaction fails whole.
void PgConnection::revive() {
    if (depth_ == 0 && PQstatus(conn_) == CONNECTION_BAD) PQreset(conn_);
}

PgResult PgConnection::exec(const char* sql, const std::vector<PgParam>& params) {
    revive();
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p.value.c_str());
    PGresult* raw = PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    PgResult r(raw);
    const auto status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail("statement");
    return r;
}

void PgConnection::script(const char* sql) {
    revive();
    PGresult* r = PQexec(conn_, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) fail("script");
}

void PgConnection::createSchema(const char* sql) {
    begin();
    try {
        exec("SELECT pg_advisory_xact_lock(7262521)");
        script(sql);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void PgConnection::begin() {
    script(depth_ > 0 ? "SAVEPOINT nested" : "BEGIN");
    ++depth_;
}

void PgConnection::commit() {
    script(depth_ > 1 ? "RELEASE nested" : "COMMIT");
    --depth_;
}

void PgConnection::rollback() noexcept {
    try {
        script(depth_ > 1 ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    } catch (...) {
    }
    --depth_;
}

// The channel is a name fixed in the code, never outside input.
void PgConnection::listen(const char* channel) {
    script((std::string("LISTEN ") + channel).c_str());
}

void PgConnection::reconnect() {
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) fail("reconnect");
}

int PgConnection::socket() const {
    return PQsocket(conn_);
}

int PgConnection::backendPid() const {
    return PQbackendPID(conn_);
}

std::vector<PgConnection::Notification> PgConnection::notifications() {
    if (!PQconsumeInput(conn_)) fail("notifications");
    std::vector<Notification> out;
    while (PGnotify* n = PQnotifies(conn_)) {
        out.push_back({n->be_pid, n->extra});
        PQfreemem(n);
    }
    return out;
}

}  // namespace qv::devserver
