/*
 * Draws the game's UI into an ImGui draw list. Draw walks the canvas graphics in the event
 * system's order, then adds open dropdown lists and finally the immediate-mode items, so each
 * group covers the one before. Canvas geometry has y up and is flipped with height_, which Draw
 * sets along with list_ before the helpers run; immediate-mode rectangles already run down from
 * the top. LoadFonts must have run before text is drawn. PressOpenDropdown tests presses against
 * the same row rectangles that the drawing uses.
 */
#include "engine/window/UiDrawer.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/render/GUI.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/RichText.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextColorGradient.hpp"
#include "engine/window/TextureCache.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace engine::window {
namespace {

// The first path that exists is used; the others are where different Linux distributions keep the
// same font.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
// Keep these ascending: FontFor takes the first one that is large enough.
constexpr float kFontSizes[] = {13, 18, 26, 38, 56, 80};

// Channels are clamped and then rounded, so 0.5 becomes 128 and values above 1 become 255.
ImU32 ToU32(const Color& c) {
    auto b = [](float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.f)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Reads a rich-text colour: hex with 3, 4, 6 or 8 digits after '#', or one of the names below,
// with or without quotes. Alpha is 1 unless the digits give it. On false `out` is untouched.
bool ParseColor(std::string_view v, Color& out) {
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        // A single digit is doubled by the factor 17: "8" gives 136, the same as "88".
        auto hex = [&](size_t i, size_t n) {
            unsigned x = 0;
            std::from_chars(v.data() + i, v.data() + i + n, x, 16);
            return n == 1 ? (x * 17) / 255.f : x / 255.f;
        };
        // from_chars stops quietly at the first bad character, so the digits are checked before
        // any are converted.
        for (char ch : v)
            if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
        if (v.size() == 3 || v.size() == 4) {
            out = {hex(0, 1), hex(1, 1), hex(2, 1), v.size() == 4 ? hex(3, 1) : 1.f};
            return true;
        }
        if (v.size() == 6 || v.size() == 8) {
            out = {hex(0, 2), hex(2, 2), hex(4, 2), v.size() == 8 ? hex(6, 2) : 1.f};
            return true;
        }
        return false;
    }
    static const std::pair<const char*, Color> kNames[] = {
        {"black", {0, 0, 0, 1}},      {"blue", {0, 0, 1, 1}},          {"brown", {0.65f, 0.16f, 0.16f, 1}},
        {"cyan", {0, 1, 1, 1}},       {"darkblue", {0, 0, 0.63f, 1}},  {"green", {0, 0.5f, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"lightblue", {0.68f, 0.85f, 0.9f, 1}}, {"lime", {0, 1, 0, 1}},
        {"magenta", {1, 0, 1, 1}},    {"maroon", {0.5f, 0, 0, 1}},     {"navy", {0, 0, 0.5f, 1}},
        {"olive", {0.5f, 0.5f, 0, 1}}, {"orange", {1, 0.65f, 0, 1}},   {"purple", {0.5f, 0, 0.5f, 1}},
        {"red", {1, 0, 0, 1}},        {"silver", {0.75f, 0.75f, 0.75f, 1}}, {"teal", {0, 0.5f, 0.5f, 1}},
        {"white", {1, 1, 1, 1}},      {"yellow", {1, 1, 0, 1}},
    };
    for (auto& [name, c] : kNames)
        if (RichText::NameIs(v, name)) {
            out = c;
            return true;
        }
    return false;
}

// A run of text in one style, cut at spaces and line breaks so lines can wrap between words.
struct Piece {
    // A view, not a copy: the characters must outlive the list of pieces.
    std::string_view text;
    Color color;
    float size = 14;
    bool bold = false;
    bool lineBreak = false;
};

// The local rect corner of a screen point: ImGui's y runs down from the top.
struct Mapper {
    glm::mat3 m;
    // Height of the drawable in pixels, for the flip: at 1080, a point with y 100 lands at 980.
    float height;
    ImVec2 operator()(const Vector2& p) const {
        glm::vec3 s = m * glm::vec3(p, 1.f);
        return ImVec2(s.x, height - s.y);
    }
};

// A convex polygon (fan around the first point) in a rect's own space, with uvs from its place
// in `area` mapped into `uv`.
void FillFan(ImDrawList* list, const std::vector<Vector2>& pts, const Rect& area, const Rect& uv, const Mapper& map,
             unsigned tex, ImU32 col) {
    // FillShape returns no points for an empty fill, which ends here.
    if (pts.size() < 3) return;
    // Untextured shapes sample the white pixel of the font texture, so they need no texture
    // change.
    ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    if (tex) list->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)));
    int n = static_cast<int>(pts.size());
    // The reservation must match the writes below exactly: 4 points take 4 vertices and 6 indices.
    list->PrimReserve((n - 2) * 3, n);
    // Read after PrimReserve, which may restart the count when 16-bit indices run out, and before
    // the vertices, because each PrimWriteVtx moves it on.
    ImDrawIdx base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    for (const Vector2& p : pts) {
        ImVec2 t = white;
        if (tex) {
            // The uv follows the point's place in the whole area, so a partial fill cuts the
            // picture off and does not squeeze it. A flat area would divide by zero, hence the
            // check.
            float u = area.width != 0 ? (p.x - area.x) / area.width : 0.f;
            float v = area.height != 0 ? (p.y - area.y) / area.height : 0.f;
            // Textures are uploaded bottom row first, so v = 0 is the bottom of the picture.
            t = ImVec2(uv.x + u * uv.width, uv.y + v * uv.height);
        }
        list->PrimWriteVtx(map(p), t, col);
    }
    // Four points give the triangles 0 1 2 and 0 2 3.
    for (int i = 1; i + 1 < n; ++i) {
        list->PrimWriteIdx(base);
        list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    if (tex) list->PopTextureID();
}

// Counter-clockwise from the bottom left, with y up.
std::vector<Vector2> Corners(const Rect& r) {
    return {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
}

// The part of `r` an image fills: a shorter rectangle, or a sector around a corner, edge middle or centre.
std::vector<Vector2> FillShape(const Image& img, const Rect& r) {
    // Images that are not of the filled type, and full ones, keep the whole rectangle. An empty
    // fill gives no points.
    float f = Mathf::Clamp01(img.fillAmount);
    if (img.type != Image::Type::Filled || f >= 1.f) return Corners(r);
    if (f <= 0.f) return {};
    int origin = img.fillOrigin;
    switch (img.fillMethod) {
        case Image::FillMethod::Horizontal: {
            // Origin 1 fills from the right, any other value from the left: a quarter of a 200
            // wide rect is a strip of 50 at that side.
            float w = r.width * f;
            return Corners(origin == 1 ? Rect(r.xMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height));
        }
        case Image::FillMethod::Vertical: {
            float h = r.height * f;
            return Corners(origin == 1 ? Rect(r.x, r.yMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h));
        }
        default: break;
    }
    // Radial: the centre, start angle (clockwise fills turn toward smaller angles) and sweep.
    Vector2 c = r.center();
    float start = 0, range = 360;
    // The origin indexes the four-entry tables below, so it must be within 0 to 3.
    origin = std::clamp(origin, 0, 3);
    if (img.fillMethod == Image::FillMethod::Radial90) {
        // Corners run bottom left, top left, top right, bottom right. Each start is 90 degrees
        // below the previous one, so the quarter turn points into the rect: origin 0 covers 0 to
        // 90, origin 1 covers -90 to 0.
        const Vector2 corner[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
        c = corner[origin];
        range = 90;
        start = 90.f - 90.f * origin;
    } else if (img.fillMethod == Image::FillMethod::Radial180) {
        // Edge middles run bottom, left, top, right. The half turn opens inward: 0 to 180 from the
        // bottom, -90 to 90 from the left.
        const Vector2 edge[4] = {{c.x, r.y}, {r.x, c.y}, {c.x, r.yMax()}, {r.xMax(), c.y}};
        c = edge[origin];
        range = 180;
        start = 180.f - 90.f * origin;
    } else {
        // The full circle turns about the centre, starting at the bottom, right, top or left.
        const float starts[4] = {-90, 0, 90, 180};
        start = starts[origin];
    }
    // Clockwise runs down from the start; counter-clockwise runs up from the other end of the range.
    float sweep = range * f, lo = start - range;
    // Both directions end up as a rising range from a0 to a1. A quarter of a circle from the top
    // (start 90) covers 0 to 90 clockwise, the upper right. Counter-clockwise it covers -270 to
    // -180, the same as 90 to 180, the upper left.
    float a0 = img.fillClockwise ? start - sweep : lo;
    float a1 = img.fillClockwise ? start : lo + sweep;
    // Angles where the outline bends: the ends of the sweep and the corners inside it.
    std::vector<float> angles = {a0, a1};
    for (const Vector2& k : Corners(r)) {
        Vector2 d = k - c;
        // For a quarter fill the centre is itself a corner and has no direction.
        if (glm::length(d) < 1e-4f) continue;
        // atan2 answers within -180 to 180, while the sweep may lie lower, down to -270. The angle
        // is turned by whole circles until it falls in the circle that begins at a0.
        float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        while (a < a0) a += 360.f;
        while (a > a0 + 360.f) a -= 360.f;
        if (a > a0 && a < a1) angles.push_back(a);
    }
    // The fan joins neighbouring points, so they must go round in order.
    std::sort(angles.begin(), angles.end());
    // The centre comes first because FillFan fans around the first point. That also makes sweeps
    // beyond 180 degrees come out right, although their outline is not convex.
    std::vector<Vector2> pts = {c};
    for (float a : angles) {
        Vector2 d(std::cos(a * Mathf::Deg2Rad), std::sin(a * Mathf::Deg2Rad));
        // Finds how far the ray runs before it meets the rect: the nearest of the sides it heads
        // for. From the middle of a 100 by 100 rect, angle 0 gives t = 50, on the right edge.
        // Sides nearly parallel to the ray are left out, as they would divide by almost zero.
        float t = 1e30f;
        if (d.x > 1e-6f) t = std::min(t, (r.xMax() - c.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (r.x - c.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (r.yMax() - c.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (r.y - c.y) / d.y);
        if (t > 1e29f) t = 0;
        pts.push_back(c + d * t);
    }
    return pts;
}

// Screen length of one unit step along the rect's y axis, so turning the rect does not change it.
// Horizontal scale is not considered.
float ScaleOf(const glm::mat3& m) { return glm::length(glm::vec2(m[1])); }

}  // namespace

// Fills fonts_ with one font per size, smallest first, and falls back to ImGui's built-in font
// when none loads, so that FontFor has at least one entry to return.
void UiDrawer::LoadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    fonts_.clear();
    const char* path = nullptr;
    std::error_code ec;
    for (const char* p : kFontPaths)
        if (std::filesystem::exists(p, ec)) {
            path = p;
            break;
        }
    if (path) {
        for (float size : kFontSizes)
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(path, size)) fonts_.emplace_back(size, f);
    }
    if (fonts_.empty()) {
        Log::WarningOnce("font:DejaVuSans", "font DejaVu Sans cannot be loaded (fonts-dejavu-core); texts use the built-in font");
        fontFailed_ = true;
        fonts_.emplace_back(13.f, io.Fonts->AddFontDefault());
    }
}

// Takes the smallest font that is at least the wanted size, since shrinking glyphs looks better
// than enlarging them: 20 pixels use the 26 font. Above 80 the largest is stretched. fonts_ must
// not be empty.
ImFont* UiDrawer::FontFor(float pixels) const {
    for (auto& [size, font] : fonts_)
        if (size >= pixels) return font;
    return fonts_.back().second;
}

// Collects the order afresh on each call. Graphics that are not an Image, RawImage or Text are
// passed over without drawing.
void UiDrawer::Draw(ImDrawList* list, int width, int height) {
    list_ = list;
    height_ = height;
    EventSystem::CollectDrawOrder(order_);
    for (const RaycastResult& r : order_) {
        const Graphic* g = r.graphic;
        if (!g || !g->rectTransform()) continue;
        Rect clip;
        bool clipped = RectMask2D::ClipRectFor(g->gameObject(), clip);
        // The flip swaps the edges: yMax becomes the top. The last argument intersects with the
        // clip already in force, and the pop below must match this push.
        if (clipped) list_->PushClipRect(ImVec2(clip.x, height_ - clip.yMax()), ImVec2(clip.xMax(), height_ - clip.y), true);
        if (auto* img = dynamic_cast<const Image*>(g)) DrawImage(*img);
        else if (auto* raw = dynamic_cast<const RawImage*>(g)) DrawRawImage(*raw);
        else if (auto* text = dynamic_cast<const Text*>(g)) DrawText(*text);
        if (clipped) list_->PopClipRect();
    }
    // These come after all the graphics, so an open list is not hidden by what follows its
    // dropdown in the order.
    for (Component* c : Dropdown::StaticType().instances) {
        auto* d = static_cast<Dropdown*>(c);
        if (d && !d->IsDestroying() && d->isActiveAndEnabled() && d->IsExpanded()) DrawDropdownList(*d);
    }
    DrawImmediate();
    (void)width;
}

void UiDrawer::DrawImage(const Image& img) {
    Color col = img.EffectiveColor();
    if (col.a <= 0.f) return;
    const RectTransform* rt = img.rectTransform();
    Mapper map{rt->LocalToScreen(), static_cast<float>(height_)};
    Rect area = img.DrawRect();
    // 0, for no sprite or one that cannot be loaded, makes FillFan draw plain colour. Otherwise
    // the colour tints the picture.
    unsigned tex = img.sprite.empty() ? 0 : textures_.Get(img.sprite);
    FillFan(list_, FillShape(img, area), area, Rect(0, 0, 1, 1), map, tex, ToU32(col));
}

void UiDrawer::DrawRawImage(const RawImage& img) {
    Color col = img.EffectiveColor();
    if (col.a <= 0.f) return;
    const RectTransform* rt = img.rectTransform();
    Mapper map{rt->LocalToScreen(), static_cast<float>(height_)};
    Rect area = rt->rect();
    unsigned tex = img.texture.empty() ? 0 : textures_.Get(img.texture);
    // Textures from the cache repeat, so a uvRect of width 2 shows the picture twice side by side.
    FillFan(list_, Corners(area), area, img.uvRect, map, tex, ToU32(col));
}

// Works in screen pixels in three passes: cut the text into styled pieces, gather the pieces into
// lines, then place and draw the lines by the alignment. The gradient and the caret come last.
void UiDrawer::DrawText(const Text& text) {
    Color base = text.EffectiveColor();
    if (base.a <= 0.f || text.text.empty()) return;
    const RectTransform* rt = text.rectTransform();
    float scale = ScaleOf(rt->LocalToScreen());
    float basePx = std::max(1.f, text.fontSize * scale);
    bool baseBold = text.fontStyle == Text::FontStyle::Bold || text.fontStyle == Text::FontStyle::BoldAndItalic;

    // Pieces in style, cut at spaces and breaks.
    std::vector<Piece> pieces;
    // Open tags stack their values here and in sizes. The bottom entry is the text's own style and
    // is not popped, so a stray closing tag does no harm.
    std::vector<Color> colors = {base};
    std::vector<float> sizes = {basePx};
    int bold = baseBold ? 1 : 0;
    // Cuts a run into words, stretches of spaces and breaks: "ab  cd" gives "ab", two spaces,
    // "cd". Each piece takes the style in force at that moment.
    auto addText = [&](std::string_view run) {
        size_t i = 0;
        while (i < run.size()) {
            if (run[i] == '\n') {
                pieces.push_back({{}, colors.back(), sizes.back(), bold > 0, true});
                ++i;
                continue;
            }
            size_t j = i;
            bool space = run[i] == ' ';
            while (j < run.size() && run[j] != '\n' && (run[j] == ' ') == space) ++j;
            pieces.push_back({run.substr(i, j - i), colors.back(), sizes.back(), bold > 0, false});
            i = j;
        }
    };
    if (!text.richText) {
        addText(text.text);
    } else {
        RichText::Walk(text.text, addText, [&](const RichText::Tag& tag) {
            if (RichText::NameIs(tag.name, "color")) {
                if (tag.closing) {
                    if (colors.size() > 1) colors.pop_back();
                } else {
                    // The tag's alpha is multiplied by the text's, so coloured words fade with the
                    // rest. An unreadable colour repeats the current one, so that its closing tag
                    // still has an entry to pop.
                    Color c;
                    if (ParseColor(tag.value, c)) colors.push_back({c.r, c.g, c.b, c.a * base.a});
                    else colors.push_back(colors.back());
                }
            } else if (RichText::NameIs(tag.name, "size")) {
                if (tag.closing) {
                    if (sizes.size() > 1) sizes.pop_back();
                } else {
                    // A percentage refers to the text's own size, a plain number is in font units:
                    // with a base of 20 pixels at scale 2, "150%" gives 30 pixels and "30" gives
                    // 60. Bad or non-positive values repeat the current size, again to keep the
                    // pops matched.
                    float v = 0;
                    std::string_view num = tag.value;
                    bool percent = !num.empty() && num.back() == '%';
                    if (percent) num.remove_suffix(1);
                    auto res = std::from_chars(num.data(), num.data() + num.size(), v);
                    if (res.ec == std::errc() && v > 0) sizes.push_back(percent ? basePx * v / 100.f : v * scale);
                    else sizes.push_back(sizes.back());
                }
            } else if (RichText::NameIs(tag.name, "b")) {
                // A count and not a flag, so nested bold ends with its outermost closing tag. It
                // does not go below 0.
                bold += tag.closing ? (bold > 0 ? -1 : 0) : 1;
            } else if (RichText::NameIs(tag.name, "br") && !tag.closing) {
                pieces.push_back({{}, colors.back(), sizes.back(), bold > 0, true});
            }
        });
    }

    // Lines: greedy wrapping at the rect's width.
    Rect box = rt->screenRect();
    // A width of 0 or less turns wrapping off.
    float maxWidth = box.width;
    struct Line {
        size_t begin, end;
        float width = 0, height = 0;
    };
    std::vector<Line> lines;
    // Bold text is drawn twice, one pixel apart, and so takes one pixel more.
    auto widthOf = [&](const Piece& p) {
        if (p.text.empty()) return 0.f;
        ImFont* f = FontFor(p.size);
        return f->CalcTextSizeA(p.size, 1e9f, 0.f, p.text.data(), p.text.data() + p.text.size()).x + (p.bold ? 1.f : 0.f);
    };
    // Starts at the text's own line height, so a line without pieces still takes up space.
    Line cur{0, 0, 0, basePx * text.lineSpacing};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.lineBreak) {
            cur.end = i;
            lines.push_back(cur);
            // The break itself belongs to neither line. The new line starts with the height of the
            // break's style, which keeps blank lines open.
            cur = {i + 1, i + 1, 0, p.size * text.lineSpacing};
            continue;
        }
        float w = widthOf(p);
        bool space = p.text[0] == ' ';
        // Only a word can wrap, and not as the first on its line: a word wider than the box stays
        // whole and sticks out. With a width of 100, a line at 70 and a word of 40, 110 exceeds
        // 100.5 and the word moves down. The half pixel absorbs rounding.
        if (!space && cur.width > 0 && maxWidth > 0 && cur.width + w > maxWidth + 0.5f) {
            cur.end = i;
            lines.push_back(cur);
            cur = {i, i, 0, p.size * text.lineSpacing};
        }
        // This holds after an explicit break too; the first line of the text keeps its leading
        // spaces.
        if (space && cur.width == 0 && cur.begin == i && !lines.empty()) {
            cur.begin = cur.end = i + 1;  // a wrapped line does not start with the space
            continue;
        }
        cur.width += w;
        cur.height = std::max(cur.height, p.size * text.lineSpacing);
    }
    // The last line is closed here even when it has no pieces, so text ending in a break gets an
    // empty line and the caret moves down to it.
    cur.end = pieces.size();
    lines.push_back(cur);

    float total = 0;
    for (auto& l : lines) total += l.height;
    int a = static_cast<int>(text.alignment);
    // Relies on the alignment values running row by row, three to a row: 5 is column 2 of row 1,
    // middle right.
    int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = height_ - box.yMax();  // ImGui y of the rect's top
    float y = row == 0 ? top : row == 1 ? top + (box.height - total) * 0.5f : top + box.height - total;
    ImVec2 caret(box.x, y);
    // Taken before any glyph is added, so that ShadeText recolours this text and nothing drawn
    // earlier.
    const int firstVertex = list_->VtxBuffer.Size;
    for (const Line& l : lines) {
        float x = column == 0 ? box.x : column == 1 ? box.x + (box.width - l.width) * 0.5f : box.xMax() - l.width;
        for (size_t i = l.begin; i < l.end && i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            if (p.lineBreak || p.text.empty()) continue;
            ImFont* f = FontFor(p.size);
            // Lines of mixed sizes sit on one baseline near the bottom of the line.
            ImVec2 at(x, y + (l.height - p.size * text.lineSpacing));
            ImU32 c = ToU32(p.color);
            list_->AddText(f, p.size, at, c, p.text.data(), p.text.data() + p.text.size());
            // Only a regular face is loaded, so a second copy one pixel to the right stands in for
            // bold.
            if (p.bold) list_->AddText(f, p.size, ImVec2(at.x + 1, at.y), c, p.text.data(), p.text.data() + p.text.size());
            x += widthOf(p);
        }
        // Overwritten line by line, ending up after the last piece of the last line.
        caret = ImVec2(x, y);
        y += l.height;
    }
    ShadeText(text, firstVertex);
    // The focused field's caret after its text, blinking on real time.
    InputField* focused = InputField::Focused();
    // Shown for the first 0.6 of each second, at 8 % of the text size but no thinner than a pixel.
    // Drawn after the shading, it keeps the text's plain colour.
    if (focused && focused->textComponent.get() == &text && std::fmod(Time::unscaledTime(), 1.0) < 0.6)
        list_->AddRectFilled(caret, ImVec2(caret.x + std::max(1.f, basePx * 0.08f), caret.y + basePx), ToU32(base));
}

// Recolours vertices already in the list, from firstVertex to the end, so it must run before
// anything else is added. Without an active gradient, or with no glyphs drawn, it changes nothing.
void UiDrawer::ShadeText(const Text& text, int firstVertex) {
    const auto* gradient = text.gameObject()->GetComponent<TextColorGradient>();
    const int end = list_->VtxBuffer.Size;
    if (!gradient || !gradient->isActiveAndEnabled() || end <= firstVertex) return;
    // The drawn glyphs' extent along the gradient; ImGui's y grows downward.
    float lo = 1e30f, hi = -1e30f;
    for (int i = firstVertex; i < end; ++i) {
        const float c = gradient->horizontal ? list_->VtxBuffer[i].pos.x : list_->VtxBuffer[i].pos.y;
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    // Without any extent there is no direction to blend along.
    if (hi <= lo) return;
    // The offset is a fraction of the extent: 0.5 on text 200 pixels wide moves the blend by 100.
    // Vertically it is subtracted, so a positive offset moves it up the screen.
    const float shift = gradient->offset * (hi - lo);
    ImVec2 from, to;  // from: bottomColor (left or bottom), to: topColor
    if (gradient->horizontal) {
        from = ImVec2(lo + shift, 0);
        to = ImVec2(hi + shift, 0);
    } else {
        from = ImVec2(0, hi - shift);
        to = ImVec2(0, lo - shift);
    }
    // Replaces red, green and blue, including those set by colour tags, and keeps each vertex's
    // alpha, so faded text stays faded.
    ImGui::ShadeVertsLinearColorGradientKeepAlpha(list_, firstVertex, end, from, to, ToU32(gradient->bottomColor), ToU32(gradient->topColor));
}

namespace {
// Rows of an open dropdown below its rect, in screen points (y up).
Rect OptionRect(const Dropdown& d, int i) {
    // Row i sits i + 1 heights below the dropdown: for a rect at y 300 and 30 high, row 0 is at
    // 270 and row 1 at 240. Drawing and pressing both use this, so they cannot disagree.
    const auto* rt = d.gameObject()->GetComponent<RectTransform>();
    Rect r = rt ? rt->screenRect() : Rect();
    return Rect(r.x, r.y - r.height * (i + 1), r.width, r.height);
}
}  // namespace

// Rows follow the group's alpha, and the chosen one gets a bluish background.
void UiDrawer::DrawDropdownList(const Dropdown& d) {
    float alpha = CanvasGroup::GroupAlpha(d.gameObject());
    const Text* caption = d.captionText.get();
    for (int i = 0; i < static_cast<int>(d.options.size()); ++i) {
        Rect r = OptionRect(d, i);
        ImVec2 a(r.x, height_ - r.yMax()), b(r.xMax(), height_ - r.y);
        Color bg = i == d.value ? Color(0.85f, 0.9f, 1.f, alpha) : Color(1, 1, 1, alpha);
        list_->AddRectFilled(a, b, ToU32(bg));
        list_->AddRect(a, b, ToU32({0.5f, 0.5f, 0.5f, alpha}));
        // Labels match the caption's size on screen; without a caption they take half the row
        // height.
        float px = caption ? caption->fontSize * ScaleOf(caption->rectTransform()->LocalToScreen()) : r.height * 0.5f;
        // The inner max keeps the upper bound from falling below 6 on very low rows, which
        // std::clamp does not allow.
        px = std::clamp(px, 6.f, std::max(6.f, r.height));
        const std::string& label = d.options[i].text;
        list_->AddText(FontFor(px), px, ImVec2(a.x + px * 0.5f, a.y + (r.height - px) * 0.5f), ToU32({0.1f, 0.1f, 0.1f, alpha}),
                       label.c_str());
    }
}

// Returns true only when an option was chosen. Closing a list by a press elsewhere still returns
// false, and the search goes on through the other open dropdowns.
bool UiDrawer::PressOpenDropdown(const Vector2& p) {
    for (Component* c : Dropdown::StaticType().instances) {
        auto* d = static_cast<Dropdown*>(c);
        if (!d || d->IsDestroying() || !d->isActiveAndEnabled() || !d->IsExpanded()) continue;
        for (int i = 0; i < static_cast<int>(d->options.size()); ++i)
            if (OptionRect(*d, i).Contains(p)) {
                d->SelectOption(i);
                return true;
            }
        // A press anywhere else closes the list; a press on the dropdown itself is its own click.
        const auto* rt = d->gameObject()->GetComponent<RectTransform>();
        if (!rt || !rt->ContainsScreenPoint(p)) d->Hide();
    }
    return false;
}

// Draws the GUI items on top of everything else. Pointers are sorted, not the items, so GUI's own
// array keeps its order.
void UiDrawer::DrawImmediate() {
    int n = GUI::ItemCount();
    if (n == 0) return;
    const GuiItem* items = GUI::Items();
    // Deeper items first, so a smaller depth ends on top; equal depths keep call order.
    std::vector<const GuiItem*> sorted(n);
    for (int i = 0; i < n; ++i) sorted[i] = &items[i];
    // The sort must be stable, or items of equal depth could swap places between frames.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GuiItem* a, const GuiItem* b) { return a->depth > b->depth; });
    const float px = 16.f;
    for (const GuiItem* it : sorted) {
        // Immediate-mode rectangles are already from the top left.
        ImVec2 a(it->rect.x, it->rect.y), b(it->rect.x + it->rect.width, it->rect.y + it->rect.height);
        ImU32 col = ToU32(it->color);
        switch (it->kind) {
            case GuiItemKind::Label:
                // The last argument is the wrap width; 0 leaves the label on one line.
                list_->AddText(FontFor(px), px, a, col, it->text.c_str(), nullptr, it->rect.width > 0 ? it->rect.width : 0.f);
                break;
            case GuiItemKind::Box: {
                // The black background has half the item's opacity, so it fades along with the
                // title.
                list_->AddRectFilled(a, b, ToU32({0.f, 0.f, 0.f, 0.5f * it->color.a}));
                // Measured only to centre the title between the left and right edges.
                ImVec2 size = FontFor(px)->CalcTextSizeA(px, 1e9f, 0.f, it->text.c_str());
                list_->AddText(FontFor(px), px, ImVec2((a.x + b.x - size.x) * 0.5f, a.y + 2), col, it->text.c_str());
                break;
            }
            case GuiItemKind::Texture: {
                unsigned tex = textures_.Get(it->texture);
                if (tex)
                    // Rows are bottom first: the top of the rect takes v = 1.
                    list_->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), a, b, ImVec2(0, 1), ImVec2(1, 0), col);
                else
                    list_->AddRectFilled(a, b, col);
                break;
            }
        }
    }
}

}  // namespace engine::window
