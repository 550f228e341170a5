// Desktop notifications over the session bus: against a private bus with a
// stand-in notification daemon, and with no bus at all.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "desktop/DbusNotifications.h"
#include "tests/support/TempDir.h"

// Runs DbusNotifications against a dbus-daemon child process and a thread that answers as the
// notification service, then checks the calls that thread recorded. The bus must be up before the
// service connects, and the service must own its name before the notifier sends; destruction in
// reverse order ends the service before its bus. The test thread and the service thread share two
// vectors under a mutex, read only after waitIdle. The last test points at a socket that does not
// exist and counts log lines instead.
extern char** environ;

namespace qv::desktop {
namespace {

// A private bus with a process of its own, gone with the object.
class PrivateBus {
  public:
    PrivateBus() {
        address = "unix:path=" + (dir_ / "bus").string();
        std::string addressArg = "--address=" + address;
        // With --nofork the daemon stays the direct child, so pid_ is the process to signal and
        // reap.
        char* argv[] = {
            const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),   addressArg.data(),
            const_cast<char*>("--nofork"),    const_cast<char*>("--nopidfile"), nullptr};
        // A failed spawn leaves the pid unspecified, so it is set back to 0, which means "no
        // child" from here on.
        if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, argv, environ) != 0) pid_ = 0;
        // The spawn returns before the daemon listens, so poll for its socket, at most 200 times
        // 10 ms, about two seconds.
        for (int i = 0; pid_ && i < 200 && !std::filesystem::exists(dir_ / "bus"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~PrivateBus() {
        // The check matters: kill with pid 0 would signal the test's own process group.
        if (pid_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool up() const { return pid_ && std::filesystem::exists(dir_ / "bus"); }
    std::string address;

  private:
    // Must stay above dir_, whose initialiser reads it.
    test::TempDir tmp_{"qv-bus"};
    std::filesystem::path dir_ = tmp_.path();
    pid_t pid_ = 0;
};

// Answers Notify and CloseNotification the way a notification daemon does.
class StandInDaemon {
  public:
    struct Shown {
        uint32_t replaces;
        std::string app, summary, body;
    };
    explicit StandInDaemon(const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        // A private connection is not shared with other users of the same address in this process,
        // and so may be closed here.
        bus_ = dbus_connection_open_private(address.c_str(), &err);
        if (bus_ && dbus_bus_register(bus_, &err))
            dbus_bus_request_name(bus_, "org.freedesktop.Notifications", 0, &err);
        dbus_error_free(&err);
        // Started last, when bus_ is set and the name has been requested.
        thread_ = std::thread([this] { serve(); });
    }
    ~StandInDaemon() {
        stop_ = true;
        // serve() uses bus_, so the thread must end before the connection is closed.
        thread_.join();
        if (bus_) {
            dbus_connection_close(bus_);
            dbus_connection_unref(bus_);
        }
    }
    std::vector<Shown> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<uint32_t> closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }

  private:
    void serve() {
        // Each wait lasts at most 20 ms, so stop_ is noticed soon; a lost connection ends the loop
        // too. This call also writes out the replies that handle() queued.
        while (!stop_ && bus_ && dbus_connection_read_write(bus_, 20)) {
            while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
                handle(m);
                dbus_message_unref(m);
            }
        }
    }
    void handle(DBusMessage* m) {
        const char* iface = "org.freedesktop.Notifications";
        DBusMessage* reply = nullptr;
        if (dbus_message_is_method_call(m, iface, "Notify")) {
            DBusMessageIter it;
            dbus_message_iter_init(m, &it);
            Shown s;
            const char* text = nullptr;
            dbus_message_iter_get_basic(&it, &text);
            // The pointer refers to memory inside the message, so the text is copied before the
            // message is released.
            s.app = text;
            dbus_message_iter_next(&it);
            dbus_message_iter_get_basic(&it, &s.replaces);
            dbus_message_iter_next(&it);
            dbus_message_iter_next(&it);  // icon
            dbus_message_iter_get_basic(&it, &text);
            s.summary = text;
            dbus_message_iter_next(&it);
            dbus_message_iter_get_basic(&it, &text);
            s.body = text;
            // A replacement keeps its id; a new notification gets the next one, 41 for the first.
            dbus_uint32_t id = s.replaces ? s.replaces : ++next_;
            {
                std::lock_guard lock(mutex_);
                shown_.push_back(s);
            }
            reply = dbus_message_new_method_return(m);
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        } else if (dbus_message_is_method_call(m, iface, "CloseNotification")) {
            dbus_uint32_t id = 0;
            dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
            {
                std::lock_guard lock(mutex_);
                closed_.push_back(id);
            }
            reply = dbus_message_new_method_return(m);
        }
        // Other messages, such as the bus's own signals, get no answer.
        if (!reply) return;
        dbus_connection_send(bus_, reply, nullptr);
        dbus_message_unref(reply);
    }
    DBusConnection* bus_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Shown> shown_;
    std::vector<uint32_t> closed_;
    // Touched by the service thread alone, so it needs no lock.
    dbus_uint32_t next_ = 40;
    std::thread thread_;
};

TEST(DbusNotifications, ShowReplacesTheOneShowingAndClearRemovesIt) {
    PrivateBus bus;
    if (!bus.up()) GTEST_SKIP() << "dbus-daemon is not installed";
    StandInDaemon daemon(bus.address);
    Log log;
    DbusNotifications area(log, "Quorvel", bus.address);
    area.show("Quorvel", "New note");
    area.show("Quorvel", "New note");
    area.waitIdle();
    const auto shown = daemon.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].app, "Quorvel");
    EXPECT_EQ(shown[0].summary, "Quorvel");
    EXPECT_EQ(shown[0].body, "New note");
    EXPECT_EQ(shown[0].replaces, 0u);
    // The first call sent 0 and was answered with 40 + 1 = 41, which the second must pass back.
    EXPECT_EQ(shown[1].replaces, 41u) << "the second takes the first one's place";
    area.clearAll();
    area.waitIdle();
    EXPECT_EQ(daemon.closed(), std::vector<uint32_t>{41});
    area.clearAll();
    area.waitIdle();
    EXPECT_EQ(daemon.closed().size(), 1u) << "nothing left to remove";
}

TEST(DbusNotifications, WithoutABusTheFailureIsLoggedOnceAndNothingBreaks) {
    Log log;
    DbusNotifications area(log, "Quorvel", "unix:path=/nonexistent/quorvel-bus");
    area.show("Quorvel", "New note");
    area.show("Quorvel", "New note");
    area.clearAll();
    area.waitIdle();
    int reports = 0;
    // rfind from position 0 is a starts-with test, adding 1 for each matching line.
    for (const auto& line : log.lines()) reports += line.rfind("notifications: ", 0) == 0;
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace qv::desktop
