/*
 * Paints a laid out scene into an ImGui draw list, item by item in layout order, and runs the text
 * editor in the field being edited. drawScene hands the layout to a Drawer, which clips each item,
 * switches on its kind and ends in a few primitives: snapped fills, pictures and wrapped text.
 * Layout rectangles are in logical pixels and px turns them into output pixels. Plain rectangles
 * can go to SDL through callbacks, whose data in env.solids must live until the draw data is
 * rendered. Edits are queued in env.actions, not applied here.
 */
#include "desktop/SceneDrawer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "desktop/BurnFrame.h"
#include "desktop/Fonts.h"
#include "desktop/RoundShapes.h"
#include "desktop/TextureCache.h"
#include "desktop/WideChars.h"
#include "platform/engine/Effects.h"
#include "platform/theme/Theme.h"

namespace qv::desktop {

// Counts the bytes that do not continue a character (10xxxxxx), so in valid UTF-8 a character of
// three bytes counts as 1.
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {

const Color kToggleOff = Color::rgb255(200, 204, 210);
const Color kDisabledGrey = Color::rgb255(160, 164, 170);
constexpr float kDimAlpha = 0.45f;
constexpr float kInputPadding = 10;

// Clamped first, because a channel above 1 would spill into its neighbour's bits when packed.
// Adding 0.5 rounds to nearest: 0.5 becomes 128.
ImU32 col(Color c, float alpha = 1) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

// t = 0 gives a and t = 1 gives b. Alpha is mixed as well, so callers that darken a colour give
// their black the same alpha to keep its opacity.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

ImVec4 vec(Color c, float alpha = 1) {
    return ImVec4(c.r, c.g, c.b, c.a * alpha);
}

// Lives for one drawScene call and holds only references, so env and its draw list must outlive
// it.
class Drawer {
  public:
    explicit Drawer(DrawEnv& env) : env_(env), dl_(*env.drawList) {}

    void draw(const SceneLayout& layout) {
        for (const LaidOutView& item : layout.items) {
            // Faded out, or collapsed to nothing (a dropdown at scale 0).
            if (item.alpha <= 0.001f || item.rect.w < 0.01f || item.rect.h < 0.01f) continue;
            // A clip that covers the whole logical screen needs no push; changes of clip split the
            // draw list into more commands.
            const bool clipped = item.clip.w < kScreenWidth || item.clip.h < kScreenHeight ||
                                 item.clip.x > 0 || item.clip.y > 0;
            if (clipped) {
                if (item.clip.empty()) continue;
                // The last argument intersects this clip with the one already in force instead of
                // replacing it.
                dl_.PushClipRect(px(item.clip.x, item.clip.y),
                                 px(item.clip.right(), item.clip.bottom()), true);
            }
            drawItem(item, layout);
            if (clipped) dl_.PopClipRect();
        }
    }

  private:
    // Logical to output pixels: with the origin (305, 0) and scale 1, (10, 20) lands on (315, 20).
    ImVec2 px(float x, float y) const {
        return ImVec2(env_.origin.x + x * env_.scale, env_.origin.y + y * env_.scale);
    }
    ImVec2 pmin(const Rect& r) const { return px(r.x, r.y); }
    ImVec2 pmax(const Rect& r) const { return px(r.right(), r.bottom()); }

    void drawItem(const LaidOutView& item, const SceneLayout& layout) {
        View& v = *item.view;
        // The dim spans the screen, not just the item, and is drawn before the item so that it
        // darkens only what earlier items painted. It fades along with the item: at alpha 0.5 its
        // own alpha is 57 of 255.
        if (v.modal) {
            dl_.AddRectFilled(px(0, 0), px(kScreenWidth, kScreenHeight),
                              IM_COL32(0, 0, 0, static_cast<int>(kDimAlpha * item.alpha * 255)));
        }
        switch (v.kind) {
            case ViewKind::Node:
                break;
            case ViewKind::Panel:
                drawPanel(item, v.color);
                break;
            case ViewKind::Image:
                drawImage(item);
                break;
            case ViewKind::Text:
                drawText(item.rect, v.text, v.fontSize * item.scale, v.textColor, v.align,
                         item.alpha);
                break;
            case ViewKind::Button:
                drawButton(item);
                break;
            case ViewKind::Input:
                drawInput(item);
                break;
            case ViewKind::Toggle:
                drawToggle(item);
                break;
            case ViewKind::Scroll:
                drawScroll(item, layout);
                break;
        }
    }

    void fill(const Rect& r, Color c, float radius, float alpha) {
        if (c.a * alpha <= 0) return;
        // At most half the shorter side, so a very large radius gives a pill shape.
        const float rounding = std::min(radius, std::min(r.w, r.h) / 2) * env_.scale;
        const ImVec2 a = pmin(r), b = pmax(r);
        // The edges are rounded, not the size, so two rectangles that share a logical edge share a
        // pixel edge too, with no gap or overlap.
        fillPixels(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                   static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y)),
                   static_cast<int>(std::lround(rounding)), col(c, alpha));
    }

    // Takes output pixels, unlike fill. The box is exactly 2 * rr wide and high, so the four
    // corner masks meet and form the whole disc; a tiny radius still gives 2 x 2 pixels.
    void fillCircle(ImVec2 centre, float radius, ImU32 packed) {
        const int rr = std::max(1, static_cast<int>(std::lround(radius)));
        const int x0 = static_cast<int>(std::lround(centre.x)) - rr;
        const int y0 = static_cast<int>(std::lround(centre.y)) - rr;
        fillPixels(x0, y0, x0 + 2 * rr, y0 + 2 * rr, rr, packed);
    }

    // A rectangle snapped to whole pixels: the straight parts are plain fills
    // (renderer rectangles when there are solids, far cheaper than triangles
    // on software renderers), each rounded corner a quarter-disc picture.
    void fillPixels(int x0, int y0, int x1, int y1, int radius, ImU32 packed) {
        if (x1 <= x0 || y1 <= y0 || (packed & IM_COL32_A_MASK) == 0) return;
        const int rr = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
        SDL_Texture* corner = rr > 0 ? env_.textures->cornerMask(rr) : nullptr;
        // Without a mask c is 0: the top and bottom strips vanish and the middle one covers the
        // whole rectangle, with square corners.
        const int c = corner ? rr : 0;
        // A box of 100 x 40 with radius 10 becomes strips of 80 x 10, 100 x 20 and 80 x 10. They
        // do not overlap, or translucent colours would be blended twice there.
        rect(x0 + c, y0, x1 - x0 - 2 * c, c, packed);
        rect(x0, y0 + c, x1 - x0, y1 - y0 - 2 * c, packed);
        rect(x0 + c, y1 - c, x1 - x0 - 2 * c, c, packed);
        if (!corner) return;
        const float l = static_cast<float>(x0), t = static_cast<float>(y0);
        const float rgt = static_cast<float>(x1), btm = static_cast<float>(y1);
        const float k = static_cast<float>(c);
        // The mask is the top left corner; the others are it mirrored.
        dl_.AddImage(corner, ImVec2(l, t), ImVec2(l + k, t + k), ImVec2(0, 0), ImVec2(1, 1),
                     packed);
        dl_.AddImage(corner, ImVec2(rgt - k, t), ImVec2(rgt, t + k), ImVec2(1, 0), ImVec2(0, 1),
                     packed);
        dl_.AddImage(corner, ImVec2(l, btm - k), ImVec2(l + k, btm), ImVec2(0, 1), ImVec2(1, 0),
                     packed);
        dl_.AddImage(corner, ImVec2(rgt - k, btm - k), ImVec2(rgt, btm), ImVec2(1, 1), ImVec2(0, 0),
                     packed);
    }

    void rect(int x, int y, int w, int h, ImU32 packed) {
        if (w <= 0 || h <= 0) return;
        if (env_.solids) return solid(x, y, w, h, packed);
        dl_.AddRectFilled(ImVec2(static_cast<float>(x), static_cast<float>(y)),
                          ImVec2(static_cast<float>(x + w), static_cast<float>(y + h)), packed);
    }

    void solid(int x, int y, int w, int h, ImU32 c) {
        if (w <= 0 || h <= 0) return;
        // After each shift the cast keeps the low eight bits, which are one channel.
        env_.solids->push_back({env_.renderer, SDL_Rect{x, y, w, h},
                                SDL_Color{static_cast<Uint8>(c >> IM_COL32_R_SHIFT),
                                          static_cast<Uint8>(c >> IM_COL32_G_SHIFT),
                                          static_cast<Uint8>(c >> IM_COL32_B_SHIFT),
                                          static_cast<Uint8>(c >> IM_COL32_A_SHIFT)}});
        // The callback takes its place among the triangles in the draw list, so the drawing order
        // holds. It keeps a pointer to the new element, so env.solids must be a container that
        // does not move elements when it grows.
        dl_.AddCallback(&drawSolid, &env_.solids->back());
    }

    // Runs while the draw data is rendered, after the Drawer is gone, so everything it needs comes
    // from the command. ClipRect holds left, top, right and bottom, hence the subtractions for the
    // size.
    static void drawSolid(const ImDrawList*, const ImDrawCmd* cmd) {
        const auto* f = static_cast<const SolidFill*>(cmd->UserCallbackData);
        const ImVec4& c = cmd->ClipRect;
        const SDL_Rect clip{static_cast<int>(c.x), static_cast<int>(c.y),
                            static_cast<int>(c.z - c.x), static_cast<int>(c.w - c.y)};
        if (clip.w <= 0 || clip.h <= 0) return;
        // The backend sets the clip only for its own triangle commands, so a callback has to set
        // it itself.
        SDL_RenderSetClipRect(f->renderer, &clip);
        // Opaque fills need no blending, which software renderers do per pixel.
        SDL_SetRenderDrawBlendMode(f->renderer,
                                   f->color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(f->renderer, f->color.r, f->color.g, f->color.b, f->color.a);
        SDL_RenderFillRect(f->renderer, &f->rect);
    }

    void drawPanel(const LaidOutView& item, Color c) {
        const View& v = *item.view;
        // A panel with a picture ends here and shows no text, whereas a button draws its text over
        // the picture.
        if (v.image) {
            drawPicture(item, v.image, c);
            return;
        }
        fill(item.rect, c, v.cornerRadius, item.alpha);
        if (!v.text.empty())
            drawText(item.rect, v.text, v.fontSize * item.scale, v.textColor, v.align, item.alpha);
    }

    void drawPicture(const LaidOutView& item, const std::shared_ptr<const Image>& img, Color tint) {
        const Rect& r = item.rect;
        // True from twice the picture's own width on: 64 pixels wide, shown across 128 output
        // pixels or more.
        const bool crisp = r.w * env_.scale >= 2.f * static_cast<float>(img->width);
        if (SDL_Texture* tex = env_.textures->picture(img, crisp)) {
            const float rounding = std::min(item.view->cornerRadius, std::min(r.w, r.h) / 2);
            imageRounded(dl_, tex, pmin(r), pmax(r), rounding * env_.scale, col(tint, item.alpha));
        }
    }

    void drawImage(const LaidOutView& item) {
        const View& v = *item.view;
        if (!v.image) {
            fill(item.rect, v.color, v.cornerRadius, item.alpha);
            return;
        }
        // Reached only with an image; a view without one gets a plain fill even if it has a
        // BurnEffect.
        if (const auto* burn = v.get<BurnEffect>()) {
            drawBurn(item, *burn);
            return;
        }
        drawPicture(item, v.image, v.color);
    }

    // The nearest animator counts, from the view itself up through its parents. The effect's own
    // progress field is used only when none of them has one.
    static float burnProgress(const View& v, const BurnEffect& burn) {
        for (const View* p = &v; p; p = p->parent())
            if (const Animator* a = p->animator()) return std::clamp(a->normalizedTime(), 0.f, 1.f);
        return std::clamp(burn.progress, 0.f, 1.f);
    }

    void drawBurn(const LaidOutView& item, const BurnEffect& burn) {
        const View& v = *item.view;
        const float p = burnProgress(v, burn);
        const Rect& r = item.rect;
        if (SDL_Texture* tex = env_.textures->burning(v.image, burn, p)) {
            dl_.AddImage(tex, pmin(r), pmax(r), ImVec2(0, 0), ImVec2(1, 1),
                         col(Color{1, 1, 1, 1}, item.alpha));
        }
        // Spark positions and sizes are shares of the item: x and radius of its width, y of its
        // height. A wide faint glow goes down first and the bright core on top; sparks are drawn
        // even when there is no texture.
        for (const Spark& s : burnSparks(p, burn.sparks, burn.seed)) {
            const ImVec2 c = px(r.x + s.x * r.w, r.y + s.y * r.h);
            const float rad = std::max(1.f, s.radius * r.w * env_.scale);
            fillCircle(c, rad * 2.2f, col(Color{1, 0.45f, 0.1f, 0.35f}, s.alpha * item.alpha));
            fillCircle(c, rad, col(Color{1, 0.9f, 0.55f, 1}, s.alpha * item.alpha));
        }
    }

    void drawButton(const LaidOutView& item) {
        const View& v = *item.view;
        Color c = v.color;
        // A disabled button is greyed and made fainter, and does not darken even if ui.pressed
        // names it.
        if (!v.interactable) {
            c = mix(c, kDisabledGrey, 0.6f);
            c.a *= 0.6f;
        } else if (env_.ui.pressed == &v) {
            c = mix(c, Color{0, 0, 0, c.a}, 0.22f);
        }
        if (v.image)
            drawPicture(item, v.image, c);
        else
            fill(item.rect, c, v.cornerRadius, item.alpha);
        if (!v.text.empty())
            drawText(item.rect, v.text, v.fontSize * item.scale, v.textColor, v.align, item.alpha);
    }

    void drawToggle(const LaidOutView& item) {
        const View& v = *item.view;
        const Rect& r = item.rect;
        // The track keeps the ratio 1.7 to 1, as large as fits and centred: in an item of 100 x 40
        // it is 68 x 40 and starts 16 from the left.
        const float h = std::min(r.h, r.w / 1.7f);
        const Rect track{r.x + (r.w - h * 1.7f) / 2, r.y + (r.h - h) / 2, h * 1.7f, h};
        Color c = v.isOn ? v.color : kToggleOff;
        if (!v.interactable) c.a *= 0.5f;
        if (env_.ui.pressed == &v) c = mix(c, Color{0, 0, 0, c.a}, 0.15f);
        fill(track, c, h / 2, item.alpha);
        // Leaves a margin of 2 logical pixels around the knob. With h at 4 or less this is not
        // positive, and fillCircle falls back to a radius of one pixel.
        const float knobR = h / 2 - 2;
        const float kx = v.isOn ? track.right() - h / 2 : track.x + h / 2;
        fillCircle(px(kx, track.y + h / 2), knobR * env_.scale, col(Color{1, 1, 1, 1}, item.alpha));
    }

    void drawScroll(const LaidOutView& item, const SceneLayout& layout) {
        const View& v = *item.view;
        fill(item.rect, v.color, v.cornerRadius, item.alpha);
        auto it = layout.scrolls.find(&v);
        if (it == layout.scrolls.end() || it->second.rangeY <= 0 || !v.verticalScroll) return;
        // A thin bar shows where in the content the area is.
        const ScrollGeometry& g = it->second;
        const Rect& r = item.rect;
        // An area 200 high with an extent of 800 gets a bar of 200 * 200 / 800 = 50. The floor of
        // 24 keeps it visible over long content.
        const float barH = std::max(24.f, r.h * r.h / g.extent.h);
        const float ny = std::clamp(v.normalizedPosition.y, 0.f, 1.f);
        // A position of 1 puts the bar at the top and 0 at the bottom, hence 1 - ny.
        const Rect bar{r.right() - 5, r.y + (1 - ny) * (r.h - barH), 3, barH};
        fill(bar, Color{0, 0, 0, 0.18f}, 1.5f, item.alpha);
    }

    // --- texts ---

    struct Line {
        // begin and end point into the string given to wrap, which must outlive the lines.
        const char* begin;
        const char* end;
        float width;
    };

    // Splits s at newlines and where ImGui would wrap a line. Each pass moves p on by at least one
    // character or newline, so the loop ends; an empty string gives no lines.
    std::vector<Line> wrap(ImFont* font, float size, const std::string& s, float width) const {
        std::vector<Line> lines;
        const char* p = s.c_str();
        const char* end = p + s.size();
        const float scale = size / font->FontSize;
        while (p < end) {
            const char* lineEnd = font->CalcWordWrapPositionA(scale, p, end, width);
            if (lineEnd <= p) {  // a glyph wider than the line: take it alone
                lineEnd = p + 1;
                while (lineEnd < end && (static_cast<unsigned char>(*lineEnd) & 0xC0) == 0x80)
                    ++lineEnd;
            }
            // The wrap position may lie past a newline, so the line is cut at the first one. A
            // newline right at p gives an empty line: "a\n\nb" becomes "a", "" and "b".
            const char* nl = std::find(p, lineEnd, '\n');
            if (nl < lineEnd) lineEnd = nl;
            // Trailing blanks are left out of the width, or centred and right aligned lines would
            // sit too far left.
            const char* trimmed = lineEnd;
            while (trimmed > p && (trimmed[-1] == ' ' || trimmed[-1] == '\r')) --trimmed;
            lines.push_back({p, trimmed, font->CalcTextSizeA(size, FLT_MAX, 0, p, trimmed).x});
            // Goes on from the untrimmed end. A newline is skipped once, so that blank lines
            // survive; after a soft break the spaces go, so that the next line does not start with
            // them.
            p = lineEnd;
            if (p < end && *p == '\n') {
                ++p;
            } else {
                while (p < end && *p == ' ') ++p;
            }
        }
        return lines;
    }

    // Centred text wrapped into the same number of lines at the narrowest
    // width that still takes it, so that no short last line hangs below.
    std::vector<Line> balanced(ImFont* font, float size, const std::string& s, float width,
                               size_t count) const {
        float lo = 0, hi = width;
        // hi holds a width that takes the text in count lines, lo one that is too narrow or
        // untried. It stops within a pixel: from a width of 300 that takes 9 halvings.
        for (int i = 0; i < 12 && hi - lo > 1; ++i) {
            const float mid = (lo + hi) / 2;
            (wrap(font, size, s, mid).size() <= count ? hi : lo) = mid;
        }
        return wrap(font, size, s, hi);
    }

    // Wraps the text to the width of r less padX on both sides. The height sets no limit: lines
    // that do not fit are still drawn, cut only by the clip in force.
    void drawText(const Rect& r, const std::string& text, float logicalSize, Color c,
                  TextAlign align, float alpha, bool verticalCentre = true, float padX = 0,
                  bool balance = true) {
        if (text.empty() || c.a * alpha <= 0) return;
        // The lines point into this string, so it must stay alive until they are drawn.
        const std::string s = env_.wide ? env_.wide->toImGui(text) : text;
        const float size = logicalSize * env_.scale;
        ImFont* font = env_.fonts->pick(size);
        if (!font) return;
        const float boxW = (r.w - 2 * padX) * env_.scale;
        std::vector<Line> lines = wrap(font, size, s, std::max(1.f, boxW));
        if (balance && align == TextAlign::Center && lines.size() > 1)
            lines = balanced(font, size, s, boxW, lines.size());
        const float lineH = size * 1.15f;
        const float totalH = lineH * static_cast<float>(lines.size());
        const ImVec2 topLeft = px(r.x + padX, r.y);
        // One line of size 20 in a box 46 pixels high has lineH 23 and starts at 11.5 + 1.5 = 13,
        // with 13 left below. Text at the top starts 6 logical pixels down, the padding runEditor
        // gives multi-line fields.
        float y = verticalCentre ? topLeft.y + (r.h * env_.scale - totalH) / 2 + (lineH - size) / 2
                                 : topLeft.y + 6 * env_.scale;
        for (const Line& line : lines) {
            float x = topLeft.x;
            if (align == TextAlign::Center) x += (boxW - line.width) / 2;
            if (align == TextAlign::Right) x += boxW - line.width;
            // Whole pixels keep the glyphs from being blurred between neighbours.
            dl_.AddText(font, size, ImVec2(std::round(x), std::round(y)), col(c, alpha), line.begin,
                        line.end);
            y += lineH;
        }
    }

    // --- input fields ---

    static std::string masked(const std::string& s) { return std::string(utf8Length(s), '*'); }

    void drawInput(const LaidOutView& item) {
        const View& v = *item.view;
        // activeEditor held the editor after the last live frame. It is run once more even if
        // ui.editing has moved on, so that ImGui can report its deactivation. Stills and read-only
        // fields are drawn as plain text.
        const bool editor = env_.mode == RenderMode::Live && v.interactable && !v.readOnly &&
                            (env_.ui.editing == &v || env_.activeEditor == &v);
        Color bg = v.color;
        if (!v.interactable) bg = mix(bg, kDisabledGrey, 0.3f);
        if (editor) {
            runEditor(item, bg);
            return;
        }
        fill(item.rect, bg, v.cornerRadius, item.alpha);
        const bool empty = v.text.empty();
        // Only real text is masked; the placeholder of a password field stays readable.
        const std::string shown = empty ? v.placeholder : (v.password ? masked(v.text) : v.text);
        // A placeholder in the muted text colour: a faded one fell to 2.9:1.
        Color tc = v.textColor;
        if (empty) tc = Color{theme::kMuted.r, theme::kMuted.g, theme::kMuted.b, tc.a};
        drawText(item.rect, shown, v.fontSize * item.scale, tc,
                 v.align == TextAlign::Center ? TextAlign::Center : v.align, item.alpha,
                 !v.multiline, kInputPadding, false);
    }

    struct LimitState {
        // Both count characters, not bytes, and a limit of 0 means none. count starts at the
        // length of the field's text.
        size_t limit;
        size_t count;
    };

    // ImGui asks this for each character about to go in, and 1 drops it. With a limit of 5 and 3
    // characters present, pasting "abcd" lets in "ab".
    static int filterChar(ImGuiInputTextCallbackData* data) {
        auto* st = static_cast<LimitState*>(data->UserData);
        if (st->limit == 0) return 0;
        if (st->count >= st->limit) return 1;
        ++st->count;
        return 0;
    }

    void runEditor(const LaidOutView& item, Color bg) {
        View& v = *item.view;
        const Rect& r = item.rect;
        const float size = v.fontSize * item.scale * env_.scale;
        ImFont* font = env_.fonts->pick(size);
        // The view's address tells the fields apart, as they share the label "##edit", and stays
        // the same between frames, so ImGui keeps the cursor and selection.
        ImGui::PushID(&v);
        ImGui::PushFont(font);
        // Brings the picked font to the wanted size: 24 from a font of 32 is a scale of 0.75. It
        // applies to the whole window, so it is set back to 1 below.
        ImGui::SetWindowFontScale(size / font->FontSize);
        // The field's own rounded background; ImGui's frame corners are coarse.
        fill(r, bg, v.cornerRadius, item.alpha);
        // The pops below count on exactly six colours and two style variables; a push added here
        // needs its pop there.
        const ImVec4 none(0, 0, 0, 0);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, none);
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, none);
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, none);
        ImGui::PushStyleColor(ImGuiCol_Text, vec(v.textColor, item.alpha));
        Color hint = v.textColor;
        hint.a *= 0.45f;
        ImGui::PushStyleColor(ImGuiCol_TextDisabled, vec(hint, item.alpha));
        ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, ImVec4(0.33f, 0.48f, 0.62f, 0.35f));
        // Centres a single line: a field 40 pixels high with text of 20 gets 10 above it.
        const float padY =
            v.multiline ? 6 * env_.scale : std::max(0.f, (r.h * env_.scale - size) / 2);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kInputPadding * env_.scale, padY));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
        const ImVec2 mn = pmin(r);
        ImGui::SetCursorScreenPos(mn);

        std::string buffer = env_.wide ? env_.wide->toImGui(v.text) : v.text;
        const std::string before = buffer;
        // A negative limit becomes 0, which filterChar takes as no limit.
        LimitState limit{static_cast<size_t>(std::max(0, v.characterLimit)), utf8Length(v.text)};
        ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackCharFilter;
        if (v.password) flags |= ImGuiInputTextFlags_Password;
        bool changed;
        if (v.multiline) {
            changed = ImGui::InputTextMultiline("##edit", &buffer,
                                                ImVec2(r.w * env_.scale, r.h * env_.scale), flags,
                                                filterChar, &limit);
        } else {
            ImGui::SetNextItemWidth(r.w * env_.scale);
            changed = ImGui::InputTextWithHint("##edit", v.placeholder.c_str(), &buffer, flags,
                                               filterChar, &limit);
        }
        // Both calls ask about the item submitted last, so they must come before any other item.
        const bool active = ImGui::IsItemActive();
        const bool deactivated = ImGui::IsItemDeactivated();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(6);
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
        ImGui::PopID();

        // Compared with the text before the frame, so an edit that leaves it the same queues
        // nothing. Setting the view's text here could run a handler that destroys views still to
        // be drawn.
        if (changed && buffer != before)
            env_.actions->push_back(
                {&v, EditAction::Changed, env_.wide ? env_.wide->fromImGui(buffer) : buffer});
        // Queued after Changed, so the final text reaches the view before its edit ends.
        if (deactivated) env_.actions->push_back({&v, EditAction::EndEdit, {}});
        if (active) env_.editorNow = &v;
    }

    DrawEnv& env_;
    ImDrawList& dl_;
};

}  // namespace

// editorNow is cleared first, so afterwards it names a field only if that field was active in this
// very frame.
void drawScene(const SceneLayout& layout, DrawEnv& env) {
    env.editorNow = nullptr;
    Drawer(env).draw(layout);
}

}  // namespace qv::desktop
