/*
 * Draws one frame: lays out the current scene, sees that the fonts hold its characters, lets
 * drawScene fill an ImGui frame, and renders that over a plain phone area on the SDL renderer.
 * Each instance has its own ImGui context; the constructor, the destructor and render make it
 * current and then put the previous one back. setOutputSize fixes the scale and origin that
 * drawing, toLogical and readPixels share. Edits gathered while drawing are applied at the very
 * end, since their handlers may change the scene.
 */
#include "desktop/RenderContext.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "platform/AppProcess.h"

namespace qv::desktop {
namespace {

const SDL_Color kLetterbox{24, 24, 28, 255};
const SDL_Color kPhone{255, 255, 255, 255};

}  // namespace

RenderContext::RenderContext(AppProcess& app, SDL_Renderer* renderer, int w, int h)
    : app_(app), renderer_(renderer), textures_(renderer) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigInputTextCursorBlink = true;
    io.ClipboardUserData = this;
    io.GetClipboardTextFn = &RenderContext::getClipboard;
    io.SetClipboardTextFn = &RenderContext::setClipboard;
    mapEditorKeys(io);
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0;
    style.FrameBorderSize = 0;
    style.ItemSpacing = ImVec2(0, 0);
    style.AntiAliasedFill = true;
    ImGui_ImplSDLRenderer_Init(renderer_);
    setOutputSize(w, h);
    lastFrame_ = std::chrono::steady_clock::now();
    ImGui::SetCurrentContext(previous);
}

RenderContext::~RenderContext() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    ImGui::GetIO().ClipboardUserData = nullptr;
    // The backend keeps its data in the current context, so it shuts down while that context is
    // current and before it is destroyed.
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui::DestroyContext(imgui_);
    // If this context was the current one it is gone now, so null is set instead of a dangling
    // pointer.
    ImGui::SetCurrentContext(previous == imgui_ ? nullptr : previous);
}

const char* RenderContext::getClipboard(void* self) {
    auto* rc = static_cast<RenderContext*>(self);
    // ImGui gets a bare pointer, so the text is kept in a member; it stays valid until the next
    // request.
    rc->clipboardText_ =
        rc->wide_.toImGui(rc->app_.clipboard ? rc->app_.clipboard->getText() : std::string());
    return rc->clipboardText_.c_str();
}

void RenderContext::setClipboard(void* self, const char* text) {
    auto* rc = static_cast<RenderContext*>(self);
    if (rc->app_.clipboard) rc->app_.clipboard->setText(rc->wide_.fromImGui(text ? text : ""));
}

void RenderContext::setOutputSize(int w, int h) {
    // At least 1 x 1, which keeps scale_ above zero for the divisions in toLogical.
    outW_ = std::max(1, w);
    outH_ = std::max(1, h);
    // The smaller ratio lets the whole phone fit: an output of 1000 x 844 gives min(2.56, 1) = 1
    // and the origin (305, 0).
    scale_ = std::min(static_cast<float>(outW_) / kScreenWidth,
                      static_cast<float>(outH_) / kScreenHeight);
    origin_ = {std::floor((static_cast<float>(outW_) - kScreenWidth * scale_) / 2),
               std::floor((static_cast<float>(outH_) - kScreenHeight * scale_) / 2)};
}

// The inverse of origin_ + p * scale_. Nothing is clamped, so a point in the letterbox comes out
// below 0 or beyond the logical size.
Vec2 RenderContext::toLogical(Vec2 p) const {
    return {(p.x - origin_.x) / scale_, (p.y - origin_.y) / scale_};
}

void RenderContext::render(RenderMode mode, const Interaction& ui, ImGuiFeed* feed) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();

    View* root = app_.scenes().root();
    SceneLayout layout = root ? layoutScene(*root) : SceneLayout{};
    const bool live = mode == RenderMode::Live;
    // Glyphs are loaded as new characters appear on screen or are typed.
    bool newGlyphs = false;
    for (const LaidOutView& item : layout.items) {
        const View& v = *item.view;
        // With |= the right side runs even when newGlyphs is already true, so one rebuild can take
        // in the texts of the whole frame.
        if (!v.text.empty()) newGlyphs |= fonts_.need(wide_.toImGui(v.text), wide_);
        if (v.kind == ViewKind::Input && !v.placeholder.empty())
            newGlyphs |= fonts_.need(wide_.toImGui(v.placeholder), wide_);
    }
    if (live && feed)
        feed->forEachText(
            [&](const std::string& t) { newGlyphs |= fonts_.need(wide_.toImGui(t), wide_); });
    const bool rebuildFonts = newGlyphs || std::fabs(fonts_.builtScale() - scale_) > 0.01f;
    // ImGui locks the font atlas from NewFrame to Render, so it is rebuilt before the frame
    // starts. The old texture goes first; the backend's NewFrame makes a new one when it has none.
    if (rebuildFonts) {
        ImGui_ImplSDLRenderer_DestroyFontsTexture();
        fonts_.build(*io.Fonts, scale_, wide_);
    }
    const auto now = std::chrono::steady_clock::now();
    // ImGui asserts that the step is above zero, and a long pause counts as a quarter of a second
    // at most.
    io.DeltaTime = std::clamp(std::chrono::duration<float>(now - lastFrame_).count(), 1e-4f, 0.25f);
    lastFrame_ = now;
    io.DisplaySize = ImVec2(static_cast<float>(outW_), static_cast<float>(outH_));
    // Input has to be in io before NewFrame, which is where ImGui takes it up.
    if (live && feed) feed->apply(io, origin_, scale_, wide_);

    ImGui_ImplSDLRenderer_NewFrame();
    ImGui::NewFrame();

    // The field the editor held may have gone with a scene change or been hidden.
    const View* activeEditor = editor_ && layout.find(editor_) ? editor_ : nullptr;
    if (live && ui.blur && activeEditor) ImGui::ClearActiveID();
    // A still draws its fields as plain text, and ImGui drops an active id whose item is not
    // submitted. Keeping it alive lets the editor carry on in the next live frame.
    if (!live) {
        if (ImGuiID id = ImGui::GetActiveID()) ImGui::KeepAliveID(id);
    }

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##scene", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing);
    std::vector<EditAction> actions;
    DrawEnv env;
    env.drawList = ImGui::GetWindowDrawList();
    env.origin = origin_;
    env.scale = scale_;
    env.fonts = &fonts_;
    env.textures = &textures_;
    env.wide = &wide_;
    env.mode = mode;
    env.ui = ui;
    // Only the copy in env forgets a view that the layout does not hold; the caller's ui stays as
    // it was.
    if (env.ui.editing && !layout.find(env.ui.editing)) env.ui.editing = nullptr;
    if (env.ui.pressed && !layout.find(env.ui.pressed)) env.ui.pressed = nullptr;
    env.activeEditor = activeEditor;
    env.actions = &actions;
    // The draw list keeps pointers to these elements, and a deque does not move them on push_back.
    // It must live until RenderDrawData has run the callbacks.
    std::deque<SolidFill> solids;
    env.renderer = renderer_;
    env.solids = &solids;
    drawScene(layout, env);
    if (live && ui.blur && ui.blurEnded && activeEditor)  // ended once already, by the press
        std::erase_if(actions, [activeEditor](const EditAction& a) {
            return a.view == activeEditor && a.kind == EditAction::EndEdit;
        });
    ImGui::End();
    ImGui::Render();
    io.Fonts->ClearTexData();  // the texture holds the glyphs; the CPU copy is not needed
    // Baking the glyphs (and, before the first frame, building the scene) frees
    // megabytes in small pieces that malloc would keep for itself: hand them
    // back once, not every frame.
    if (rebuildFonts) ::malloc_trim(0);

    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Rect phone{static_cast<int>(origin_.x), static_cast<int>(origin_.y),
                   static_cast<int>(std::lround(kScreenWidth * scale_)),
                   static_cast<int>(std::lround(kScreenHeight * scale_))};
    // A phone area that covers the whole output makes the clear needless, as the fill below paints
    // it all.
    if (phone.x > 0 || phone.y > 0 || phone.w < outW_ || phone.h < outH_) {
        SDL_SetRenderDrawColor(renderer_, kLetterbox.r, kLetterbox.g, kLetterbox.b, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawColor(renderer_, kPhone.r, kPhone.g, kPhone.b, 255);
    SDL_RenderFillRect(renderer_, &phone);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    textures_.endFrame();
    ++renders_;

    if (live) {
        // Null when no field was active in this frame, so the end of an edit also clears editor_.
        editor_ = env.editorNow;
        if (editor_) const_cast<View*>(editor_)->focused = true;
    }
    ImGui::SetCurrentContext(previous);
    applyActions(actions);
}

void RenderContext::applyActions(std::vector<EditAction>& actions) {
    for (EditAction& a : actions) {
        // A handler of an earlier action may have hidden or destroyed the field.
        View* root = app_.scenes().root();
        if (!root) return;
        // Laid out afresh for each action. a.view may dangle by now, so it serves only as a key
        // until the lookup finds it; an edit of a field that is gone is dropped.
        SceneLayout now = layoutScene(*root);
        const LaidOutView* item = now.find(a.view);
        if (!item) continue;
        if (a.kind == EditAction::Changed)
            item->view->setInputText(a.text);
        else
            item->view->endEdit();
    }
}

RgbPicture RenderContext::readPixels() const {
    RgbPicture p;
    p.width = static_cast<int>(std::lround(kScreenWidth * scale_));
    p.height = static_cast<int>(std::lround(kScreenHeight * scale_));
    // Keeps the rectangle inside the output, whatever the rounding of size and origin gives.
    p.width = std::min(p.width, outW_ - static_cast<int>(origin_.x));
    p.height = std::min(p.height, outH_ - static_cast<int>(origin_.y));
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    SDL_Rect r{static_cast<int>(origin_.x), static_cast<int>(origin_.y), p.width, p.height};
    // Rows are packed without padding, width * 3 bytes each. A failed read gives a black picture
    // of the same size.
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGB24, p.rgb.data(), p.width * 3) != 0)
        std::fill(p.rgb.begin(), p.rgb.end(), 0);
    return p;
}

}  // namespace qv::desktop
