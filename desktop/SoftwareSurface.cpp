/*
 * Renders the scene into a 32-bit memory surface, ready after construction; each capture draws
 * afresh, then reads the pixels back.
 */
#include "desktop/SoftwareSurface.h"

#include <SDL.h>

#include <cmath>
#include <stdexcept>

namespace qv::desktop {

SoftwareSurface::SoftwareSurface(AppProcess& app, float scale) {
    // Rounded to whole pixels: at scale 1.25 the 390 x 844 screen becomes 488 x 1055.
    const int w = static_cast<int>(std::lround(kScreenWidth * scale));
    const int h = static_cast<int>(std::lround(kScreenHeight * scale));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) throw std::runtime_error(std::string("no drawing surface: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        // A throwing constructor gets no destructor call, so the surface is freed here.
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
    }
    context_ = std::make_unique<RenderContext>(app, renderer_, w, h);
}

SoftwareSurface::~SoftwareSurface() {
    // Users go before what they use: context, renderer, surface.
    context_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

RgbPicture SoftwareSurface::capture(RenderMode mode) {
    context_->render(mode, {}, nullptr);
    return context_->readPixels();
}

}  // namespace qv::desktop
