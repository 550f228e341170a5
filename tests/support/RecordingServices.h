#pragma once
// Test doubles of the platform services: they record what the app asked of them
// and let a test set what the platform answers.
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/AppProcess.h"
#include "platform/services/Services.h"

namespace qv {

class RecordingClipboard final : public Clipboard {
  public:
    void setText(const std::string& t) override { text = t; }
    std::string getText() override { return text; }
    std::optional<Image> getImage() override { return image; }
    std::string text;
    std::optional<Image> image;
};

class RecordingShareSheet final : public ShareSheet {
  public:
    struct Shared {
        std::string what;  // text or file path
        std::string subject;
        bool isFile;
    };
    void shareText(const std::string& t, const std::string& s) override {
        shared.push_back({t, s, false});
    }
    void shareFile(const std::string& p, const std::string& s) override {
        shared.push_back({p, s, true});
    }
    std::vector<Shared> shared;
};

class RecordingUrlOpener final : public UrlOpener {
  public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class RecordingVibrator final : public Vibrator {
  public:
    void vibrate() override { ++count; }
    int count = 0;
};

// Hands out queued scan results (nullopt = the user cancelled).
class QueuedQrScanner final : public QrScanner {
  public:
    void scan(std::function<void(std::optional<std::string>)> done) override {
        ++scans;
        if (results.empty()) {
            done(std::nullopt);
            return;
        }
        auto r = results.front();
        results.pop_front();
        done(r);
    }
    std::deque<std::optional<std::string>> results;
    int scans = 0;
};

class RecordingPermissions final : public PermissionService {
  public:
    bool hasPermission(const std::string& n) override { return granted.count(n) > 0; }
    void requestPermission(const std::string& n) override { requested.push_back(n); }
    std::set<std::string> granted;
    std::vector<std::string> requested;
};

class SettableNetwork final : public NetworkReachability {
  public:
    bool reachable() const override { return up; }
    bool up = true;
};

// Puts a fresh double in place of every service a test may look at.
inline void installRecordingServices(AppProcess& app) {
    app.clipboard = std::make_unique<RecordingClipboard>();
    app.shareSheet = std::make_unique<RecordingShareSheet>();
    app.urlOpener = std::make_unique<RecordingUrlOpener>();
    app.vibrator = std::make_unique<RecordingVibrator>();
    app.qrScanner = std::make_unique<QueuedQrScanner>();
    app.permissions = std::make_unique<RecordingPermissions>();
    app.network = std::make_unique<SettableNetwork>();
}

}  // namespace qv
