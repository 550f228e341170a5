#pragma once
// A simulated phone for scene tests: one AppProcess on the virtual clock with
// the app's scenes registered, driven the way a user drives it. Paths are view
// names from the scene root, joined by "/" ("MainCanvas/Contact/AddBtn").
//
// Every action a user could not do (tap a hidden view, a disabled button, a
// view under an open pop-up, type into a missing field) throws HarnessError,
// which fails the test at that line with the reason.
//
//   qv::test::Phone phone;
//   phone.load(qv::kStartScene);
//   phone.tap("Canvas/SignUpBtn");
//   phone.type("Canvas/PinPad/Input", "1234");
//   phone.run(1500);
//   EXPECT_TRUE(phone.shown("MainCanvas/Message"));
//   EXPECT_EQ(phone.prefs().GetInt("Vibration"), 2);
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/AppProcess.h"
#include "tests/support/ManualPushMessaging.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TempDir.h"

namespace qv::test {

struct HarnessError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Storage {
    Memory,  // MemoryPreferenceStore (default)
    Disk,    // SqlitePreferenceStore in the phone's data directory
};

struct PhoneOptions {
    AppConfig config{};
    Storage storage = Storage::Memory;
    // Data directory; empty = a fresh temporary one on disk, removed with the
    // phone (a memory phone touches no disk). Give the same directory to a
    // second disk phone to "restart the app".
    std::string dataDir;
    // Register the app's scenes (scenes/Scenes.h); tests of the engine or the
    // driver turn it off and register their own.
    bool registerAppScenes = true;
};

class Phone {
  public:
    static constexpr int64_t kFrameMs = 16;

    Phone();
    explicit Phone(AppConfig config);
    explicit Phone(PhoneOptions options);
    ~Phone();
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    AppProcess& app() { return *app_; }
    PreferenceStore& prefs() { return app_->prefs(); }
    Log& log() { return app_->log(); }
    const std::string& dataDir() const { return dataDir_; }

    // Loads the scene at a build position now and runs one frame, so that the
    // scene's components have started.
    void load(int sceneIndex);
    int scene() const;

    // User actions; each runs one frame afterwards, as input lands inside a frame
    // (end-of-frame work and scene loads the action asked for are applied).
    void tap(const std::string& path);
    void type(const std::string& path, const std::string& text);  // replaces the content
    void submit(const std::string& path);                         // end of edit
    void toggle(const std::string& path);
    void scroll(const std::string& path, float x, float y);  // fling; plays over run()
    // Why a tap would be refused; empty when a user could tap it.
    std::string whyNotTappable(const std::string& path);
    bool canTap(const std::string& path) { return whyNotTappable(path).empty(); }

    // Time: frames of kFrameMs on the virtual clock (fixed steps included).
    void frame();
    void run(int64_t ms);
    // Runs until pred() holds or ms passed; returns pred().
    bool runUntil(const std::function<bool()>& pred, int64_t ms);
    bool runUntilShown(const std::string& path, int64_t ms);
    bool runUntilHidden(const std::string& path, int64_t ms);

    // Queries.
    bool exists(const std::string& path);
    bool shown(const std::string& path);        // exists and active in the hierarchy
    View& view(const std::string& path);        // throws HarnessError when absent
    View* find(const std::string& path);        // nullptr when absent
    std::string text(const std::string& path);  // text of the view (label of a button)
    View& root();

    // The test doubles a phone starts with (tests/support/RecordingServices.h).
    RecordingClipboard& clipboard();
    RecordingShareSheet& shareSheet();
    RecordingUrlOpener& urlOpener();
    RecordingVibrator& vibrator();
    QueuedQrScanner& qrScanner();
    SettableNetwork& network();
    ManualPushMessaging& push();
    InMemoryNotifications& notifications();

    // App lifecycle as the platform reports it.
    void pause() { app_->pause(true); }
    void resume() { app_->pause(false); }
    void quit() { app_->quit(); }

  private:
    void check(const std::string& what, const std::string& path, const std::string& error);
    void checkLookups();

    std::string dataDir_;
    std::unique_ptr<TempDir> ownDir_;
    const View* missesOf_ = nullptr;  // the scene root whose misses were reported
    size_t reportedMisses_ = 0;
    std::unique_ptr<AppProcess> app_;
};

}  // namespace qv::test
