// The SQLite layer: statements compiled once and reused, the log copied
// back into the database by a thread of its own, and commits whose sync comes
// later.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "devserver/Sqlite.h"
#include "tests/devserver/TestAccounts.h"

namespace qv::devserver {
namespace {

TEST(Sqlite, ReusedStatementsStartCleanAndNestedUsesGetTheirOwn) {
    qv::testing::TempDir dir;
    Database db(dir.str() + "/t.db");
    db.exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)");
    for (int64_t k = 1; k <= 3; ++k)
        db.prepare("INSERT INTO t VALUES (?1, ?2)")
            .bind(1, k)
            .bind(2, "v" + std::to_string(k))
            .run();

    const char* all = "SELECT k FROM t ORDER BY k";
    {
        // Left after its first row: the next use starts from the top again.
        auto s = db.prepare(all);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.integer(0), 1);
    }
    {
        auto outer = db.prepare(all);
        std::vector<int64_t> pairs;
        while (outer.step()) {
            // The same text while the first is open: a statement of its own.
            auto inner = db.prepare(all);
            while (inner.step()) pairs.push_back(outer.integer(0) * 10 + inner.integer(0));
        }
        EXPECT_EQ(pairs, (std::vector<int64_t>{11, 12, 13, 21, 22, 23, 31, 32, 33}));
    }
    // A value bound on an earlier use is gone: an unbound parameter is NULL.
    const char* byKey = "SELECT v FROM t WHERE k = ?1";
    {
        auto s = db.prepare(byKey);
        ASSERT_TRUE(s.bind(1, int64_t{2}).step());
        EXPECT_EQ(s.text(0), "v2");
    }
    EXPECT_FALSE(db.prepare(byKey).step());
    EXPECT_THROW(db.prepare("SELECT nothing FROM nowhere"), StoreError);
    EXPECT_THROW(db.prepare("SELECT nothing FROM nowhere"), StoreError)
        << "a failed text is not cached";
}

TEST(Sqlite, TheLogIsCopiedBackWithoutTheWriterAndNothingCommittedIsLost) {
    qv::testing::TempDir dir;
    const std::string path = dir.str() + "/t.db";
    constexpr int kRows = 1500;  // of about a page each: past the copying threshold
    {
        Database db(path);
        db.exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)");
        for (int64_t k = 0; k < kRows; ++k) {
            db.begin();
            db.prepare("INSERT INTO t VALUES (?1, ?2)")
                .bind(1, k)
                .bind(2, std::string(3000, 'x'))
                .run();
            db.commit();
        }
        // The writer never copies below its own fallback: the pages reach the
        // database file through the other thread.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::filesystem::file_size(path) < 1000 * 4096 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(std::filesystem::file_size(path), 1000u * 4096);
    }
    Database again(path);
    auto count = again.prepare("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), kRows);
}

TEST(Sqlite, EachCommitWritesTheLogOnceAndAnUnsyncedOneLeavesItsSyncToSyncLog) {
    qv::testing::TempDir dir;
    const std::string path = dir.str() + "/t.db";
    {
        Database db(path);
        db.exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)");
        db.exec("CREATE INDEX t_by_v ON t(v)");
        const std::string page(3000, 'x');
        auto insert = [&](int64_t from, int64_t to) {
            for (int64_t k = from; k < to; ++k)
                db.prepare("INSERT INTO t VALUES (?1, ?2)")
                    .bind(1, k)
                    .bind(2, std::to_string(k) + page)
                    .run();
        };
        struct Step {
            const char* what;
            bool unsynced;
            bool rollBack;
            int64_t syncs;  // of the log, by the commit
        };
        const Step steps[] = {
            {"a synced commit of many pages", false, false, 1},
            {"an unsynced one", true, false, 0},
            {"an unsynced one rolled back", true, true, 0},
            {"a synced one after it: syncs again", false, false, 1},
        };
        int64_t k = 0;
        for (const auto& step : steps) {
            const auto before = db.logCounts();
            step.unsynced ? db.beginUnsynced() : db.begin();
            insert(k, k + 20);
            k += 20;
            if (step.rollBack) {
                db.rollback();
                k -= 20;
                EXPECT_EQ(db.logCounts().writes, before.writes) << step.what;
                continue;
            }
            db.commit();
            // About forty pages, which SQLite writes as two writes each:
            // here one per 64 KiB of them.
            const auto writes = db.logCounts().writes - before.writes;
            EXPECT_GE(writes, 1) << step.what;
            EXPECT_LE(writes, 4) << step.what;
            EXPECT_EQ(db.logCounts().syncs - before.syncs, step.syncs) << step.what;
        }
        // Inside an open transaction it is a savepoint: the outer commit syncs.
        const auto before = db.logCounts();
        db.begin();
        db.beginUnsynced();
        insert(k, k + 1);
        ++k;
        db.commit();
        db.commit();
        EXPECT_EQ(db.logCounts().syncs - before.syncs, 1);

        db.syncLog();
        db.syncLog();  // again, on the log it holds open
    }
    Database again(path);
    auto count = again.prepare("SELECT COUNT(*), MAX(k) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 61);
    EXPECT_EQ(count.integer(1), 60);
}

// Pages spilled from a small cache in mid-transaction are written to the log,
// read back, rewritten and rolled back; a copied-back log starts again from
// its head. Every row reads back as it was committed, before and after reopening.
TEST(Sqlite, GatheredLogWritesKeepEveryCommitThroughSpillsRollbacksAndRestarts) {
    qv::testing::TempDir dir;
    const std::string path = dir.str() + "/t.db";
    std::map<int64_t, std::string> expected;
    auto check = [&](Database& db, const char* when) {
        std::map<int64_t, std::string> got;
        for (auto s = db.prepare("SELECT k, v FROM t"); s.step();) got[s.integer(0)] = s.text(1);
        EXPECT_EQ(got.size(), expected.size()) << when;
        EXPECT_TRUE(got == expected) << when;
    };
    {
        Database db(path);
        db.exec("PRAGMA cache_size=8");
        db.exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)");
        db.exec("CREATE INDEX t_by_v ON t(v)");
        uint64_t seed = 7;
        auto next = [&seed] {
            return (seed = seed * 6364136223846793005u + 1442695040888963407u) >> 33;
        };
        for (int round = 0; round < 12; ++round) {
            std::map<int64_t, std::string> changed = expected;
            round % 2 ? db.beginUnsynced() : db.begin();
            for (int i = 0; i < 150; ++i) {
                const auto key = static_cast<int64_t>(next() % 400);
                const std::string value = std::to_string(next()) + std::string(next() % 2500, 'v');
                db.prepare("INSERT OR REPLACE INTO t VALUES (?1, ?2)")
                    .bind(1, key)
                    .bind(2, value)
                    .run();
                changed[key] = value;
            }
            db.begin();  // a savepoint over spilled pages, undone
            for (int64_t key = 0; key < 60; ++key)
                db.prepare("DELETE FROM t WHERE k = ?1").bind(1, key).run();
            db.rollback();
            if (round % 3 == 2) {
                db.rollback();
            } else {
                db.commit();
                expected = std::move(changed);
            }
            check(db, "after a round");
            if (round % 4 == 3) db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        db.syncLog();
    }
    Database again(path);
    check(again, "reopened");
    auto ok = again.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(ok.step());
    EXPECT_EQ(ok.text(0), "ok");
}

}  // namespace
}  // namespace qv::devserver
