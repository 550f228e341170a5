#include "desktop/Fonts.h"

#include <imgui.h>

#include "platform/storage/Files.h"

namespace qv::desktop {
namespace {

// Latin with its supplements and extensions, Greek, Cyrillic with its
// supplement, general punctuation (dashes, quotes, bullet, ellipsis), the euro.
const ImWchar kRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F,
                           0x2000, 0x206F, 0x20AC, 0x20AC, 0};
// Logical sizes baked; texts between them are scaled from the next larger one.
const float kSizes[] = {12, 16, 21, 28, 40};

}  // namespace

bool FontSet::build(ImFontAtlas& atlas, float pixelScale, const std::string& fontFile) {
    atlas.Clear();
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    fonts_.clear();
    scale_ = pixelScale;
    const bool haveFile = files::exists(fontFile);
    for (float size : kSizes) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        ImFont* f = nullptr;
        if (haveFile)
            f = atlas.AddFontFromFileTTF(fontFile.c_str(), size * pixelScale, &cfg, kRanges);
        if (!f) {
            cfg.SizePixels = size * pixelScale;
            f = atlas.AddFontDefault(&cfg);
        }
        fonts_.push_back(f);
    }
    atlas.Build();
    return haveFile;
}

ImFont* FontSet::pick(float pixelSize) const {
    for (ImFont* f : fonts_)
        if (f->FontSize >= pixelSize * 0.95f) return f;
    return fonts_.empty() ? nullptr : fonts_.back();
}

}  // namespace qv::desktop
