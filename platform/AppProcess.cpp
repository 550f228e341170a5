#include "platform/AppProcess.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/OpenPreferences.h"
#include "platform/testing/RecordingServices.h"

namespace qv {

AppProcess::AppProcess(Parts parts)
    : config(std::move(parts.config)),
      dirs(std::move(parts.dirs)),
      clock_(std::move(parts.clock)),
      prefs_(std::move(parts.prefs)),
      log_(std::move(parts.log)),
      scheduler_(*clock_),
      loop_(*this) {
    scenes_.bind(*this);
    clipboard = std::make_unique<RecordingClipboard>();
    shareSheet = std::make_unique<RecordingShareSheet>();
    urlOpener = std::make_unique<RecordingUrlOpener>();
    vibrator = std::make_unique<RecordingVibrator>();
    screenCapture = std::make_unique<BlankScreenCapture>();
    qrScanner = std::make_unique<QueuedQrScanner>();
    permissions = std::make_unique<RecordingPermissions>();
    network = std::make_unique<SettableNetwork>();
}

AppProcess::~AppProcess() {
    // Components may still reach services while they are torn down.
    scenes_.unload();
    scenes_.collectGarbage();
    // Its handlers write process state from the service's thread: it goes first.
    push.reset();
    accountStates_.clear();
    states_.clear();
}

void AppProcess::forgetAccount() {
    ++accountGeneration_;
    for (auto& [type, slot] : accountStates_) slot.renew(slot.object.get());
}

std::unique_ptr<AppProcess> AppProcess::inMemory(AppConfig config, std::string dataDir) {
    if (dataDir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw StorageError("cannot make a temporary data directory");
        dataDir = tmpl;
    }
    files::ensureDirectory(dataDir);
    files::ensureDirectory(dataDir + "/cache");
    Parts parts;
    parts.config = std::move(config);
    parts.dirs = {dataDir, dataDir + "/cache"};
    parts.clock = std::make_unique<VirtualClock>();
    parts.prefs = std::make_unique<MemoryPreferenceStore>();
    parts.log = std::make_unique<Log>();
    return std::make_unique<AppProcess>(std::move(parts));
}

std::unique_ptr<AppProcess> AppProcess::onDisk(AppConfig config, const std::string& dataDir,
                                               bool virtualClock) {
    files::ensureDirectory(dataDir);
    files::ensureDirectory(dataDir + "/cache");
    Parts parts;
    parts.config = std::move(config);
    parts.dirs = {dataDir, dataDir + "/cache"};
    if (virtualClock)
        parts.clock = std::make_unique<VirtualClock>(RealClock().unixMs());
    else
        parts.clock = std::make_unique<RealClock>();
    OpenedPreferences prefs =
        openPreferences(dataDir + "/preferences.sqlite", parts.clock->unixMs());
    parts.prefs = std::move(prefs.store);
    parts.log = std::make_unique<Log>(dataDir + "/quorvel.log");
    auto app = std::make_unique<AppProcess>(std::move(parts));
    if (!prefs.setAsideAs.empty()) {
        app->log().write("Preference store unreadable (" + prefs.why + "); kept as " +
                         prefs.setAsideAs);
        app->state<PreferencesSetAside>().path = prefs.setAsideAs;
    }
    return app;
}

void AppProcess::pause(bool paused) {
    if (push) push->setForeground(!paused);
    if (View* root = scenes_.root()) root->broadcastPause(paused);
}

void AppProcess::quit() {
    if (View* root = scenes_.root()) root->broadcastQuit();
}

}  // namespace qv
