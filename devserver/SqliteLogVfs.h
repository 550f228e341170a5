#pragma once
// A VFS over the system's default one, for one writing connection. Its
// write-ahead log keeps what a commit appends in memory and hands it to the
// file in one write when the commit syncs: SQLite writes each page of the
// log as two small writes, and under load those system calls were most of a
// note's commit. While deferSync is on, that sync only writes: the commits
// are the system's then, and Database::syncLog makes them durable.
//
// The connection must keep synchronous=FULL, so that every commit syncs and
// no commit is seen by another connection before its pages are written.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace qv::devserver {

class SqliteLogVfs {
  public:
    SqliteLogVfs();  // registered under a name of its own
    ~SqliteLogVfs();
    SqliteLogVfs(const SqliteLogVfs&) = delete;
    SqliteLogVfs& operator=(const SqliteLogVfs&) = delete;

    const char* name() const { return name_.c_str(); }
    // Set by the one thread that uses the connection.
    void deferSync(bool on) { defer_ = on; }
    bool syncDeferred() const { return defer_; }

    // What reached the log file: write calls, and syncs made.
    struct Counts {
        int64_t writes = 0;
        int64_t syncs = 0;
    };
    const Counts& counts() const { return counts_; }

    struct LogFile;  // the log as SQLite holds it

  private:
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags);

    sqlite3_vfs vfs_{};
    sqlite3_vfs* base_ = nullptr;
    std::string name_;
    bool defer_ = false;
    Counts counts_;
};

}  // namespace qv::devserver
