/*
 * Keeps pictures in memory as RGBA bytes, cuts sprites out of them and stores pictures by name for
 * a front end. Decoding and pixel writes fill the same bottom-up buffer, and a version count tells
 * a front end when to upload again. The library looks for a stored picture first, then asks the
 * maker once and remembers either the picture or the refusal. One mutex guards its maps and the
 * maker, but is not held while the maker draws.
 */
#include "engine/render/Texture2D.hpp"

#include "engine/Log.hpp"
#include "engine/ui/UiTypes.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <mutex>

// Kept private to this file so another copy of stb_image in the program cannot clash.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
// Large enough for any picture the game shows; bigger claims are refused before decoding.
constexpr int kMaxSide = 8192;
}  // namespace

Texture2D::Texture2D(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

// The size and pixels are replaced only after decoding has succeeded, which is what keeps the old
// picture on failure.
bool Texture2D::LoadImage(const uint8_t* bytes, size_t size) {
    error_.clear();
    if (!bytes || size == 0) {
        error_ = "no image bytes";
        Log::Error("texture " + name + ": " + error_);
        return false;
    }
    // The decoder takes the length as an int.
    if (size > static_cast<size_t>(INT_MAX)) {
        error_ = "image too large";
        Log::Error("texture " + name + ": " + error_);
        return false;
    }
    int w = 0, h = 0, comp = 0;
    // Reads only the header, so the size can be checked before memory for the pixels is allocated.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &comp)) {
        error_ = "not a PNG or JPEG picture (";
        error_ += stbi_failure_reason();
        error_ += ")";
        Log::Error("texture " + name + ": " + error_);
        return false;
    }
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        error_ = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " is out of bounds";
        Log::Error("texture " + name + ": " + error_);
        return false;
    }
    // The last argument asks for four channels whatever the file holds; comp still reports the
    // file's own count.
    unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &comp, 4);
    if (!data) {
        error_ = std::string("cannot decode the picture (") + stbi_failure_reason() + ")";
        Log::Error("texture " + name + ": " + error_);
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_.resize(static_cast<size_t>(w) * h * 4);
    // stb gives the top row first; ours is the bottom row first.
    size_t row = static_cast<size_t>(w) * 4;
    // With three rows, decoded row 0 lands in row 2 and row 1 stays in the middle.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels_.data() + static_cast<size_t>(h - 1 - y) * row, data + static_cast<size_t>(y) * row, row);
    stbi_image_free(data);
    Apply();
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    // A default-made picture has no pixel to clamp to.
    if (pixels_.empty()) return Color::clear();
    x = Mathf::Clamp(x, 0, width_ - 1);
    y = Mathf::Clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

namespace {
// Rounds half away from zero as lround does, without the library call: pictures made pixel by
// pixel set millions of them.
uint8_t ToByte(float v) {
    const float s = Mathf::Clamp01(v) * 255.f;
    if (!(s > 0.f)) return uint8_t(0);  // also NaN, which lround turns into 0 here
    const int whole = static_cast<int>(s);
    // A value of 0.5 scales to 127.5 and gives 128; 1 gives exactly 255 with no remainder, so the
    // byte cannot overflow.
    return static_cast<uint8_t>(whole + (s - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}
}  // namespace

// Writes outside the picture are dropped, not clamped as reads are. The version stays put, so call
// Apply once the changes are done.
void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Texture2D::FillRect(int x0, int y0, int x1, int y1, const Color& c) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    // Also catches a picture without pixels, before a row address is taken. Like SetPixel, this
    // leaves the version to the caller.
    if (x0 >= x1 || y0 >= y1) return;
    const uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = &pixels_[(static_cast<size_t>(y) * width_ + x0) * 4];
        for (int x = x0; x < x1; ++x, row += 4) std::memcpy(row, px, 4);
    }
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (pixels_.empty()) return Color::clear();
    // Pixel centres lie at half steps: with width 4, u = 0.5 gives 1.5, an even blend of pixels 1
    // and 2.
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    // Floor, not a plain cast, keeps the weights in 0..1 below zero: u = 0 gives -0.5, so x0 is -1
    // and GetPixel clamps it to the edge.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color a = LerpColor(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color b = LerpColor(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return LerpColor(a, b, ty);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit) {
    if (!texture) {
        Log::Error("sprite: no texture");
        return nullptr;
    }
    // The far edges allow a little float rounding. A NaN in the rectangle fails these comparisons
    // and is refused.
    bool inside = rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
                  rect.x + rect.width <= texture->width() + 1e-3f && rect.y + rect.height <= texture->height() + 1e-3f;
    if (!inside) {
        Log::Error("sprite: rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                   std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") is not inside the texture " +
                   texture->name);
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->x_ = rect.x;
    s->y_ = rect.y;
    s->w_ = rect.width;
    s->h_ = rect.height;
    // Turns the relative pivot into pixels: (0.5, 0.5) of a 64 by 32 rectangle is (32, 16).
    s->pivot_ = Vector2(pivot.x * rect.width, pivot.y * rect.height);
    // Zero, negative or non-finite values fall back to 100, since worldSize divides by this.
    s->ppu_ = pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : 100.f;
    // The parameter was moved from above, so the name is read through the member.
    s->name = s->texture_->name;
    return s;
}

}  // namespace engine

namespace engine::TextureLibrary {
namespace {
// Function-local statics are built on first use, so other files' static initialisers can already
// register pictures.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::shared_ptr<const Texture2D>>& Pictures() {
    static std::map<std::string, std::shared_ptr<const Texture2D>> pictures;
    return pictures;
}
Maker& TheMaker() {
    static Maker maker;
    return maker;
}
// Names the maker gave nothing for: the renderer asks for every texture every frame.
std::set<std::string>& Refused() {
    static std::set<std::string> refused;
    return refused;
}
}  // namespace

void Register(const std::string& name, std::shared_ptr<const Texture2D> picture) {
    std::lock_guard<std::mutex> hold(Lock());
    if (picture) Pictures()[name] = std::move(picture);
    else Pictures().erase(name);
}

// Two threads missing the same name may both run the maker, so it must cope with concurrent calls.
std::shared_ptr<const Texture2D> Find(const std::string& name) {
    Maker maker;
    {
        std::lock_guard<std::mutex> hold(Lock());
        auto it = Pictures().find(name);
        // Checked before the refusals, so a name the maker refused is still found once it is
        // registered.
        if (it != Pictures().end()) return it->second;
        if (!TheMaker() || Refused().count(name)) return nullptr;
        // A copy, because SetMaker may replace the shared one while this call draws.
        maker = TheMaker();
    }
    // Drawn outside the lock: a picture may take a while, and other names stay readable meanwhile.
    std::shared_ptr<Texture2D> drawn = maker(name);
    std::lock_guard<std::mutex> hold(Lock());
    if (!drawn) {
        Refused().insert(name);
        return nullptr;
    }
    // Finished before it is stored, since other threads can read the picture from then on.
    drawn->name = name;
    drawn->Apply();
    // Another caller may have drawn it meanwhile: the first kept wins.
    return Pictures().emplace(name, std::move(drawn)).first->second;
}

// Does not block the name: if the maker drew the picture, the next Find has it drawn again.
void Remove(const std::string& name) { Register(name, nullptr); }

void SetMaker(Maker maker) {
    std::lock_guard<std::mutex> hold(Lock());
    TheMaker() = std::move(maker);
    // The new maker may know names the old one refused. Pictures already stored stay as they are.
    Refused().clear();
}

}  // namespace engine::TextureLibrary
