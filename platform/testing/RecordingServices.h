#pragma once
// Platform services that record what the app asked of them: the defaults of a
// process until a front end installs real ones, and the doubles of tests.
#include <deque>
#include <set>
#include <string>
#include <vector>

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

// A grey picture of the logical screen size until a renderer provides real pixels.
class BlankScreenCapture final : public ScreenCapture {
  public:
    RgbPicture capture() override {
        RgbPicture p;
        p.width = 390;
        p.height = 844;
        p.rgb.assign(static_cast<size_t>(p.width) * p.height * 3, 0xE0);
        return p;
    }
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

}  // namespace qv
