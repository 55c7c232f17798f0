/*
 * Draws the game's interface pictures in code and supplies them to the texture library by name.
 * Install registers a maker; for each requested name Draw chooses a canvas size and a painter, the
 * painter layers shapes from back to front, and Picture turns the canvas into a texture. The
 * navigation pictures skip the canvas and set their pixels directly. Sizes are kept in a map
 * behind a mutex, so that a later Install can announce them again.
 */
#include "core/scene/GamePictures.hpp"

#include "engine/ui/Sprites.hpp"

#include <stb_easy_font.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace GamePictures {
namespace {

// Channels run from 0 to 1 and are not multiplied by alpha.
struct Rgba {
    float r, g, b, a;
};
struct P {
    float x, y;
};

// A canvas with y down; shapes are covered by 4 x 4 samples per pixel, so edges are smooth and
// the result depends on nothing but the drawing.
class Canvas {
public:
    // Starts fully clear, so whatever no shape touches stays transparent in the texture.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
    int w() const { return w_; }
    int h() const { return h_; }

    // Covers every pixel for which `inside` holds at some of its samples.
    void Fill(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside,
              const std::function<Rgba(float, float)>& colour) {
        // The box only limits the search and is clipped to the canvas, so shapes may hang over its
        // edges. It must enclose the whole shape, or the part outside is cut off.
        int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        int ix1 = std::min(w_ - 1, int(std::ceil(x1))), iy1 = std::min(h_ - 1, int(std::ceil(y1)));
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                int hits = 0;
                // Samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel on both axes. With 8 of 16
                // inside, the colour is blended at half its alpha.
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4.f, y + (sy + 0.5f) / 4.f);
                if (!hits) continue;
                // One colour per pixel, taken at its centre: only the outline is sampled finely.
                Rgba c = colour(x + 0.5f, y + 0.5f);
                Blend(x, y, c, hits / 16.f);
            }
    }
    // Lays a colour over what is there. Dividing by the new alpha undoes the weighting, so
    // half-covered white on a clear pixel stays pure white at alpha 0.5, while on opaque black it
    // becomes mid grey at alpha 1. The position is not checked here; Fill has already clipped it.
    void Blend(int x, int y, const Rgba& c, float coverage) {
        Rgba& d = px_[static_cast<size_t>(y) * w_ + x];
        float a = c.a * coverage;
        float out = a + d.a * (1 - a);
        // Clear over clear: leaving here avoids a division by zero.
        if (out <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
    }
    // Rows flipped: the canvas is drawn y down, a texture's row 0 is its bottom.
    std::shared_ptr<engine::Texture2D> Picture() const {
        auto t = std::make_shared<engine::Texture2D>(w_, h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Rgba& p = px_[static_cast<size_t>(y) * w_ + x];
                t->SetPixel(x, h_ - 1 - y, engine::Color(p.r, p.g, p.b, p.a));
            }
        return t;
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// The returned function holds its own copy of the colour.
auto Solid(Rgba c) {
    return [c](float, float) { return c; };
}

void Rect(Canvas& c, float x, float y, float w, float h, Rgba col) {
    // The far edges are excluded, so two rectangles that share an edge do not both claim a sample
    // on it.
    c.Fill(x, y, x + w, y + h, [&](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; },
           Solid(col));
}

void RoundRect(Canvas& c, float x, float y, float w, float h, float r, Rgba col) {
    c.Fill(x, y, x + w, y + h,
           [&](float px, float py) {
               // qx and qy measure how far the sample lies outside the rectangle shrunk by r on
               // each side. Along the sides one of them is 0, and in the corners the test becomes
               // a circle of radius r. This needs r to be at most half the shorter side.
               float qx = std::max(std::fabs(px - (x + w / 2)) - (w / 2 - r), 0.f);
               float qy = std::max(std::fabs(py - (y + h / 2)) - (h / 2 - r), 0.f);
               return qx * qx + qy * qy <= r * r;
           },
           Solid(col));
}

void Disc(Canvas& c, float cx, float cy, float r, Rgba col) {
    c.Fill(cx - r, cy - r, cx + r, cy + r,
           [&](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; }, Solid(col));
}

void Ring(Canvas& c, float cx, float cy, float r, float width, Rgba col) {
    c.Fill(cx - r - width, cy - r - width, cx + r + width, cy + r + width,
           [&](float px, float py) {
               float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
               // r is the middle of the band: radius 60 and width 3 cover 58.5 to 61.5.
               return std::fabs(d - r) <= width / 2;
           },
           Solid(col));
}

// A thick line with round ends.
void Line(Canvas& c, P a, P b, float width, Rgba col) {
    float r = width / 2;
    c.Fill(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
           [&](float px, float py) {
               float dx = b.x - a.x, dy = b.y - a.y;
               float len2 = dx * dx + dy * dy;
               // t tells where the sample falls along the line, 0 at a and 1 at b. The clamp makes
               // an end the nearest point beyond it, which rounds the caps. A line without length
               // would divide by zero, so it takes t = 0 and becomes a dot.
               float t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.f, 1.f) : 0.f;
               float ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
               return ex * ex + ey * ey <= r * r;
           },
           Solid(col));
}

void Polygon(Canvas& c, const std::vector<P>& pts, Rgba col) {
    // The bounds start inside out, so the first point replaces them all. With no points they stay
    // crossed and nothing is filled.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const P& p : pts) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    c.Fill(x0, y0, x1, y1,
           [&](float px, float py) {
               bool in = false;
               // Even-odd rule: flips once for each edge that a ray toward greater x crosses,
               // which also handles hollow shapes such as stars. j trails i, so the last point
               // joins the first. Only edges with ends on opposite sides of py are tested, which
               // keeps the divisor from being zero.
               for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
                   if ((pts[i].y > py) != (pts[j].y > py) &&
                       px < (pts[j].x - pts[i].x) * (py - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                       in = !in;
               return in;
           },
           Solid(col));
}

// Ten points, tip and notch in turn, 36 degrees apart. Starting at -90 degrees puts the first tip
// at the top, since y grows downward.
std::vector<P> Star(float cx, float cy, float outer, float inner) {
    std::vector<P> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -3.14159265f / 2 + i * 3.14159265f / 5;
        float r = i % 2 ? inner : outer;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

// Text from the easy font's quads, `scale` times its 7-pixel-high letters, centred on (cx, cy).
void Text(Canvas& c, const std::string& text, float cx, float cy, float scale, Rgba col, bool shadow = true) {
    // The font functions take a non-const pointer, hence the copy; the letters' case is not
    // changed here.
    std::string upper = text;
    // A quad takes 64 bytes, so this holds more than four for each character. The font stops
    // writing when the buffer is full, so a smaller one could cut off the end of a text.
    std::vector<char> buffer(text.size() * 300 + 1000);
    int quads = stb_easy_font_print(0, 0, upper.data(), nullptr, buffer.data(), int(buffer.size()));
    float width = stb_easy_font_width(upper.data()) * scale;
    float x0 = cx - width / 2, y0 = cy - 7 * scale / 2;
    const float* v = reinterpret_cast<const float*>(buffer.data());
    auto draw = [&](float ox, float oy, Rgba colour) {
        for (int q = 0; q < quads; ++q) {
            const float* k = v + q * 16;  // four vertices of x, y, z, colour
            // Vertices 0 and 2 are opposite corners of the quad, and at four floats each vertex 2
            // begins at k[8].
            float qx0 = k[0], qy0 = k[1], qx1 = k[8], qy1 = k[9];
            Rect(c, x0 + ox + qx0 * scale, y0 + oy + qy0 * scale, (qx1 - qx0) * scale, (qy1 - qy0) * scale, colour);
        }
    };
    // The shadow goes first, so that the letters cover it.
    if (shadow) draw(scale * 0.6f, scale * 0.6f, Rgba{0, 0, 0, 0.8f});
    draw(0, 0, col);
}

bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// Turns icon_baseball_bat into BASEBALL BAT. The cast to unsigned char is needed because toupper
// is undefined for negative values.
std::string Label(const std::string& name) {
    std::string s = name.rfind("icon_", 0) == 0 ? name.substr(5) : name;
    for (char& ch : s) ch = ch == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

const Rgba kWhite{1, 1, 1, 1}, kSteel{0.78f, 0.8f, 0.84f, 1}, kDark{0.16f, 0.17f, 0.2f, 1}, kWood{0.62f, 0.42f, 0.22f, 1},
    kGold{1.f, 0.8f, 0.15f, 1}, kRed{0.9f, 0.2f, 0.15f, 1}, kOrange{1.f, 0.55f, 0.1f, 1}, kGreen{0.3f, 0.7f, 0.3f, 1};

// Weapon icons: 128 x 128, a dark round tile, the weapon's shape, its name below.
void Gun(Canvas& c, const std::string& n) {
    // The features below add up: assault_rifle is long, gets the wooden end and also a magazine.
    const bool lng = Has(n, "rifle") || Has(n, "carbine") || Has(n, "machine") || Has(n, "minigun") || Has(n, "sniper") ||
                     Has(n, "shotgun") || Has(n, "thumper");
    // Centred on the tile: a long gun starts at 64 - 48 = 16, a short one at 64 - 28 = 36. The
    // grip is placed by fractions of len, so it fits both.
    float len = lng ? 96 : 56, x = 64 - len / 2, y = 46;
    Rect(c, x, y, len, 12, kSteel);                               // barrel and body
    Polygon(c, {{x + len * 0.55f, y + 10}, {x + len * 0.72f, y + 10}, {x + len * 0.66f, y + 40}, {x + len * 0.5f, y + 40}},
            kDark);                                               // grip
    if (lng) Polygon(c, {{x + len - 4, y + 4}, {x + len + 4, y + 4}, {x + len + 10, y + 26}, {x + len - 8, y + 26}}, kWood);
    if (Has(n, "sniper")) Rect(c, x + len * 0.4f, y - 8, 26, 7, kDark);
    if (Has(n, "minigun")) for (int i = 0; i < 3; ++i) Rect(c, x - 8, y + 1 + i * 4, 30, 3, kDark);
    if (Has(n, "revolver")) Disc(c, x + len * 0.45f, y + 6, 9, kDark);
    if (Has(n, "machine") || Has(n, "assault")) Rect(c, x + len * 0.35f, y + 10, 9, 24, kDark);  // magazine
}

void Melee(Canvas& c, const std::string& n) {
    // The common shaft runs from the lower left to the upper right, and most heads are placed
    // around b. Knuckles, chain and nunchaku have no such shaft and return early.
    P a{34, 100}, b{94, 26};
    if (Has(n, "knuckles")) {
        for (int i = 0; i < 4; ++i) Ring(c, 34 + i * 20, 52, 9, 6, kGold);
        RoundRect(c, 24, 62, 80, 16, 6, kGold);
        return;
    }
    if (Has(n, "chain")) {
        for (int i = 0; i < 6; ++i) Ring(c, 28 + i * 14, 94 - i * 13, 7, 4, kSteel);
        return;
    }
    if (Has(n, "nunchaku")) {
        Line(c, {22, 96}, {48, 50}, 11, kWood);
        Line(c, {80, 96}, {106, 50}, 11, kWood);
        Line(c, {48, 50}, {64, 34}, 3, kSteel);
        Line(c, {64, 34}, {106, 50}, 3, kSteel);
        return;
    }
    // A name that matches none of the words here still gets a steel shaft and a handle, so an
    // unknown weapon has a picture too.
    Rgba shaft = Has(n, "bat") || Has(n, "hockey") || Has(n, "axe") || Has(n, "shovel") || Has(n, "hammer") ? kWood : kSteel;
    Line(c, a, b, Has(n, "bat") ? 10 : 7, shaft);
    if (Has(n, "bat")) Line(c, {58, 70}, b, 18, kWood);
    // Comes after the bat, so the studs lie on top of the wood.
    if (Has(n, "spiked")) for (int i = 0; i < 4; ++i) Disc(c, 66 + i * 8, 62 - i * 9, 3, kSteel);
    if (Has(n, "axe")) Polygon(c, {{86, 20}, {110, 28}, {104, 52}, {84, 40}}, kSteel);
    // The sledge is a variant of the hammer, so its name must contain both words to get the wider
    // head.
    if (Has(n, "hammer")) RoundRect(c, Has(n, "sledge") ? 74 : 80, 14, Has(n, "sledge") ? 38 : 28, 18, 3, kDark);
    if (Has(n, "katana") || Has(n, "machete")) Line(c, {50, 80}, {106, 16}, Has(n, "machete") ? 14 : 8, kWhite);
    if (Has(n, "shovel")) Polygon(c, {{90, 12}, {112, 22}, {104, 46}, {82, 36}}, kSteel);
    if (Has(n, "golf")) RoundRect(c, 88, 18, 20, 10, 4, kSteel);
    if (Has(n, "hockey")) Line(c, {94, 26}, {112, 36}, 10, kWood);
    if (Has(n, "crowbar")) Line(c, {94, 26}, {104, 34}, 7, kSteel);
    if (Has(n, "wrench")) Ring(c, 96, 24, 9, 6, kSteel);
    if (Has(n, "baton")) Line(c, {46, 86}, {56, 96}, 8, kDark);
    // Last, so that it covers the lower end of the shaft.
    Line(c, {30, 104}, {44, 88}, 10, kDark);  // handle
}

void Special(Canvas& c, const std::string& n) {
    if (Has(n, "rocket")) {
        Rect(c, 18, 44, 92, 18, kGreen);
        Polygon(c, {{110, 40}, {122, 53}, {110, 66}}, kRed);
        Rect(c, 52, 62, 10, 22, kDark);
    } else if (Has(n, "flame")) {
        Rect(c, 20, 52, 70, 12, kSteel);
        Disc(c, 40, 74, 12, kRed);
        Polygon(c, {{90, 50}, {122, 40}, {112, 58}, {124, 70}, {90, 66}}, kOrange);
    } else if (Has(n, "molotov")) {
        RoundRect(c, 48, 48, 32, 52, 10, kGreen);
        Rect(c, 58, 30, 12, 20, kGreen);
        Polygon(c, {{56, 30}, {64, 6}, {72, 30}}, kOrange);
    } else if (Has(n, "bomb") || Has(n, "remote")) {
        RoundRect(c, 34, 50, 60, 44, 6, kDark);
        Rect(c, 40, 58, 48, 10, kRed);
        Line(c, {82, 50}, {96, 20}, 4, kSteel);
        Disc(c, 96, 20, 5, kRed);
    } else {
        // Reached with grenade names: the other words for which Icon calls this painter have
        // branches above.
        Disc(c, 64, 66, 26, kGreen);
        Rect(c, 58, 30, 12, 14, kSteel);
    }
}

void Icon(Canvas& c, const std::string& name) {
    Disc(c, 64, 64, 62, Rgba{0.1f, 0.12f, 0.16f, 0.85f});
    Ring(c, 64, 64, 60, 3, Rgba{1, 1, 1, 0.35f});
    // Cuts off the five characters of the icon_ prefix. Draws has let through only names with
    // something after it.
    const std::string n = name.substr(5);
    // The order matters: a name with both rocket or grenade and gun in it must land here and not
    // be drawn as a gun. Words that no test knows fall through to Melee.
    if (Has(n, "rocket") || Has(n, "flame") || Has(n, "molotov") || Has(n, "bomb") || Has(n, "grenade")) Special(c, n);
    else if (Has(n, "gun") || Has(n, "rifle") || Has(n, "carbine") || Has(n, "revolver") || Has(n, "pistol") ||
             Has(n, "thumper"))
        Gun(c, n);
    else if (Has(n, "fists")) {
        RoundRect(c, 38, 40, 52, 44, 12, Rgba{0.95f, 0.75f, 0.6f, 1});
        for (int i = 0; i < 4; ++i) Rect(c, 42 + i * 12, 44, 2, 20, Rgba{0.7f, 0.5f, 0.4f, 1});
    } else
        Melee(c, n);
    // Long labels get smaller letters: ASSAULT RIFLE has 13 characters and is drawn at 1.4.
    Text(c, Label(name), 64, 114, Label(name).size() > 11 ? 1.4f : 1.8f, kWhite);
}

// Loading screens: a city at dusk or the docks, with the game's name.
void Loading(Canvas& c, const std::string& name) {
    // A loading_ name without docks in it shows the city.
    const bool docks = Has(name, "docks");
    const float w = float(c.w()), h = float(c.h());
    // An opaque background whose colour depends on y alone; in the city red rises from 0.25 at the
    // top to 0.85 at the bottom.
    c.Fill(0, 0, w, h, [](float, float) { return true; }, [&](float, float y) {
        float t = y / h;
        return docks ? Rgba{0.15f + 0.5f * t, 0.2f + 0.25f * t, 0.35f + 0.05f * t, 1}
                     : Rgba{0.25f + 0.6f * t, 0.15f + 0.3f * t, 0.35f - 0.1f * t, 1};
    });
    Disc(c, w * 0.78f, h * 0.3f, h * 0.09f, Rgba{1, 0.85f, 0.5f, 1});
    uint32_t seed = docks ? 7u : 3u;
    auto rnd = [&]() {
        // A linear congruential generator with a fixed start for each scene, so the skyline is the
        // same on every run. Unsigned overflow wraps by the language's rules, and the upper 24
        // bits divided by 2 to the 24th give a value from 0 up to but not including 1. One more or
        // one less call shifts everything drawn after it.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / float(1 << 24);
    };
    const float ground = docks ? h * 0.72f : h * 0.8f;
    float x = 0;
    while (x < w) {
        // City buildings are 140 to 440 pixels high, those at the docks 60 to 180.
        float bw = 50 + rnd() * 90, bh = (docks ? 60 : 140) + rnd() * (docks ? 120 : 300);
        Rgba body{0.08f + rnd() * 0.08f, 0.08f + rnd() * 0.06f, 0.14f + rnd() * 0.08f, 1};
        Rect(c, x, ground - bh, bw, bh, body);
        // Windows sit on a grid of 16 by 22 pixels and about 55 percent are lit. The margins keep
        // them inside the walls.
        for (float wy = ground - bh + 12; wy < ground - 14; wy += 22)
            for (float wx = x + 8; wx < x + bw - 12; wx += 16)
                if (rnd() > 0.45f) Rect(c, wx, wy, 8, 10, Rgba{1, 0.85f, 0.45f, 0.9f});
        x += bw + 6;
    }
    if (docks) {
        // Covers everything below the buildings' feet, so it has to come before the cranes and
        // boxes that stand in front of it.
        Rect(c, 0, ground, w, h - ground, Rgba{0.1f, 0.2f, 0.35f, 1});
        for (int i = 0; i < 3; ++i) {  // cranes
            float cx = w * (0.2f + i * 0.28f);
            Line(c, {cx, ground}, {cx, ground - 260}, 10, kOrange);
            Line(c, {cx - 60, ground - 250}, {cx + 160, ground - 250}, 8, kOrange);
            Line(c, {cx + 120, ground - 250}, {cx + 120, ground - 150}, 2, kSteel);
        }
        const Rgba boxes[] = {kRed, kGreen, Rgba{0.2f, 0.4f, 0.8f, 1}, kOrange};
        // Ten boxes 120 pixels apart, raised by 0, 36 or 72 pixels in turn.
        for (int i = 0; i < 10; ++i) Rect(c, 40 + i * 120.f, ground - 40 - (i % 3) * 36, 110, 34, boxes[i % 4]);
    } else {
        Rect(c, 0, ground, w, h - ground, Rgba{0.12f, 0.12f, 0.14f, 1});
        for (float lx = 20; lx < w; lx += 120) Rect(c, lx, ground + (h - ground) / 2 - 4, 60, 8, kGold);
    }
    // Scales follow the canvas: a height of 720 gives about 10.3, so the letters are some 72
    // pixels high.
    Text(c, "SKYLINE", w / 2, h * 0.16f, h / 70.f, kWhite);
    Text(c, docks ? "THE DOCKS" : "THE CITY", w / 2, h * 0.26f, h / 160.f, kGold);
}

// The wanted level: five stars in a row; the HUD fills the gold ones over the empty ones.
void Stars(Canvas& c, bool lit) {
    for (int i = 0; i < 5; ++i) {
        // Five cells of 64 pixels fill the 320 of the canvas. Lit and empty rows share the same
        // centres and sizes, so they match when laid over each other.
        float cx = 32 + i * 64.f;
        // Larger and one pixel lower than the coloured star, so a dark outline remains around it.
        Polygon(c, Star(cx, 33, 29, 12), Rgba{0, 0, 0, lit ? 0.9f : 0.6f});
        Polygon(c, Star(cx, 32, 25, 10), lit ? kGold : Rgba{0.45f, 0.45f, 0.5f, 0.55f});
    }
}

// Sights: white, tinted by the HUD (red over an enemy, green over a companion).
void Reticle(Canvas& c, const std::string& name) {
    const float m = c.w() / 2.f;
    const Rgba edge{0, 0, 0, 0.7f};
    // Matches both lock_on and locked. They share the four corner brackets; only locked is red and
    // has a dot in the middle.
    if (Has(name, "lock")) {
        const bool locked = name == "locked";
        Rgba col = locked ? kRed : kWhite;
        for (int i = 0; i < 4; ++i) {
            // i counts through the corners: i = 2 gives sx = -1 and sy = 1, the lower left.
            // Subtracting sx and sy times 22 turns both strokes of a bracket toward the middle.
            float sx = i % 2 ? 1.f : -1.f, sy = i / 2 ? 1.f : -1.f;
            P corner{m + sx * 50, m + sy * 50};
            Line(c, corner, {corner.x - sx * 22, corner.y}, 6, col);
            Line(c, corner, {corner.x, corner.y - sy * 22}, 6, col);
        }
        if (locked) Disc(c, m, m, 8, col);
        return;
    }
    // Ring and strokes are drawn twice, wide and dark first, then narrow and white, so the sight
    // stands out on bright and dark scenes alike.
    Ring(c, m, m, m * 0.55f, 6, edge);
    Ring(c, m, m, m * 0.55f, 3, kWhite);
    for (int i = 0; i < 4; ++i) {
        // Right, left, down and up for i from 0 to 3. On the 128-pixel canvas each stroke runs
        // from 19.2 to 54.4 pixels off the middle and crosses the ring at 35.2.
        float dx = i == 0 ? 1.f : i == 1 ? -1.f : 0.f, dy = i == 2 ? 1.f : i == 3 ? -1.f : 0.f;
        Line(c, {m + dx * m * 0.3f, m + dy * m * 0.3f}, {m + dx * m * 0.85f, m + dy * m * 0.85f}, 5, edge);
        Line(c, {m + dx * m * 0.3f, m + dy * m * 0.3f}, {m + dx * m * 0.85f, m + dy * m * 0.85f}, 2.5f, kWhite);
    }
    Disc(c, m, m, 3, kWhite);
}

// The tank's tread: dark links with raised bars, repeating along v (the track scrolls its texture).
void Track(Canvas& c) {
    Rect(c, 0, 0, float(c.w()), float(c.h()), Rgba{0.12f, 0.12f, 0.13f, 1});
    // A bar every 16 pixels makes four whole periods on the 64-pixel canvas, so the pattern joins
    // up where the texture repeats. A height that is not a multiple of 16 would show a seam.
    for (float y = 2; y < c.h(); y += 16) Rect(c, 4, y, c.w() - 8.f, 8, Rgba{0.3f, 0.3f, 0.32f, 1});
    Rect(c, c.w() / 2.f - 3, 0, 6, float(c.h()), Rgba{0.2f, 0.2f, 0.22f, 1});
}

// A round picture: `shade(r)` gives the colour at radius r (0 centre, 1 rim); outside is clear.
template <class F>
std::shared_ptr<engine::Texture2D> Round(int size, F shade) {
    auto t = std::make_shared<engine::Texture2D>(size, size);
    // For an even size the centre falls between two pixels: 127.5 for 256, which keeps the disc
    // symmetrical. The size must be above 1, since c is a divisor below.
    float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = std::hypot(x - c, y - c) / c;
            engine::Color col = r <= 1.f ? shade(r) : engine::Color(0, 0, 0, 0);
            // A soft rim a pixel wide.
            float edge = (1.f - r) * c;
            if (edge < 1.f && edge > 0.f) col.a *= edge;
            t->SetPixel(x, y, col);
        }
    return t;
}

// 5 x 7 letters, top row first.
constexpr const char* kLetters[4][7] = {
    {"10001", "11001", "10101", "10101", "10011", "10001", "10001"},  // N
    {"11111", "10000", "10000", "11110", "10000", "10000", "11111"},  // E
    {"01111", "10000", "10000", "01110", "00001", "00001", "11110"},  // S
    {"10001", "10001", "10001", "10101", "10101", "11011", "10001"},  // W
};


// Draws and Draw share this test and the next one, so a name accepted by the first finds its
// painter in the second.
bool IsSight(const std::string& n) { return n == "reticle" || n == "crosshair" || n == "lock_on" || n == "locked"; }
bool IsNavigation(const std::string& n) { return n == "QvxRadarDisc" || n == "QvxDot" || n == "QvxCompassStrip"; }

// The radar's picture sizes: the navigation HUD measures them as it starts, long before (and,
// without a window, without ever) drawing them.
struct Measure {
    const char* name;
    int w, h;
};
// Navigation draws at these sizes and Install announces them, so the two cannot drift apart. The
// strip's width should stay a multiple of 24 to keep its 15-degree ticks on whole pixels.
constexpr Measure kRadarSizes[] = {{"QvxRadarDisc", 256, 256}, {"QvxDot", 32, 32}, {"QvxCompassStrip", 720, 40}};
constexpr int RadarSize(std::string_view name, bool height) {
    for (const Measure& m : kRadarSizes)
        if (name == m.name) return height ? m.h : m.w;
    // A name that is not in the table has size 0.
    return 0;
}

// The radar's own: a dark disc with range rings, a round marker, and the compass strip (ticks every
// 15 degrees and N, E, S, W over 360 degrees, wrapping; u = heading / 360 - 0.5 puts the heading in
// the middle).
std::shared_ptr<engine::Texture2D> Navigation(const std::string& name) {
    if (name == "QvxRadarDisc")
        return Round(RadarSize("QvxRadarDisc", false), [](float r) {
            // A line at half the radius and one along the rim. At a radius of 127.5 pixels, 0.008
            // is about one pixel to each side, so the inner line is some two pixels wide.
            bool ring = std::fabs(r - 0.5f) < 0.008f || r > 0.975f;
            return ring ? engine::Color(0.75f, 0.85f, 0.8f, 0.9f) : engine::Color(0.05f, 0.09f, 0.07f, 0.72f);
        });
    // The dark outer part from 0.7 of the radius on outlines the white middle.
    if (name == "QvxDot")
        return Round(RadarSize("QvxDot", false), [](float r) { return r > 0.7f ? engine::Color(0.1f, 0.1f, 0.1f, 1.f) : engine::Color(1, 1, 1, 1); });
    // The strip covers 360 degrees over 720 pixels; u = heading / 360 - 0.5 puts the heading in the middle.
    const int w = RadarSize("QvxCompassStrip", false), h = RadarSize("QvxCompassStrip", true), scale = 3;
    auto strip = std::make_shared<engine::Texture2D>(w, h);
    engine::Color bg(0.05f, 0.07f, 0.06f, 0.7f), ink(0.92f, 0.95f, 0.92f, 1.f), north(1.f, 0.45f, 0.3f, 1.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) strip->SetPixel(x, y, bg);
    for (int deg = 0; deg < 360; deg += 15) {
        // Two pixels a degree: 90 degrees lands on column 180.
        int x = deg * w / 360;
        // The four main directions get a letter instead of a tick, and the ones halfway between
        // them a longer tick.
        int len = deg % 90 == 0 ? 0 : (deg % 45 == 0 ? 14 : 8);
        // Row 0 is the bottom of a texture, so ticks grow upward from the lower edge.
        for (int y = 0; y < len; ++y) strip->SetPixel(x, y, ink);
        if (deg % 90 == 0) {
            const char* const* glyph = kLetters[deg / 90];
            // Centres the 15-pixel-wide letter on x. Its 21 rows run down from row 32 to row 12.
            int x0 = x - 5 * scale / 2, y0 = h - 8;  // rows from the top
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyph[row][col] == '1')
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx) {
                                // N stands at column 0, so it begins at -7. Adding w before the
                                // remainder gives 713: the left part goes to the far end of the
                                // strip, and the letter is whole again when the texture wraps.
                                int px = (x0 + col * scale + dx + w) % w, py = y0 - row * scale - dy;
                                if (py >= 0 && py < h) strip->SetPixel(px, py, deg == 0 ? north : ink);
                            }
        }
    }
    return strip;
}

std::mutex& DrawnLock() {
    // Created at first use, as is the map below, so neither depends on the order in which files
    // are initialised.
    static std::mutex m;
    return m;
}
// Sizes of the pictures drawn so far, given to the UI again after a runtime reset.
std::map<std::string, engine::Vector2>& Drawn() {
    // Take DrawnLock before reading or changing this.
    static std::map<std::string, engine::Vector2> drawn;
    return drawn;
}

}  // namespace

// rfind with position 0 looks only at the start of the name. The length tests refuse a bare
// prefix, so icon_ alone is not drawn.
bool Draws(const std::string& name) {
    return (name.rfind("icon_", 0) == 0 && name.size() > 5) || (name.rfind("loading_", 0) == 0 && name.size() > 8) ||
           name == "wanted_stars" || name == "wanted_stars_empty" || IsSight(name) || name == "TankTrack" ||
           IsNavigation(name);
}

// Returns null for a name that is not drawn here. The icon, star and track painters use fixed
// coordinates, so their canvas sizes must change together with them.
std::shared_ptr<engine::Texture2D> Draw(const std::string& name) {
    if (!Draws(name)) return nullptr;
    if (IsNavigation(name)) return Navigation(name);
    if (name.rfind("icon_", 0) == 0) {
        Canvas c(128, 128);
        Icon(c, name);
        return c.Picture();
    }
    if (name.rfind("loading_", 0) == 0) {
        Canvas c(1280, 720);
        Loading(c, name);
        return c.Picture();
    }
    if (name == "TankTrack") {
        Canvas c(64, 64);
        Track(c);
        return c.Picture();
    }
    if (IsSight(name)) {
        Canvas c(128, 128);
        Reticle(c, name);
        return c.Picture();
    }
    // Only the two star names get this far.
    Canvas c(320, 64);
    Stars(c, name == "wanted_stars");
    return c.Picture();
}

// Can be called again: it sets the maker anew and announces every size known so far, including
// those of pictures drawn before.
void Install() {
    engine::TextureLibrary::SetMaker([](const std::string& name) -> std::shared_ptr<engine::Texture2D> {
        std::shared_ptr<engine::Texture2D> t = Draw(name);
        // Leaves before anything is recorded, so a foreign name gets no size.
        if (!t) return nullptr;
        const engine::Vector2 size{static_cast<float>(t->width()), static_cast<float>(t->height())};
        {
            // The lock covers only the map entry and is released before the sprites are told.
            std::lock_guard<std::mutex> hold(DrawnLock());
            Drawn()[name] = size;
        }
        engine::Sprites::SetSize(name, size);
        return t;
    });
    // The radar's pictures are measured by the navigation HUD as it starts; they are drawn when
    // first shown.
    std::lock_guard<std::mutex> hold(DrawnLock());
    // try_emplace leaves an existing entry alone, so a size recorded by an earlier drawing is
    // kept.
    for (const Measure& m : kRadarSizes)
        Drawn().try_emplace(m.name, engine::Vector2{static_cast<float>(m.w), static_cast<float>(m.h)});
    for (const auto& [name, size] : Drawn()) engine::Sprites::SetSize(name, size);
}

}  // namespace GamePictures
