// The SQLite layer: statements compiled once and reused, the log copied
// back into the database by a thread of its own, and commits whose sync comes
// later.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

TEST(Sqlite, AnUnsyncedCommitLeavesTheOthersSyncedAndKeepsItsRows) {
    qv::testing::TempDir dir;
    const std::string path = dir.str() + "/t.db";
    auto synchronous = [](Database& db) {
        auto s = db.prepare("PRAGMA synchronous");
        return s.step() ? s.integer(0) : -1;
    };
    constexpr int64_t kFull = 2, kNormal = 1;
    {
        Database db(path);
        db.exec("CREATE TABLE t (k INTEGER PRIMARY KEY)");
        auto insert = [&db](int64_t k) {
            db.prepare("INSERT INTO t VALUES (?1)").bind(1, k).run();
        };
        EXPECT_EQ(synchronous(db), kFull);

        db.beginUnsynced();
        insert(1);
        EXPECT_EQ(synchronous(db), kNormal);
        db.commit();
        EXPECT_EQ(synchronous(db), kFull) << "the next commits sync again";

        db.beginUnsynced();
        insert(2);
        db.rollback();
        EXPECT_EQ(synchronous(db), kFull) << "after a rollback too";

        // Inside an open transaction it is a savepoint and changes nothing.
        db.begin();
        db.beginUnsynced();
        insert(3);
        EXPECT_EQ(synchronous(db), kFull);
        db.commit();
        db.commit();
        EXPECT_EQ(synchronous(db), kFull);

        db.syncLog();
        db.syncLog();  // again, on the log it holds open
    }
    Database again(path);
    std::vector<int64_t> keys;
    for (auto s = again.prepare("SELECT k FROM t ORDER BY k"); s.step();)
        keys.push_back(s.integer(0));
    EXPECT_EQ(keys, (std::vector<int64_t>{1, 3}));
}

}  // namespace
}  // namespace qv::devserver
