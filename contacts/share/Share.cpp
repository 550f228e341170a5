/*
 * Carries out the copy and share buttons. Copying happens at once and shows a label that a
 * scheduled task hides again. Shares are queued for the end of the frame, and those of text and of
 * the friend list raise the share flag before queuing.
 */
#include "contacts/share/Share.h"

#include "contacts/store/SaveFriendData.h"
#include "platform/image/Png.h"
#include "server_link/ServerCommunication.h"

namespace qv {

void Share::raiseShareFlag(AppProcess& app) {
    ServerCommunication::shared(app).is_shared_cliked = true;
}

void Share::onEnable() {
    if (view().name == "CopyBtn")
        if (View* copied = view().child("CopiedText")) copied->setActive(false);
}

void Share::cancelHide() {
    // An id of 0 means no hide is pending, so calling this twice is harmless.
    if (hideCopied_) app_.scheduler().cancel(hideCopied_);
    hideCopied_ = 0;
}

void Share::onDestroy() {
    // The pending task holds `this` and the label's pointer, so it must not outlive the component.
    cancelHide();
}

void Share::CopyText() {
    if (!MyInfoData || !app_.clipboard) return;
    app_.clipboard->setText(MyInfoData->text);
    View* copied = view().child("CopiedText");
    if (!copied) return;
    copied->setActive(true);
    // A second press restarts the full time: pressed at 0 and 1500 ms, the label hides at 3500,
    // not at 2000.
    cancelHide();
    hideCopied_ = app_.scheduler().after(kCopiedShownMs, [this, copied] {
        hideCopied_ = 0;
        copied->setActive(false);
    });
}

void Share::shareTextAtEndOfFrame() {
    raiseShareFlag(app_);
    std::string text = MyInfoData ? MyInfoData->text : std::string();
    // The task captures the app and a copy of the text, not `this`, so it still works if this
    // component is destroyed before the frame ends.
    AppProcess* app = &app_;
    app_.scheduler().atEndOfFrame([app, text] {
        if (app->shareSheet) app->shareSheet->shareText(text, "");
    });
}

void Share::shareinfo() {
    shareTextAtEndOfFrame();
}
void Share::ExportMyPrivateKey() {
    shareTextAtEndOfFrame();
}

void Share::ExportFriendList() {
    raiseShareFlag(app_);
    AppProcess* app = &app_;
    app_.scheduler().atEndOfFrame([app] {
        // The file as the app keeps it: a start-up load still running first
        // orders it (or sets a damaged one aside).
        SaveFriendData::finishLoading(*app);
        std::string path = SaveFriendData::friendFilePath(*app);
        if (app->files().exists(path) && app->shareSheet) app->shareSheet->shareFile(path, "");
    });
}

std::string Share::writeScreenPicture(AppProcess& app) {
    // Without a capture service the picture is empty, encodePng throws PngError, and nothing is
    // written.
    RgbPicture picture = app.screenCapture ? app.screenCapture->capture() : RgbPicture{};
    std::string path = app.dirs.temporaryCachePath + "/" + kScreenshotName;
    app.files().writeBytes(path, encodePng(picture), /*ownerOnly=*/true);
    return path;
}

void Share::TakeScreenshotAndShare() {
    AppProcess* app = &app_;
    app_.scheduler().atEndOfFrame([app] {
        try {
            std::string path = writeScreenPicture(*app);
            if (app->shareSheet) app->shareSheet->shareFile(path, "My QR Code");
        } catch (const std::runtime_error& e) {
            app->log().write(std::string("Screen picture not shared: ") + e.what());
        }
    });
}

}  // namespace qv
