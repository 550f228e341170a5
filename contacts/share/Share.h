#pragma once
// One copy or share button: copies or shares the text of `MyInfoData`, shares
// the friend file, or shares a picture of the screen. Used on the own-code view
// and on the private-key view (where the text is the seed: never logged).
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class Share : public Component {
  public:
    static constexpr const char* kScreenshotName = "shared img.png";

    explicit Share(AppProcess& app) : app_(app) {}

    View* MyInfoData = nullptr;

    static constexpr int64_t kCopiedShownMs = 2000;

    void onEnable() override;  // "CopyBtn": hides its "CopiedText"
    void onDestroy() override;
    // Copies; "CopiedText" shows for kCopiedShownMs.
    void CopyText();
    void shareinfo();
    void ExportMyPrivateKey();
    void ExportFriendList();
    void TakeScreenshotAndShare();

    // Announces that the share sheet is about to pause the app, so the pause
    // does not lock it (the server connection clears it on resume).
    static void raiseShareFlag(AppProcess& app);
    // The picture share itself, for the end-of-frame routine: capture, PNG,
    // write "shared img.png" to the cache directory, share. Returns the path.
    static std::string writeScreenPicture(AppProcess& app);

  private:
    void shareTextAtEndOfFrame();
    void cancelHide();
    AppProcess& app_;
    Scheduler::TaskId hideCopied_ = 0;
};

}  // namespace qv
