#pragma once
// Copies the pages of a database's write-ahead log back into the database
// file on a thread of its own, through its own connection, so that the
// writer's commits do not pay for it. The log keeps every committed page
// until then, so a crash at any point loses nothing committed.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qv::devserver {

class SqliteCheckpointer {
  public:
    explicit SqliteCheckpointer(std::string path) : path_(std::move(path)) {}
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

    // After a commit, with the frames now in the log: past a threshold the
    // thread (started the first time) copies them.
    void logGrew(int frames);

    static constexpr int kFrames = 1000;  // SQLite's own automatic threshold

  private:
    void run();

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qv::devserver
