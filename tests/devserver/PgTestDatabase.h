#pragma once
// A database of its own on the test PostgreSQL cluster, for one test: made
// fresh, dropped afterwards. The cluster comes from QV_TEST_POSTGRES_URL
// (scripts/test.sh starts one), else from the folder the ctest fixture wrote
// (QV_TEST_POSTGRES_STATE: its url, or the reason it could not start). Without
// a cluster a test skips, saying why:
//
//   PgTestDatabase db;
//   QV_NEED_POSTGRES(db);
//   PgStore store(db.url());
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include "devserver/Postgres.h"
#include "platform/text/PercentCodec.h"

namespace qv::testing {

class PgTestDatabase {
  public:
    PgTestDatabase() {
        const std::string cluster = clusterUrl();
        if (cluster.empty()) return;
        static std::atomic<int> made{0};
        name_ = "qv_test_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
        try {
            devserver::PgConnection admin(cluster);
            // The name is made of our own digits: nothing from outside.
            admin.script(("CREATE DATABASE " + name_).c_str());
            url_ = withDatabase(cluster, name_);
            admin_ = cluster;
        } catch (const std::exception& e) {
            why_ = std::string("the test cluster refused a database: ") + e.what();
        }
    }
    ~PgTestDatabase() {
        if (admin_.empty()) return;
        try {
            devserver::PgConnection admin(admin_);
            admin.script(("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").c_str());
        } catch (const std::exception&) {
            // the cluster goes away with the run anyway
        }
    }
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    bool available() const { return !url_.empty(); }
    const std::string& url() const { return url_; }
    const std::string& why() const { return why_; }

  private:
    std::string clusterUrl() {
        if (const char* url = std::getenv("QV_TEST_POSTGRES_URL"); url && *url) return url;
        const char* state = std::getenv("QV_TEST_POSTGRES_STATE");
        if (!state || !*state) {
            why_ =
                "no QV_TEST_POSTGRES_URL and no test cluster (run through ctest or "
                "scripts/test.sh, or set QV_TEST_POSTGRES_URL)";
            return {};
        }
        std::string url;
        if (std::ifstream(std::string(state) + "/url") >> url) return url;
        std::string reason;
        std::getline(std::ifstream(std::string(state) + "/reason"), reason);
        why_ = "the test cluster did not start: " +
               (reason.empty() ? std::string("see scripts/pg-test-cluster.sh") : reason);
        return {};
    }
    // The cluster's URL with another database.
    static std::string withDatabase(const std::string& url, const std::string& database) {
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
        if (!options) {
            std::string why = error ? error : "out of memory";
            PQfreemem(error);
            throw std::runtime_error("not a connection URL: " + why);
        }
        std::string out = "postgresql:///" + database, sep = "?";
        for (auto* o = options; o->keyword; ++o) {
            if (!o->val || std::string(o->keyword) == "dbname") continue;
            out += sep + o->keyword + "=" + percentEncode(o->val, PercentTable::QueryValue);
            sep = "&";
        }
        PQconninfoFree(options);
        return out;
    }

    std::string url_, admin_, name_, why_;
};

}  // namespace qv::testing

#define QV_NEED_POSTGRES(db)                                                              \
    do {                                                                                  \
        if (!(db).available()) GTEST_SKIP() << "PostgreSQL test SKIPPED: " << (db).why(); \
    } while (0)
