/*
 * Paints the radar disc, the dot and the compass strip pixel by pixel and files them by name in
 * the texture library, with their sizes in the UI's sprite table. Ensure is the way in and may be
 * called repeatedly: the first call draws, later ones only give the sizes again. Round makes the
 * two circular pictures and Register files all three.
 */
#include "missions/NavigationPictures.hpp"

#include "engine/render/Texture2D.hpp"
#include "engine/ui/Sprites.hpp"

#include <cmath>
#include <memory>
#include <string>

namespace NavigationPictures {
namespace {

// Takes over the texture. The size is read before the move in the last line, since `t` is empty
// after it.
void Register(const std::string& name, std::shared_ptr<engine::Texture2D> t) {
    t->name = name;
    t->Apply();
    engine::Sprites::SetSize(name, {static_cast<float>(t->width()), static_cast<float>(t->height())});
    engine::TextureLibrary::Register(name, std::move(t));
}

// A round picture: `shade(r)` gives the colour at radius r (0 centre, 1 rim); outside is clear.
template <class F>
std::shared_ptr<engine::Texture2D> Round(int size, F shade) {
    auto t = std::make_shared<engine::Texture2D>(size, size);
    // The centre lies between pixels for an even size: 256 gives 127.5, so pixels 0 and 255 are
    // equally far from it.
    float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = std::hypot(x - c, y - c) / c;
            engine::Color col = r <= 1.f ? shade(r) : engine::Color(0, 0, 0, 0);
            // A soft rim a pixel wide.
            float edge = (1.f - r) * c;
            // `edge` is the distance to the rim in pixels, so only the outermost pixel fades: at
            // 0.25 from the rim the alpha drops to a quarter.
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

}  // namespace

void Ensure() {
    // The disc stands for all three pictures, as they are registered together in one call.
    if (engine::TextureLibrary::Find("QvxRadarDisc")) {
        // Drawn already; the UI's sprite table is emptied with the runtime, so give the sizes again.
        for (const char* name : {"QvxRadarDisc", "QvxDot", "QvxCompassStrip"})
            if (auto t = engine::TextureLibrary::Find(name))
                engine::Sprites::SetSize(name, {static_cast<float>(t->width()), static_cast<float>(t->height())});
        return;
    }
    Register("QvxRadarDisc", Round(256, [](float r) {
                 // Radii are fractions of 127.5 pixels, so 0.008 either side makes the middle ring
                 // about two pixels wide, and the outer band takes about three.
                 bool ring = std::fabs(r - 0.5f) < 0.008f || r > 0.975f;
                 return ring ? engine::Color(0.75f, 0.85f, 0.8f, 0.9f) : engine::Color(0.05f, 0.09f, 0.07f, 0.72f);
             }));
    Register("QvxDot", Round(32, [](float r) {
                 return r > 0.7f ? engine::Color(0.1f, 0.1f, 0.1f, 1.f) : engine::Color(1, 1, 1, 1);
             }));
    // The strip covers 360 degrees over 720 pixels; u = heading / 360 - 0.5 puts the heading in the middle.
    const int w = 720, h = 40, scale = 3;
    auto strip = std::make_shared<engine::Texture2D>(w, h);
    engine::Color bg(0.05f, 0.07f, 0.06f, 0.7f), ink(0.92f, 0.95f, 0.92f, 1.f), north(1.f, 0.45f, 0.3f, 1.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) strip->SetPixel(x, y, bg);
    for (int deg = 0; deg < 360; deg += 15) {
        // Two pixels per degree: 90 degrees lands on x = 180.
        int x = deg * w / 360;
        // Quarter turns get a letter instead of a tick, the diagonals a long tick and the rest a
        // short one.
        int len = deg % 90 == 0 ? 0 : (deg % 45 == 0 ? 14 : 8);
        for (int y = 0; y < len; ++y) strip->SetPixel(x, y, ink);
        if (deg % 90 == 0) {
            const char* const* glyph = kLetters[deg / 90];
            int x0 = x - 5 * scale / 2, y0 = h - 8;  // rows from the top
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyph[row][col] == '1')
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx) {
                                // N is centred on x = 0 and starts at -7; adding `w` before the
                                // remainder wraps that to 713, where a bare % would stay negative.
                                // Rows count down from y = 32, so a letter fills 32 to 12, clear
                                // of the 8 and 14 pixel ticks' base.
                                int px = (x0 + col * scale + dx + w) % w, py = y0 - row * scale - dy;
                                if (py >= 0 && py < h) strip->SetPixel(px, py, deg == 0 ? north : ink);
                            }
        }
    }
    Register("QvxCompassStrip", strip);
}

}  // namespace NavigationPictures
