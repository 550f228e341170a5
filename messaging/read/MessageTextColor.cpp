/*
 * Turns the shown paper into a picture that can burn. Each update checks whether the paper has
 * text and is free of the background and loading views, then queues capturePaper for the end of
 * the frame. That step crops the picture of the whole screen to the paper's rectangle and hands it
 * to burningObj. ScreenCaptureControl in the shared MessagingState stops further captures until it
 * is cleared, as hiding the screen does.
 */
#include "messaging/read/MessageTextColor.h"

#include <algorithm>
#include <cmath>

#include "messaging/MessagingState.h"

namespace qv {
namespace {

constexpr float kScreenW = 390, kScreenH = 844;

// A missing view counts as hidden, so a null Background or LoadingAnimation does not hold the
// capture back, while a null Paper prevents it.
bool hidden(const View* v) {
    return !v || !v->activeInHierarchy();
}

}  // namespace

ScreenRect screenRectOf(const View& view) {
    // Sizes of 0 take the parent's size; the scene root fills the screen.
    std::vector<const View*> chain;
    for (const View* v = &view; v; v = v->parent()) chain.push_back(v);
    float cx = 0, cy = 0, w = kScreenW, h = kScreenH;  // centre, y up, from the screen centre
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const View* v = *it;
        if (!v->parent()) continue;
        cx += v->position.x;
        cy += v->position.y;
        if (v->size.x > 0) w = v->size.x;
        if (v->size.y > 0) h = v->size.y;
    }
    // Moves from the centre with y up to the top left with y down. A 300 x 400 view at (0, 50)
    // under the root gives x = 195 + 0 - 150 = 45 and y = 422 - 50 - 200 = 172.
    return {kScreenW / 2 + cx - w / 2, kScreenH / 2 - cy - h / 2, w, h};
}

Image cropToImage(const RgbPicture& screen, const ScreenRect& rect) {
    Image out;
    if (screen.width <= 0 || screen.height <= 0) return out;
    const float sx = static_cast<float>(screen.width) / kScreenW;
    const float sy = static_cast<float>(screen.height) / kScreenH;
    int x0 = static_cast<int>(rect.x * sx), y0 = static_cast<int>(rect.y * sy);
    int w = static_cast<int>(rect.w * sx), h = static_cast<int>(rect.h * sy);
    // The far edges come from the unclamped x0 and y0, so a part off the left or top is cut off
    // and not shifted inwards: x0 = -10 with w = 100 gives columns 0 to 89.
    int x1 = std::min(screen.width, x0 + w), y1 = std::min(screen.height, y0 + h);
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    if (x1 <= x0 || y1 <= y0) return out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* src = &screen.rgb[(static_cast<size_t>(y0 + y) * screen.width + x0) * 3];
        uint8_t* dst = &out.rgba[static_cast<size_t>(y) * out.width * 4];
        for (int x = 0; x < out.width; ++x) {
            dst[x * 4 + 0] = src[x * 3 + 0];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    }
    return out;
}

void MessageTextColor::awake() {
    messagingState(app_).paper = this;
}

void MessageTextColor::onDestroy() {
    // Clears the shared pointer only while it still points here, so a paper registered later is
    // kept.
    if (messagingState(app_).paper == this) messagingState(app_).paper = nullptr;
}

void MessageTextColor::onEnable() {
    MakeButtonInteractable();
    if (MsgText) MsgText->textColor = Color{1, 1, 1, 1};
}

void MessageTextColor::onDisable() {
    MessagingState& state = messagingState(app_);
    if (MessageText) MessageText->text.clear();
    if (MsgText) MsgText->text.clear();
    messageData(app_).clear();
    state.ScreenCaptureControl = false;
    state.confirmPending = false;
    // The picture has two owners, this field and burningObj, and both must let go before its
    // pixels are freed.
    MessageContentCapture.reset();
    if (burningObj) burningObj->image.reset();
}

void MessageTextColor::CaptureAfterAnimation() {
    MessagingState& state = messagingState(app_);
    if (!hidden(Background) || !hidden(LoadingAnimation) || state.ScreenCaptureControl) return;
    if (!MsgText || MsgText->text.empty() || hidden(Paper)) return;
    state.ScreenCaptureControl = true;
    // The capture service draws the scene as it is now: at the end of this
    // frame the paper shows exactly what the user sees.
    app_.scheduler().atEndOfFrame([this] { capturePaper(); });
}

void MessageTextColor::capturePaper() {
    if (!app_.screenCapture || !Paper) return;
    // The state is checked again because the paper may have been hidden or covered since update
    // queued this call.
    if (hidden(Paper) || !hidden(LoadingAnimation)) {
        messagingState(app_).ScreenCaptureControl = false;  // covered: try again
        return;
    }
    RgbPicture screen = app_.screenCapture->capture();
    auto picture = std::make_shared<Image>(cropToImage(screen, screenRectOf(*Paper)));
    std::fill(screen.rgb.begin(), screen.rgb.end(), 0);  // it showed the note's text
    MessageContentCapture = picture;
    if (burningObj) burningObj->image = picture;
}

void MessageTextColor::MakeButtonInteractable() {
    for (View* b : {ConfirmButton, ReplyButton, ExitButton, BackButton, ReportButton})
        if (b) b->interactable = true;
}

}  // namespace qv
