/*
 * Turns shared images into SDL textures, keyed by the image's address and checked against a weak
 * reference, so the cache never keeps an image alive. A lookup validates the pixel buffer,
 * discards a texture left by another image, creates one if needed and stamps it with the current
 * frame number. endFrame advances that number and destroys what is stale, so a returned pointer
 * should not be kept past it.
 */
#include "desktop/TextureCache.h"

#include <SDL.h>

#include "desktop/BurnFrame.h"
#include "desktop/RoundShapes.h"

namespace qv::desktop {
namespace {

constexpr uint64_t kKeepFrames = 120;

// Compares ownership rather than addresses: a new image may be allocated where a freed one was,
// and would otherwise get the old picture.
bool sameImage(const std::weak_ptr<const Image>& held, const std::shared_ptr<const Image>& img) {
    return !held.owner_before(img) && !img.owner_before(held) && !held.expired();
}

}  // namespace

// Runs while the renderer still exists, since destroying a renderer frees its textures too.
TextureCache::~TextureCache() {
    for (auto& [k, e] : pictures_) SDL_DestroyTexture(e.texture);
    for (auto& [k, b] : burns_) SDL_DestroyTexture(b.texture);
    for (auto& [k, t] : corners_) SDL_DestroyTexture(t);
}

SDL_Texture* TextureCache::cornerMask(int radius) {
    if (radius <= 0) return nullptr;
    auto it = corners_.find(radius);
    if (it != corners_.end()) return it->second;
    const std::vector<uint8_t> alpha = cornerCoverage(radius);
    std::vector<uint8_t> rgba(alpha.size() * 4, 255);
    // Only the alpha byte varies: coverage value 2 goes to byte 11, the rest stay 255.
    for (size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                         SDL_TEXTUREACCESS_STATIC, radius, radius);
    // A failure is not cached, so the next call tries again.
    if (!tex) return nullptr;
    SDL_UpdateTexture(tex, nullptr, rgba.data(), radius * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);  // drawn one to one
    corners_.emplace(radius, tex);
    return tex;
}

SDL_Texture* TextureCache::picture(const std::shared_ptr<const Image>& image, bool crisp) {
    // SDL reads height rows of width * 4 bytes, so a buffer of another size is refused before
    // upload.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4)
        return nullptr;
    auto it = pictures_.find(image.get());
    if (it != pictures_.end() && !sameImage(it->second.image, image)) {
        SDL_DestroyTexture(it->second.texture);
        pictures_.erase(it);
        it = pictures_.end();
    }
    if (it == pictures_.end()) {
        SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, image->width, image->height);
        if (!tex) return nullptr;
        SDL_UpdateTexture(tex, nullptr, image->rgba.data(), image->width * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        // Stored with the opposite of the wanted crispness, so that the check below sets the scale
        // mode on a new texture too.
        it = pictures_.emplace(image.get(), Entry{image, tex, !crisp, 0}).first;
    }
    Entry& e = it->second;
    if (e.crisp != crisp) {
        SDL_SetTextureScaleMode(e.texture, crisp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        e.crisp = crisp;
    }
    e.lastUsed = frame_;
    return e.texture;
}

SDL_Texture* TextureCache::burning(const std::shared_ptr<const Image>& image,
                                   const BurnEffect& effect, float progress) {
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4)
        return nullptr;
    auto it = burns_.find(image.get());
    if (it != burns_.end() &&
        (!sameImage(it->second.image, image) || it->second.seed != effect.seed)) {
        SDL_DestroyTexture(it->second.texture);
        burns_.erase(it);
        it = burns_.end();
    }
    if (it == burns_.end()) {
        Burn b;
        b.image = image;
        b.seed = effect.seed;
        b.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                      SDL_TEXTUREACCESS_STREAMING, image->width, image->height);
        if (!b.texture) return nullptr;
        SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(b.texture, SDL_ScaleModeLinear);
        b.noise = burnNoise(image->width, image->height, effect.seed);
        it = burns_.emplace(image.get(), std::move(b)).first;
    }
    Burn& b = it->second;
    // Pixels are recomputed only when the burn has moved. A new entry starts at -1, outside 0..1,
    // so its first call fills the texture.
    if (b.progress != progress) {
        burnFrame(*image, b.noise, progress, effect.emberWidth, b.pixels);
        SDL_UpdateTexture(b.texture, nullptr, b.pixels.data(), image->width * 4);
        b.progress = progress;
    }
    b.lastUsed = frame_;
    return b.texture;
}

void TextureCache::endFrame() {
    ++frame_;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // A picture last used in frame 10 survives until frame_ reaches 131, a difference of 121.
        // One whose image is gone is dropped at once, as no lookup can match it again.
        if (frame_ - it->second.lastUsed > kKeepFrames || it->second.image.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = burns_.begin(); it != burns_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames || it->second.image.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = burns_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace qv::desktop
