#pragma once
// Everything one running app owns: its platform services, its clock and loop,
// its scenes, and the process-wide state of every subsystem. One per simulated
// phone in a test, so two phones can talk in one process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "platform/config/AppConfig.h"
#include "platform/engine/Clock.h"
#include "platform/engine/FrameRateFlags.h"
#include "platform/engine/InputState.h"
#include "platform/engine/MainLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Scheduler.h"
#include "platform/log/Log.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/PushMessaging.h"
#include "platform/services/Services.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/Files.h"
#include "platform/storage/PreferenceStore.h"

namespace qv {

class WebSocketFactory;  // platform/net
class HttpClient;        // platform/net

class AppProcess {
  public:
    struct Parts {
        AppConfig config;
        AppDirs dirs;
        std::unique_ptr<Clock> clock;
        std::unique_ptr<PreferenceStore> prefs;
        std::unique_ptr<FileStore> files;
        std::unique_ptr<Log> log;
        std::shared_ptr<WriteFaults> faults;  // the memory stores' shared fault plan
    };
    explicit AppProcess(Parts parts);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Ready-made processes: in memory on a virtual clock (tests), touching no
    // disk (dataDir only names the folder), or on disk.
    static std::unique_ptr<AppProcess> inMemory(AppConfig config = {},
                                                std::string dataDir = "/memory/quorvel");
    static std::unique_ptr<AppProcess> onDisk(AppConfig config, const std::string& dataDir,
                                              bool virtualClock);

    AppConfig config;
    AppDirs dirs;
    Clock& clock() { return *clock_; }
    VirtualClock* virtualClock() { return dynamic_cast<VirtualClock*>(clock_.get()); }
    PreferenceStore& prefs() { return *prefs_; }
    FileStore& files() { return *files_; }
    // The fault plan of the memory stores (a fault loop fails their writes one
    // by one); null on disk.
    WriteFaults* writeFaults() { return faults_.get(); }
    Log& log() { return *log_; }
    Scheduler& scheduler() { return scheduler_; }
    SceneManager& scenes() { return scenes_; }
    MainLoop& loop() { return loop_; }
    InputState input;
    FrameRateFlags fps;
    // Set when the app asks to end (a quit control); the front end then exits.
    bool exitRequested = false;

    // Platform services; a process starts with plain defaults
    // (platform/services/DefaultServices.h) and the front end replaces them.
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<ShareSheet> shareSheet;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<Vibrator> vibrator;
    std::unique_ptr<ScreenCapture> screenCapture;
    std::unique_ptr<QrScanner> qrScanner;
    std::unique_ptr<PermissionService> permissions;
    // The app installs the system's check (platform/net/NetlinkReachability).
    std::unique_ptr<NetworkReachability> network;
    std::shared_ptr<WebSocketFactory> webSockets;  // set by the app (Beast) or a test (fake)
    std::shared_ptr<HttpClient> http;
    // The notification area (in memory until a front end installs the desktop's)
    // and the push-messaging service (none until the app or a test installs one).
    std::shared_ptr<LocalNotifications> notifications = std::make_shared<InMemoryNotifications>();
    std::unique_ptr<PushMessaging> push;

    // Process-wide state of a subsystem: one object of type T per process, made on
    // first use. Subsystems keep their process-wide data here, never in statics.
    template <class T>
    T& state() {
        auto key = std::type_index(typeid(T));
        auto it = states_.find(key);
        if (it == states_.end())
            it = states_.emplace(key, std::shared_ptr<void>(std::make_shared<T>())).first;
        return *static_cast<T*>(it->second.get());
    }
    template <class T>
    void setState(std::shared_ptr<T> value) {
        states_[std::type_index(typeid(T))] = std::move(value);
    }

    // State of the signed-in account (keys in memory, wallet tables, inbox,
    // lists, the selection): one T per account, made on first use. It ends
    // with forgetAccount(), so nothing of an account outlives a sign-out by
    // being forgotten somewhere.
    template <class T>
    T& account() {
        auto key = std::type_index(typeid(T));
        auto it = accountStates_.find(key);
        if (it == accountStates_.end()) {
            AccountSlot slot;
            slot.object = std::make_shared<T>();
            slot.renew = [](void* p) {
                std::destroy_at(static_cast<T*>(p));
                std::construct_at(static_cast<T*>(p));
            };
            it = accountStates_.emplace(key, std::move(slot)).first;
        }
        return *static_cast<T*>(it->second.object.get());
    }
    // Ends the account: every account object is destroyed (its destructor
    // wipes what it holds) and made anew, empty, in the same place, so a
    // screen still holding a reference until its scene is gone sees an empty
    // account, never freed memory. Continuations made by whileSameAccount
    // before this call do nothing afterwards.
    void forgetAccount();
    uint64_t accountGeneration() const { return accountGeneration_; }
    // Wraps the continuation of work in flight (an HTTP reply, a timer): it
    // runs only while the account that started the work is still the one.
    template <class F>
    auto whileSameAccount(F fn) {
        return [this, generation = accountGeneration_, fn = std::move(fn)](auto&&... args) {
            if (accountGeneration_ != generation) return;
            fn(std::forward<decltype(args)>(args)...);
        };
    }

    // Application lifecycle, as the platform reports it.
    void pause(bool paused);  // onApplicationPause to every component of the scene
    void quit();              // onApplicationQuit

    // Paths of the app's own files.
    std::string dataPath(const std::string& slashName) const {
        return dirs.persistentDataPath + slashName;
    }

  private:
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<FileStore> files_;
    std::unique_ptr<Log> log_;
    std::shared_ptr<WriteFaults> faults_;
    Scheduler scheduler_;
    SceneManager scenes_;
    MainLoop loop_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    struct AccountSlot {
        std::shared_ptr<void> object;
        void (*renew)(void*) = nullptr;
    };
    std::unordered_map<std::type_index, AccountSlot> accountStates_;
    uint64_t accountGeneration_ = 0;
};

}  // namespace qv
