/*
 * Assembles the process from its parts, gives it default services, and takes it down in a fixed
 * order. inMemory and onDisk prepare the parts: directories come first, because the constructor
 * then looks there for leftovers of interrupted writes. forgetAccount renews the per-account state
 * while the process keeps running, and pause and quit are passed on to the scene tree.
 */
#include "platform/AppProcess.h"

#include "platform/services/DefaultServices.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/OpenPreferences.h"

namespace qv {

// parts.clock and parts.log must be set, since both are dereferenced during construction. Only the
// file store has a fallback here.
AppProcess::AppProcess(Parts parts)
    : config(std::move(parts.config)),
      dirs(std::move(parts.dirs)),
      clock_(std::move(parts.clock)),
      prefs_(std::move(parts.prefs)),
      files_(parts.files ? std::move(parts.files) : std::make_unique<DiskFileStore>()),
      log_(std::move(parts.log)),
      faults_(std::move(parts.faults)),
      scheduler_(*clock_),
      loop_(*this) {
    scenes_.bind(*this);
    // A write cut short (a kill, a full disk) leaves its temporary file behind.
    for (const auto& name : files_->removeStaleTemporaries(dirs.persistentDataPath))
        log_->write("Removed " + name + ", left by an interrupted write");
    // These defaults are set after the log, which two of them use. push and notifications get none
    // here, so pause and forgetAccount test them first.
    clipboard = std::make_unique<ProcessClipboard>();
    shareSheet = std::make_unique<NoShareSheet>(*log_);
    urlOpener = std::make_unique<NoUrlOpener>(*log_);
    vibrator = std::make_unique<NoVibrator>();
    screenCapture = std::make_unique<BlankScreenCapture>();
    qrScanner = std::make_unique<NoQrScanner>();
    permissions = std::make_unique<NoPermissionPrompts>();
    network = std::make_unique<AlwaysReachable>();
}

AppProcess::~AppProcess() {
    // Components may still reach services while they are torn down.
    scenes_.unload();
    // Done while the services, push and the state maps still exist.
    scenes_.collectGarbage();
    // Its handlers write process state from the service's thread: it goes first,
    // then the notification area (its worker may still write to the log).
    push.reset();
    notifications.reset();
    accountStates_.clear();
    states_.clear();
}

void AppProcess::forgetAccount() {
    // What the system shows for the app announced the account's notes.
    if (notifications) notifications->clearAll();
    ++accountGeneration_;
    // Only the account slots are renewed; states_ is left alone and outlives the account.
    for (auto& [type, slot] : accountStates_) slot.renew(slot.object.get());
}

std::unique_ptr<AppProcess> AppProcess::inMemory(AppConfig config, std::string dataDir) {
    Parts parts;
    parts.config = std::move(config);
    parts.dirs = {dataDir, dataDir + "/cache"};
    parts.clock = std::make_unique<VirtualClock>();
    // Preferences and files share this one object, so a fault set on it can reach both.
    parts.faults = std::make_shared<WriteFaults>();
    parts.prefs = std::make_unique<MemoryPreferenceStore>(parts.faults);
    parts.files = std::make_unique<MemoryFileStore>(parts.faults);
    parts.files->ensureDirectory(parts.dirs.persistentDataPath);
    parts.files->ensureDirectory(parts.dirs.temporaryCachePath);
    parts.log = std::make_unique<Log>();
    return std::make_unique<AppProcess>(std::move(parts));
}

std::unique_ptr<AppProcess> AppProcess::onDisk(AppConfig config, const std::string& dataDir,
                                               bool virtualClock) {
    Parts parts;
    parts.config = std::move(config);
    parts.dirs = {dataDir, dataDir + "/cache"};
    parts.files = std::make_unique<DiskFileStore>();
    // Needed before the preferences and the log below, whose files lie in this directory.
    parts.files->ensureDirectory(parts.dirs.persistentDataPath);
    parts.files->ensureDirectory(parts.dirs.temporaryCachePath);
    if (virtualClock)
        parts.clock = std::make_unique<VirtualClock>(RealClock().unixMs());
    else
        parts.clock = std::make_unique<RealClock>();
    OpenedPreferences prefs =
        openPreferences(dataDir + "/preferences.sqlite", parts.clock->unixMs());
    // Only the store is moved out; setAsideAs and why are still read below.
    parts.prefs = std::move(prefs.store);
    parts.log = std::make_unique<Log>(dataDir + "/quorvel.log");
    auto app = std::make_unique<AppProcess>(std::move(parts));
    // Reported only now, because the log and the state belong to the finished process.
    if (!prefs.setAsideAs.empty()) {
        app->log().write("Preference store unreadable (" + prefs.why + "); kept as " +
                         prefs.setAsideAs);
        app->state<PreferencesSetAside>().path = prefs.setAsideAs;
    }
    return app;
}

void AppProcess::pause(bool paused) {
    // Push is told first, even when no scene is loaded; foreground is the opposite of paused.
    if (push) push->setForeground(!paused);
    if (View* root = scenes_.root()) root->broadcastPause(paused);
}

void AppProcess::quit() {
    if (View* root = scenes_.root()) root->broadcastQuit();
}

}  // namespace qv
