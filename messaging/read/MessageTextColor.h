#pragma once
// The reading screen's paper: captured once per note as a picture (what the
// burn consumes), emptied when the screen is hidden, buttons made usable and
// the text white again when it is shown.
#include <memory>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class MessageTextColor : public Component {
  public:
    explicit MessageTextColor(AppProcess& app) : app_(app) {}

    View* MsgText = nullptr;
    View* MessageText = nullptr;
    std::shared_ptr<const Image> MessageContentCapture;
    View* burningObj = nullptr;  // draws the captured picture with the burn
    View* Paper = nullptr;
    View* LoadingAnimation = nullptr;
    View* Background = nullptr;
    View* ConfirmButton = nullptr;
    View* ReplyButton = nullptr;
    View* ExitButton = nullptr;
    View* BackButton = nullptr;
    View* ReportButton = nullptr;

    void awake() override;
    void onDestroy() override;
    void onEnable() override;
    void onDisable() override;
    void update(float) override { CaptureAfterAnimation(); }

    void CaptureAfterAnimation();
    void MakeButtonInteractable();
    // The capture itself, once the frame with the paper has been drawn.
    void capturePaper();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(MsgText, "MsgText");
        need(burningObj, "burningObj");
        need(Paper, "Paper");
        need(LoadingAnimation, "LoadingAnimation");
        need(ConfirmButton, "ConfirmButton");
        need(ReplyButton, "ReplyButton");
        need(ExitButton, "ExitButton");
        need(BackButton, "BackButton");
        need(ReportButton, "ReportButton");
    }
};

// The rectangle of a view on the logical screen (390 x 844, origin top left,
// y down), from the positions and sizes up its ancestors.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
};
ScreenRect screenRectOf(const View& view);

// The part of a screen picture under rect (logical units scaled to the
// picture's pixels), as an RGBA image. Parts outside the picture are cut off.
Image cropToImage(const RgbPicture& screen, const ScreenRect& rect);

}  // namespace qv
