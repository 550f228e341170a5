#pragma once
// The renderer drawing into memory: an SDL surface with SDL's software
// renderer, which needs no display. Screenshots and the headless screen
// capture come from here, drawn by the same code as the window.
#include <memory>

#include "desktop/RenderContext.h"

struct SDL_Surface;

namespace qv::desktop {

class SoftwareSurface {
  public:
    // scale: output pixels per logical pixel (1 gives 390 x 844).
    SoftwareSurface(AppProcess& app, float scale = 1);
    ~SoftwareSurface();
    SoftwareSurface(const SoftwareSurface&) = delete;
    SoftwareSurface& operator=(const SoftwareSurface&) = delete;

    RenderContext& context() { return *context_; }
    // Draws the current scene and reads it back.
    RgbPicture capture(RenderMode mode = RenderMode::Still);

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<RenderContext> context_;
};

}  // namespace qv::desktop
