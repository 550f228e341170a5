/*
 * Queues show and clear requests and carries them out in order on one worker thread, which calls
 * the desktop's notification daemon over D-Bus. Callers touch only the queue and the flags, under
 * mutex_. The connection, the shown ids and reported_ belong to the worker and need no lock,
 * because the destructor disconnects only after joining it. The bus is opened by the first
 * operation that needs it and reopened after a loss.
 */
#include "desktop/DbusNotifications.h"

#include <dbus/dbus.h>

namespace qv::desktop {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 2000;

struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    // A call can fail without setting the error, in which case e.message must not be used.
    std::string text() const { return dbus_error_is_set(&e) ? e.message : "no answer"; }
};

// Owns one reference and releases it on every return path; null is allowed and stands for a failed
// allocation or call. It must not be copied, since both copies would release the same reference.
struct Message {
    DBusMessage* m;
    explicit Message(DBusMessage* p) : m(p) {}
    ~Message() {
        if (m) dbus_message_unref(m);
    }
};

}  // namespace

DbusNotifications::DbusNotifications(Log& log, std::string appName, std::string busAddress)
    : log_(log), appName_(std::move(appName)), busAddress_(std::move(busAddress)) {
    // Started in the constructor body, when all members exist, because run() uses the mutex, the
    // queue and the flags at once.
    worker_ = std::thread([this] { run(); });
}

DbusNotifications::~DbusNotifications() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // An operation under way is finished first, so this can wait for as long as its D-Bus calls
    // take.
    worker_.join();
    disconnect();
}

void DbusNotifications::show(const std::string& title, const std::string& body) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({false, title, body});
    }
    wake_.notify_all();
}

void DbusNotifications::clearAll() {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({true, {}, {}});
    }
    wake_.notify_all();
}

void DbusNotifications::waitIdle() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the operation being carried out has already been popped, and
    // only busy_ still stands for it.
    idle_.wait(lock, [this] { return stop_ || (queue_.empty() && !busy_); });
}

void DbusNotifications::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) break;
        Op op = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked during the D-Bus calls, so show and clearAll can queue more without waiting for
        // the daemon.
        lock.unlock();
        if (op.clear)
            closeAll();
        else
            notify(op);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    idle_.notify_all();
}

bool DbusNotifications::connect() {
    if (bus_ && dbus_connection_get_is_connected(bus_)) return true;
    disconnect();
    Error err;
    if (busAddress_.empty()) {
        // Both branches open a private connection, since disconnect() closes it and libdbus
        // forbids closing a shared one.
        bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, &err.e);
    } else {
        bus_ = dbus_connection_open_private(busAddress_.c_str(), &err.e);
        // Unlike dbus_bus_get_private, opening by address does not register with the bus, and the
        // bus accepts no other calls before that.
        if (bus_ && !dbus_bus_register(bus_, &err.e)) disconnect();
    }
    if (!bus_) {
        failed("no session bus (" + err.text() + ")");
        return false;
    }
    // libdbus otherwise ends the whole process when a registered connection is lost.
    dbus_connection_set_exit_on_disconnect(bus_, false);
    return true;
}

void DbusNotifications::disconnect() {
    if (!bus_) return;
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
    bus_ = nullptr;
    shown_.clear();  // a new bus has a new daemon: those ids mean nothing there
}

void DbusNotifications::failed(const std::string& what) {
    // Stays set until a Notify call succeeds, which limits an outage to one log line.
    if (reported_) return;
    reported_ = true;
    log_.write("notifications: " + what + "; nothing is shown on the desktop");
}

void DbusNotifications::notify(const Op& op) {
    if (!connect()) return;
    Message call(dbus_message_new_method_call(kService, kPath, kService, "Notify"));
    if (!call.m) return failed("out of memory");
    const char* app = appName_.c_str();
    const char* icon = "";
    const char* summary = op.title.c_str();
    const char* body = op.body.c_str();
    // The last id asks the daemon to replace that notification; 0 asks for a new one.
    dbus_uint32_t replaces = shown_.empty() ? 0 : shown_.back();
    dbus_int32_t expire = -1;  // the daemon's default
    DBusMessageIter it, list;
    // The order of the arguments forms the signature susssasa{sv}i that Notify expects, so the
    // empty arrays cannot be left out.
    dbus_message_iter_init_append(call.m, &it);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &icon);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &summary);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &body);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &list);  // no actions
    dbus_message_iter_close_container(&it, &list);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &list);  // no hints
    dbus_message_iter_close_container(&it, &list);
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);
    Error err;
    Message reply(dbus_connection_send_with_reply_and_block(bus_, call.m, kCallTimeoutMs, &err.e));
    dbus_uint32_t id = 0;
    if (!reply.m ||
        !dbus_message_get_args(reply.m, &err.e, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
        return failed("no notification daemon (" + err.text() + ")");
    reported_ = false;
    // If 7 was to be replaced and the daemon answers 7, the list stays as it is; an answer of 9 is
    // appended and becomes the next one to replace.
    if (id != replaces) shown_.push_back(id);
}

void DbusNotifications::closeAll() {
    // If connect() has to reopen the bus, it empties shown_ on the way, and the loop then sends
    // nothing to the new daemon.
    if (shown_.empty() || !connect()) return;
    for (dbus_uint32_t id : shown_) {
        Message call(dbus_message_new_method_call(kService, kPath, kService, "CloseNotification"));
        if (!call.m) break;
        dbus_message_append_args(call.m, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        Error err;
        Message reply(
            dbus_connection_send_with_reply_and_block(bus_, call.m, kCallTimeoutMs, &err.e));
        // One failure does not stop the loop, so the remaining notifications still get their close
        // call.
        if (!reply.m) failed("could not remove a notification (" + err.text() + ")");
    }
    shown_.clear();
}

}  // namespace qv::desktop
