/*
 * Carries out the desktop side of what the app asks of its platform. Clipboard calls go straight
 * to SDL, shared files are copied into a folder through the process's file layer, and a web
 * address is checked before it becomes an argument of a separately started program. The shake
 * reads the window's position once, then leaves a series of timed moves with the scheduler.
 * Failures of sharing and opening end in the log, not in an exception or a result.
 */
#include "desktop/DesktopServices.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/AppProcess.h"

namespace qv::desktop {

void SdlClipboard::setText(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

std::string SdlClipboard::getText() {
    char* t = SDL_GetClipboardText();
    // SDL hands over a buffer that the caller must free, so the text is copied out first; null
    // becomes an empty string.
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
}

std::string shareFolderOf(const AppProcess& app) {
    return app.config.shareFolder.empty() ? app.dataPath("/shared") : app.config.shareFolder;
}

void FolderShareSheet::shareText(const std::string& text, const std::string& /*subject*/) {
    if (app_.clipboard) app_.clipboard->setText(text);
    app_.log().write("Share: text copied to the clipboard");
}

void FolderShareSheet::shareFile(const std::string& path, const std::string& /*subject*/) {
    try {
        app_.files().ensureDirectory(folder_);
        // Only the last path component is kept: "/a/b/pic.png" is written as folder_ + "/pic.png".
        const std::string name = std::filesystem::path(path).filename().string();
        const std::string target = folder_ + "/" + name;
        app_.files().writeBytes(target, app_.files().readBytes(path), true);
        app_.log().write("Share: saved " + target);
    } catch (const std::exception& e) {
        app_.log().write(std::string("Share failed: ") + e.what());
    }
}

bool isOpenableUrl(const std::string& url) {
    // Read as unsigned, since bytes of 0x80 and above in UTF-8 text would be negative in a signed
    // char and count as control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    return (starts("https://") || starts("http://") || starts("mailto:")) && url.size() < 4096;
}

bool spawnDetached(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFd[2];  // tells the parent whether exec worked
    // Close-on-exec makes the pipe a signal: a successful exec closes the last write end and the
    // parent reads 0 bytes, while a failed one sends 1 byte.
    if (pipe2(pipeFd, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFd[0]);
        close(pipeFd[1]);
        return false;
    }
    if (child == 0) {
        // The child forks the program and leaves at once, so the program is
        // adopted by init and the app never has to wait for it.
        close(pipeFd[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        const char failed = 1;
        (void)!write(pipeFd[1], &failed, 1);
        _exit(127);
    }
    // The parent's own write end must go first, or the read below would never see end of file.
    close(pipeFd[1]);
    int status = 0;
    waitpid(child, &status, 0);
    char failed = 0;
    const ssize_t n = read(pipeFd[0], &failed, 1);
    close(pipeFd[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

void XdgUrlOpener::open(const std::string& url) {
    if (!isOpenableUrl(url)) {
        app_.log().write("Open URL refused: not a web address");
        return;
    }
    if (!spawnDetached({program_, url})) app_.log().write("Open URL failed: " + program_);
}

void WindowShakeVibrator::vibrate() {
    if (!window_) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    const int offsets[] = {6, -6, 4, -4, 0};
    int64_t at = 0;
    // The delays add up to 30, 60, 90, 120 and 150; the last offset, 0, puts the window back at x.
    for (int dx : offsets) {
        at += 30;
        SDL_Window* w = window_;
        app_.scheduler().afterPersistent(at, [w, x, y, dx, alive = alive_] {
            if (*alive) SDL_SetWindowPosition(w, x + dx, y);
        });
    }
}

}  // namespace qv::desktop
