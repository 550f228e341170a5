#pragma once
// The one place that turns the current scene into pixels: an ImGui context on
// an SDL renderer (a window's, or a software one on a plain surface), the
// fonts, the picture textures and the text editor. The phone's logical screen
// (390 x 844) is fitted into the output and centred.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Fonts.h"
#include "desktop/ImGuiFeed.h"
#include "desktop/Layout.h"
#include "desktop/SceneDrawer.h"
#include "desktop/TextureCache.h"
#include "desktop/WideChars.h"
#include "platform/services/Services.h"

struct SDL_Renderer;
struct ImGuiContext;

namespace qv {
class AppProcess;
}

namespace qv::desktop {

class RenderContext {
  public:
    RenderContext(AppProcess& app, SDL_Renderer* renderer, int outputWidth, int outputHeight);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    void setOutputSize(int width, int height);
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }
    float scale() const { return scale_; }   // output pixels per logical pixel
    Vec2 origin() const { return origin_; }  // output pixel of the logical top left
    Vec2 toLogical(Vec2 outputPixel) const;

    // Draws the current scene into the renderer (no present). Live frames run
    // the text editor on the feed's input; stills leave the editor untouched.
    void render(RenderMode mode, const Interaction& ui, ImGuiFeed* feed);
    // The phone area of what was last rendered, 24-bit RGB, rows top to bottom.
    RgbPicture readPixels() const;

    uint64_t renders() const { return renders_; }
    // Whether the editor holds an input field after the last live frame.
    bool editing() const { return editor_ != nullptr; }
    const View* editingView() const { return editor_; }
    const FontSet& fonts() const { return fonts_; }
    // Characters shown so far that no font draws.
    std::vector<char32_t> undrawn() const { return fonts_.undrawn(wide_); }

  private:
    void applyActions(std::vector<EditAction>& actions);
    static const char* getClipboard(void* self);
    static void setClipboard(void* self, const char* text);

    AppProcess& app_;
    SDL_Renderer* renderer_;
    ImGuiContext* imgui_ = nullptr;
    WideChars wide_;
    FontSet fonts_;
    TextureCache textures_;
    int outW_ = 0, outH_ = 0;
    float scale_ = 1;
    Vec2 origin_;
    uint64_t renders_ = 0;
    const View* editor_ = nullptr;
    std::string clipboardText_;
    std::chrono::steady_clock::time_point lastFrame_;
};

}  // namespace qv::desktop
