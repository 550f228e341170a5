/*
 * Drives a whole app process the way a user would: actions name a view by its path, then the app's
 * loop runs for a frame so that the effects are there when the call returns. Whatever goes wrong
 * in the driving itself, such as an action refused, a view missing or a service of another type,
 * is thrown as HarnessError. Needed views that the app failed to find are gathered on the scene
 * root and reported after the loop has run.
 */
#include "tests/support/Phone.h"

#include "platform/engine/Ui.h"
#include "platform/engine/UserActions.h"
#include "scenes/Scenes.h"

namespace qv::test {

namespace {

// A null service and one of another type end alike, since the cast yields null for both.
template <class T, class P>
T& service(const std::unique_ptr<P>& p, const char* what) {
    if (auto* t = dynamic_cast<T*>(p.get())) return *t;
    throw HarnessError(std::string("the phone's ") + what + " is not the recording double");
}

}  // namespace

Phone::Phone() : Phone(PhoneOptions{}) {}

Phone::Phone(AppConfig config) : Phone(PhoneOptions{std::move(config)}) {}

Phone::Phone(PhoneOptions options) : dataDir_(std::move(options.dataDir)) {
    // Storage and dataDir together choose among four setups. Disk without a folder gets a
    // temporary one that this object owns, while a given folder is used and not owned. In memory
    // without a folder, the path is read back from the process, so dataDir_ is filled either way.
    if (options.storage == Storage::Disk) {
        if (dataDir_.empty()) {
            ownDir_ = std::make_unique<TempDir>("quorvel-phone");
            dataDir_ = ownDir_->str();
        }
        app_ = AppProcess::onDisk(std::move(options.config), dataDir_, /*virtualClock=*/true);
    } else if (dataDir_.empty()) {
        app_ = AppProcess::inMemory(std::move(options.config));
        dataDir_ = app_->dirs.persistentDataPath;
    } else {
        app_ = AppProcess::inMemory(std::move(options.config), dataDir_);
    }
    // The doubles go in before any scene is registered or loaded, and the typed accessors below
    // throw if one has been swapped for another type.
    installRecordingServices(*app_);
    app_->push = std::make_unique<ManualPushMessaging>();
    if (options.registerAppScenes) registerScenes(app_->scenes());
}

Phone::~Phone() {
    app_.reset();  // before its folder goes
}

// The actions report failure as text, and an empty text means success. Throwing here, before the
// caller's frame(), means a refused action does not advance the app.
void Phone::check(const std::string& what, const std::string& path, const std::string& error) {
    if (!error.empty()) throw HarnessError(what + " \"" + path + "\": " + error);
}

void Phone::load(int sceneIndex) {
    app_->scenes().loadSceneNow(sceneIndex);
    // The first frame also brings out needed views that the new scene looked for in vain.
    frame();
}

int Phone::scene() const {
    return app_->scenes().activeScene();
}

void Phone::tap(const std::string& path) {
    check("tap", path, actions::tap(*app_, path));
    frame();
}

void Phone::type(const std::string& path, const std::string& text) {
    check("type", path, actions::type(*app_, path, text));
    frame();
}

void Phone::submit(const std::string& path) {
    check("submit", path, actions::submit(*app_, path));
    frame();
}

void Phone::toggle(const std::string& path) {
    check("toggle", path, actions::toggle(*app_, path));
    frame();
}

// Unlike the other actions this runs no frame, so what the scroll sets off in the loop waits for
// the next frame() or run().
void Phone::scroll(const std::string& path, float x, float y) {
    check("scroll", path, actions::scroll(*app_, path, {x, y}));
}

std::string Phone::whyNotTappable(const std::string& path) {
    return actions::whyNotTappable(*app_, path);
}

void Phone::frame() {
    app_->loop().runFor(kFrameMs, kFrameMs);
    checkLookups();
}

void Phone::run(int64_t ms) {
    app_->loop().runFor(ms, kFrameMs);
    checkLookups();
}

// A controller that looked for a view it needs and found nothing fails the
// test at the next action, with what it looked for.
void Phone::checkLookups() {
    View* root = app_->scenes().root();
    // Another root means another scene with its own list of misses, so the number already reported
    // starts again from zero.
    if (root != missesOf_) {
        missesOf_ = root;
        reportedMisses_ = 0;
    }
    // Only new misses count: with two reported and three on the list, the message names just the
    // third.
    if (!root || root->missingViews().size() <= reportedMisses_) return;
    std::string misses;
    for (size_t i = reportedMisses_; i < root->missingViews().size(); ++i)
        misses += "\n  " + root->missingViews()[i];
    // Noted before the throw, so a test that catches the error does not get the same misses again
    // at its next action.
    reportedMisses_ = root->missingViews().size();
    throw HarnessError("a needed view was not found:" + misses);
}

bool Phone::runUntil(const std::function<bool()>& pred, int64_t ms) {
    bool met = app_->loop().runUntil(pred, ms, kFrameMs);
    // Checked even when the condition was met, so a missing view throws instead of letting the
    // wait return true.
    checkLookups();
    return met;
}

bool Phone::runUntilShown(const std::string& path, int64_t ms) {
    // The path is resolved anew at each check, so the view may be created or replaced during the
    // wait.
    return runUntil([&] { return shown(path); }, ms);
}

bool Phone::runUntilHidden(const std::string& path, int64_t ms) {
    // A path that leads to no view counts as hidden, so a mistyped one succeeds at once.
    return runUntil([&] { return !shown(path); }, ms);
}

bool Phone::exists(const std::string& path) {
    return find(path) != nullptr;
}

bool Phone::shown(const std::string& path) {
    View* v = find(path);
    // A view that is itself active still counts as not shown while a parent is hidden.
    return v && v->activeInHierarchy();
}

View* Phone::find(const std::string& path) {
    return actions::resolve(*app_, path);
}

View& Phone::view(const std::string& path) {
    View* v = find(path);
    if (!v) throw HarnessError(actions::describeMissing(*app_, path));
    return *v;
}

std::string Phone::text(const std::string& path) {
    View& v = view(path);
    // A button's words are read from its label, not from the button view's own text.
    if (v.kind == ViewKind::Button) return ui::label(v).text;
    return v.text;
}

View& Phone::root() {
    View* r = app_->scenes().root();
    if (!r) throw HarnessError("no scene is loaded");
    return *r;
}

RecordingClipboard& Phone::clipboard() {
    return service<RecordingClipboard>(app_->clipboard, "clipboard");
}
RecordingShareSheet& Phone::shareSheet() {
    return service<RecordingShareSheet>(app_->shareSheet, "share sheet");
}
RecordingUrlOpener& Phone::urlOpener() {
    return service<RecordingUrlOpener>(app_->urlOpener, "URL opener");
}
RecordingVibrator& Phone::vibrator() {
    return service<RecordingVibrator>(app_->vibrator, "vibrator");
}
QueuedQrScanner& Phone::qrScanner() {
    return service<QueuedQrScanner>(app_->qrScanner, "QR scanner");
}
SettableNetwork& Phone::network() {
    return service<SettableNetwork>(app_->network, "network");
}

ManualPushMessaging& Phone::push() {
    return service<ManualPushMessaging>(app_->push, "push service");
}

InMemoryNotifications& Phone::notifications() {
    if (auto* n = dynamic_cast<InMemoryNotifications*>(app_->notifications.get())) return *n;
    throw HarnessError("the phone's notifications are not the in-memory ones");
}

}  // namespace qv::test
