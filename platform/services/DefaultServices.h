#pragma once
// What a process has before a front end installs its own services: a clipboard
// kept in the process, no share sheet, browser, vibration motor, camera or
// permission prompts (their use is logged), a blank screen, and a network that
// counts as reachable. The desktop window and the headless driver replace what
// they can do better.
#include <string>

#include "platform/log/Log.h"
#include "platform/services/Services.h"

namespace qv {

class ProcessClipboard final : public Clipboard {
  public:
    void setText(const std::string& text) override { text_ = text; }
    std::string getText() override { return text_; }
    std::optional<Image> getImage() override { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }

  private:
    std::string text_;
    std::optional<Image> image_;
};

// What was shared stays out of the log: it may be a friend code.
class NoShareSheet final : public ShareSheet {
  public:
    explicit NoShareSheet(Log& log) : log_(log) {}
    void shareText(const std::string&, const std::string&) override {
        log_.write("Share: no share sheet here, nothing shared");
    }
    void shareFile(const std::string&, const std::string&) override {
        log_.write("Share: no share sheet here, nothing shared");
    }

  private:
    Log& log_;
};

class NoUrlOpener final : public UrlOpener {
  public:
    explicit NoUrlOpener(Log& log) : log_(log) {}
    void open(const std::string& url) override {
        log_.write("Open URL: no browser here for " + url);
    }

  private:
    Log& log_;
};

class NoVibrator final : public Vibrator {
  public:
    void vibrate() override {}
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

// No camera: every scan ends as cancelled.
class NoQrScanner final : public QrScanner {
  public:
    void scan(std::function<void(std::optional<std::string>)> done) override { done(std::nullopt); }
};

// A desktop asks nobody: what the app may use it has.
class NoPermissionPrompts final : public PermissionService {
  public:
    bool hasPermission(const std::string&) override { return true; }
    void requestPermission(const std::string&) override {}
};

class AlwaysReachable final : public NetworkReachability {
  public:
    bool reachable() const override { return true; }
};

}  // namespace qv
