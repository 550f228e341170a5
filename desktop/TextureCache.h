#pragma once
// GPU (or software) copies of the pictures views show, made on first use and
// dropped when no drawn frame has used them for a while. Burning pictures get
// a streaming texture refreshed as the burn moves.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Effects.h"
#include "platform/engine/View.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace qv::desktop {

class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Texture of a picture; crisp (nearest) when it is blown up, as QR codes are.
    SDL_Texture* picture(const std::shared_ptr<const Image>& image, bool crisp);
    // Texture of a picture burnt to progress p (0..1).
    SDL_Texture* burning(const std::shared_ptr<const Image>& image, const BurnEffect& effect,
                         float progress);
    // A quarter disc of this radius (output pixels), white with its coverage
    // as alpha, top left corner up; kept for the life of the cache.
    SDL_Texture* cornerMask(int radius);
    // Call after each drawn frame: forgets what went unused for a few frames.
    void endFrame();
    size_t size() const { return pictures_.size() + burns_.size(); }

  private:
    struct Entry {
        std::weak_ptr<const Image> image;
        SDL_Texture* texture = nullptr;
        bool crisp = false;
        uint64_t lastUsed = 0;
    };
    struct Burn {
        std::weak_ptr<const Image> image;
        SDL_Texture* texture = nullptr;
        std::vector<float> noise;
        std::vector<uint8_t> pixels;
        uint32_t seed = 0;
        float progress = -1;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<const Image*, Entry> pictures_;
    std::unordered_map<const Image*, Burn> burns_;
    std::unordered_map<int, SDL_Texture*> corners_;
    uint64_t frame_ = 0;
};

}  // namespace qv::desktop
