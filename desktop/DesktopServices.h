#pragma once
// Platform services of the desktop: the SDL clipboard, a share sheet that
// saves files into a folder and puts texts on the clipboard, web addresses
// opened with xdg-open, a window shake for vibration, and the screen capture
// read back from the renderer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/Services.h"

struct SDL_Window;

namespace qv {
class AppProcess;
}

namespace qv::desktop {

class SdlClipboard final : public Clipboard {
  public:
    void setText(const std::string& text) override;
    std::string getText() override;
};

// Files shared go into the share folder (owner-only; an earlier file of the
// same name is replaced); texts go to the clipboard, since a desktop has no
// apps to hand them to. Texts are never written to disk: a shared private key
// must not linger in a file the user did not choose.
class FolderShareSheet final : public ShareSheet {
  public:
    FolderShareSheet(AppProcess& app, std::string folder) : app_(app), folder_(std::move(folder)) {}
    void shareText(const std::string& text, const std::string& subject) override;
    void shareFile(const std::string& path, const std::string& subject) override;
    const std::string& folder() const { return folder_; }

  private:
    AppProcess& app_;
    std::string folder_;
};

// The share folder of a process: the configured one, or "<data dir>/shared".
std::string shareFolderOf(const AppProcess& app);

// Whether a web address may be handed to the system's opener: http, https
// and mailto only, and no control characters.
bool isOpenableUrl(const std::string& url);

// Starts `xdg-open URL` with the address as one argument (no shell), detached
// so that it never blocks the app or leaves a zombie behind.
class XdgUrlOpener final : public UrlOpener {
  public:
    explicit XdgUrlOpener(AppProcess& app, std::string program = "xdg-open")
        : app_(app), program_(std::move(program)) {}
    void open(const std::string& url) override;

  private:
    AppProcess& app_;
    std::string program_;
};

// Runs a program with arguments, detached, without a shell; false when it could not start.
bool spawnDetached(const std::vector<std::string>& argv);

// A short shake of the window.
class WindowShakeVibrator final : public Vibrator {
  public:
    WindowShakeVibrator(AppProcess& app, SDL_Window* window)
        : app_(app), window_(window), alive_(std::make_shared<bool>(true)) {}
    ~WindowShakeVibrator() override { *alive_ = false; }  // a shake still queued stops
    void vibrate() override;

  private:
    AppProcess& app_;
    SDL_Window* window_;
    std::shared_ptr<bool> alive_;
};

// Reads the screen through a function of the front end (window or surface).
class RendererScreenCapture final : public ScreenCapture {
  public:
    explicit RendererScreenCapture(std::function<RgbPicture()> read) : read_(std::move(read)) {}
    RgbPicture capture() override { return read_(); }

  private:
    std::function<RgbPicture()> read_;
};

}  // namespace qv::desktop
