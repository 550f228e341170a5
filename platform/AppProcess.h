#pragma once
// Everything one running app owns: its platform services, its clock and loop,
// its scenes, and the process-wide state of every subsystem. One per simulated
// phone in a test, so two phones can talk in one process.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/config/AppConfig.h"
#include "platform/engine/Clock.h"
#include "platform/engine/FrameRateFlags.h"
#include "platform/engine/InputState.h"
#include "platform/engine/MainLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Scheduler.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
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
        std::unique_ptr<Log> log;
    };
    explicit AppProcess(Parts parts);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Ready-made processes: in memory on a virtual clock (tests), or on disk.
    static std::unique_ptr<AppProcess> inMemory(AppConfig config = {}, std::string dataDir = {});
    static std::unique_ptr<AppProcess> onDisk(AppConfig config, const std::string& dataDir,
                                              bool virtualClock);

    AppConfig config;
    AppDirs dirs;
    Clock& clock() { return *clock_; }
    VirtualClock* virtualClock() { return dynamic_cast<VirtualClock*>(clock_.get()); }
    PreferenceStore& prefs() { return *prefs_; }
    Log& log() { return *log_; }
    Scheduler& scheduler() { return scheduler_; }
    SceneManager& scenes() { return scenes_; }
    MainLoop& loop() { return loop_; }
    InputState input;
    FrameRateFlags fps;
    // Set when the app asks to end (a quit control); the front end then exits.
    bool exitRequested = false;

    // Platform services; a process starts with recording doubles (platform/testing)
    // and the front end replaces them with real ones.
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<ShareSheet> shareSheet;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<Vibrator> vibrator;
    std::unique_ptr<ScreenCapture> screenCapture;
    std::unique_ptr<QrScanner> qrScanner;
    std::unique_ptr<PermissionService> permissions;
    std::unique_ptr<NetworkReachability> network;
    std::shared_ptr<WebSocketFactory> webSockets;  // set by the app (Beast) or a test (fake)
    std::shared_ptr<HttpClient> http;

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
    std::unique_ptr<Log> log_;
    Scheduler scheduler_;
    SceneManager scenes_;
    MainLoop loop_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace qv
