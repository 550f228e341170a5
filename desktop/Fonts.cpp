#include "desktop/Fonts.h"

#include <fcntl.h>
#include <ft2build.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "desktop/WideChars.h"
#include "platform/theme/Theme.h"

namespace qv::desktop {
namespace {

// What the atlas starts with: ASCII and Latin-1, general punctuation, the
// euro. Latin extensions, Greek and Cyrillic join it as they appear, like the
// other scripts: each of them at five sizes is megabytes of texture.
const ImWchar kBaseRanges[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0x20AC, 0x20AC, 0};
// Logical sizes baked; texts between them are scaled from the next larger one.
const float kSizes[] = {12, 16, 21, 28, 40};

// A font file mapped read-only: FreeType touches only the tables it needs, so
// a 20 MB CJK collection costs little memory until its glyphs are used.
struct MappedFile {
    void* data = nullptr;
    size_t size = 0;
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p =
                ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                data = p;
                size = static_cast<size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data) ::munmap(data, size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
};

bool inBlocks(const std::vector<std::pair<char32_t, char32_t>>& blocks, char32_t c) {
    return std::any_of(blocks.begin(), blocks.end(),
                       [c](const auto& b) { return c >= b.first && c <= b.second; });
}

// Ranges (pairs, zero-ended) of the asked code points that pass `keep`.
template <typename Keep>
std::vector<ImWchar> rangesOf(const std::vector<bool>& asked, Keep keep) {
    std::vector<ImWchar> out;
    for (char32_t c = 1; c < asked.size(); ++c) {
        if (!asked[c] || !keep(c)) continue;
        if (!out.empty() && out.back() + 1u == c) {
            out.back() = static_cast<ImWchar>(c);
        } else {
            out.push_back(static_cast<ImWchar>(c));
            out.push_back(static_cast<ImWchar>(c));
        }
    }
    out.push_back(0);
    return out;
}

// A colour emoji at its font's one bitmap size, straight (not premultiplied) RGBA.
struct Emoji {
    int width = 0, height = 0, strike = 0;
    std::vector<uint8_t> rgba;
};

}  // namespace

struct FontSet::Files {
    std::vector<std::unique_ptr<MappedFile>> text;  // index 0: the main text font
    std::vector<const FontFile*> textInfo;
    // Line height (ascender + descender) in em of each text font: ImGui sizes
    // a font by it, so fonts with tall lines (CJK) drew their letters smaller.
    std::vector<float> lineEm;
    std::unique_ptr<MappedFile> emojiFile;
    FT_Library ft = nullptr;
    FT_Face emoji = nullptr;

    Files() {
        for (const FontFile& f : theme::kFontFiles) {
            text.push_back(std::make_unique<MappedFile>(f.path));
            textInfo.push_back(&f);
        }
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
        for (size_t i = 0; i < text.size(); ++i) lineEm.push_back(lineHeightEm(i));
        emojiFile = std::make_unique<MappedFile>(theme::kEmojiFont);
        if (emojiFile->data && ft) {
            if (FT_New_Memory_Face(ft, static_cast<const FT_Byte*>(emojiFile->data),
                                   static_cast<FT_Long>(emojiFile->size), 0, &emoji) != 0 ||
                emoji->num_fixed_sizes < 1 || FT_Select_Size(emoji, 0) != 0) {
                if (emoji) FT_Done_Face(emoji);
                emoji = nullptr;
            }
        }
    }
    ~Files() {
        if (emoji) FT_Done_Face(emoji);
        if (ft) FT_Done_FreeType(ft);
    }

    float lineHeightEm(size_t i) const {
        FT_Face face = nullptr;
        if (!ft || !text[i]->data ||
            FT_New_Memory_Face(ft, static_cast<const FT_Byte*>(text[i]->data),
                               static_cast<FT_Long>(text[i]->size), textInfo[i]->faceIndex,
                               &face) != 0)
            return 0;
        const float em = face->units_per_EM > 0
                             ? static_cast<float>(face->ascender - face->descender) /
                                   static_cast<float>(face->units_per_EM)
                             : 0;
        FT_Done_Face(face);
        return em;
    }
    // The size to ask of font i for its letters to match the main font's at px.
    float sizeFor(size_t i, float px) const {
        if (i == 0 || lineEm[0] <= 0 || lineEm[i] <= 0) return px;
        return px * lineEm[i] / lineEm[0];
    }

    bool emojiHas(char32_t c) const { return emoji && FT_Get_Char_Index(emoji, c) != 0; }

    Emoji loadEmoji(char32_t c) const {
        Emoji e;
        if (!emoji || FT_Load_Char(emoji, c, FT_LOAD_COLOR) != 0) return e;
        const FT_Bitmap& b = emoji->glyph->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_BGRA || b.width == 0 || b.rows == 0) return e;
        e.width = static_cast<int>(b.width);
        e.height = static_cast<int>(b.rows);
        e.strike = emoji->size->metrics.y_ppem;
        e.rgba.resize(static_cast<size_t>(e.width) * e.height * 4);
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                const uint8_t* s = b.buffer + y * b.pitch + x * 4;  // B G R A, premultiplied
                uint8_t* d = &e.rgba[(static_cast<size_t>(y) * e.width + x) * 4];
                const int a = s[3];
                auto un = [a](int v) { return a ? std::min(255, v * 255 / a) : 0; };
                d[0] = static_cast<uint8_t>(un(s[2]));
                d[1] = static_cast<uint8_t>(un(s[1]));
                d[2] = static_cast<uint8_t>(un(s[0]));
                d[3] = static_cast<uint8_t>(a);
            }
        return e;
    }
};

FontSet::FontSet()
    : files_(std::make_unique<Files>()), asked_(0x10000, false), seen_(0x10000, false) {
    for (const ImWchar* r = kBaseRanges; r[0]; r += 2)
        for (char32_t c = r[0]; c <= r[1]; ++c) asked_[c] = true;
}

FontSet::~FontSet() = default;

bool FontSet::need(std::string_view imguiText, const WideChars& wide) {
    forEachCodePoint(imguiText, [&](char32_t c) {
        if (c < 0x20 || c > 0xFFFF) return;
        seen_[c] = true;
        if (wide.realOf(c)) {
            if (wide.size() > builtStandIns_) dirty_ = true;
            return;
        }
        if (asked_[c]) return;
        asked_[c] = true;
        ++extra_;
        dirty_ = true;
    });
    return dirty_;
}

// ImGui copies font data it does not own, once per size: 20 MB of CJK font
// five times over. It is handed our mapping as its own instead, and disowned
// again once built, so that it never frees (or copies) what we mapped.
static void disownFontData(ImFontAtlas& atlas) {
    for (ImFontConfig& cfg : atlas.ConfigData) cfg.FontDataOwnedByAtlas = false;
}

bool FontSet::build(ImFontAtlas& atlas, float pixelScale, const WideChars& wide) {
    disownFontData(atlas);
    atlas.Clear();
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    fonts_.clear();
    scale_ = pixelScale;
    dirty_ = false;
    builtStandIns_ = wide.size();

    // The main font takes every character asked for; each further font only
    // those of its scripts (the builder skips what an earlier font drew).
    ranges_.clear();
    const bool haveMain = files_->text[0]->data != nullptr;
    for (size_t i = 0; i < files_->text.size(); ++i) {
        const FontFile& info = *files_->textInfo[i];
        ranges_.push_back(rangesOf(asked_, [&](char32_t c) {
            if (c >= WideChars::kFirst && c <= WideChars::kLast) return false;
            return i == 0 || inBlocks(info.blocks, c);
        }));
    }
    std::vector<std::pair<char32_t, char32_t>> emoji;  // stand-in, real
    for (size_t i = 0; i < wide.size(); ++i) {
        const char32_t standIn = WideChars::kFirst + static_cast<char32_t>(i);
        const char32_t real = wide.realOf(standIn);
        if (files_->emojiHas(real)) emoji.emplace_back(standIn, real);
    }

    struct Pending {
        int rect;
        char32_t real;
        ImFont* font;
        char32_t standIn;
    };
    std::vector<Pending> pending;
    for (float size : kSizes) {
        const float px = size * pixelScale;
        ImFont* f = nullptr;
        for (size_t i = 0; haveMain && i < files_->text.size(); ++i) {
            const MappedFile& file = *files_->text[i];
            if (!file.data || ranges_[i].size() < 2) continue;
            ImFontConfig cfg;
            cfg.FontDataOwnedByAtlas = true;  // no copy; disowned after the build
            cfg.FontNo = files_->textInfo[i]->faceIndex;
            cfg.MergeMode = i > 0;
            cfg.PixelSnapH = false;
            ImFont* added =
                atlas.AddFontFromMemoryTTF(file.data, static_cast<int>(file.size),
                                           files_->sizeFor(i, px), &cfg, ranges_[i].data());
            if (i == 0) f = added;
        }
        if (!f) {
            ImFontConfig cfg;
            cfg.SizePixels = px;
            f = atlas.AddFontDefault(&cfg);
        }
        fonts_.push_back(f);
        for (const auto& [standIn, real] : emoji) {
            // Emoji are about as tall as the font's size, and square.
            const int side = std::max(1, static_cast<int>(std::lround(px)));
            const int rect = atlas.AddCustomRectFontGlyph(
                f, static_cast<ImWchar>(standIn), side, side, static_cast<float>(side) + px * 0.08f,
                ImVec2(px * 0.04f, px * 0.08f));
            pending.push_back({rect, real, f, standIn});
        }
    }
    atlas.Build();
    disownFontData(atlas);

    if (!pending.empty()) {
        unsigned char* pixels = nullptr;
        int tw = 0, th = 0;
        atlas.GetTexDataAsRGBA32(&pixels, &tw, &th);
        char32_t lastReal = 0;
        Emoji e;
        for (const Pending& p : pending) {
            if (p.real != lastReal) {
                e = files_->loadEmoji(p.real);
                lastReal = p.real;
            }
            const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(p.rect);
            if (!r->IsPacked() || e.width == 0) continue;
            // Box filter from the bitmap strike down to the rectangle.
            const float sx = static_cast<float>(e.width) / r->Width;
            const float sy = static_cast<float>(e.height) / r->Height;
            for (int y = 0; y < r->Height; ++y)
                for (int x = 0; x < r->Width; ++x) {
                    const int x0 = static_cast<int>(x * sx),
                              x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
                    const int y0 = static_cast<int>(y * sy),
                              y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
                    unsigned sum[4] = {0, 0, 0, 0}, wsum = 0, n = 0;
                    for (int yy = y0; yy < y1 && yy < e.height; ++yy)
                        for (int xx = x0; xx < x1 && xx < e.width; ++xx) {
                            const uint8_t* s =
                                &e.rgba[(static_cast<size_t>(yy) * e.width + xx) * 4];
                            for (int k = 0; k < 3; ++k) sum[k] += s[k] * s[3];
                            sum[3] += s[3];
                            wsum += s[3];
                            ++n;
                        }
                    unsigned char* d = pixels + (static_cast<size_t>(r->Y + y) * tw + r->X + x) * 4;
                    for (int k = 0; k < 3; ++k)
                        d[k] = static_cast<unsigned char>(wsum ? sum[k] / wsum : 0);
                    d[3] = static_cast<unsigned char>(n ? sum[3] / n : 0);
                }
            if (const ImFontGlyph* g = p.font->FindGlyphNoFallback(static_cast<ImWchar>(p.standIn)))
                const_cast<ImFontGlyph*>(g)->Colored = 1;  // drawn as is, not in the text's colour
        }
    }
    return haveMain;
}

std::vector<char32_t> FontSet::undrawn(const WideChars& wide) const {
    std::vector<char32_t> out;
    if (fonts_.empty()) return out;
    for (char32_t c = 0x20; c < seen_.size(); ++c) {
        if (!seen_[c] || fonts_[0]->FindGlyphNoFallback(static_cast<ImWchar>(c))) continue;
        const char32_t real = wide.realOf(c);
        out.push_back(real ? real : c);
    }
    std::sort(out.begin(), out.end());
    return out;
}

ImFont* FontSet::pick(float pixelSize) const {
    for (ImFont* f : fonts_)
        if (f->FontSize >= pixelSize * 0.95f) return f;
    return fonts_.empty() ? nullptr : fonts_.back();
}

}  // namespace qv::desktop
