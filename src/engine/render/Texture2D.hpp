#pragma once
// Pictures in memory: decoded from PNG or JPEG bytes (downloads, icons) or filled in code.
// Pixels are RGBA, 8 bits each, rows from the bottom up (pixel 0,0 is the lower left).
#include "engine/Math.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Rect;

class Texture2D {
public:
    Texture2D() = default;
    // A blank (transparent black) picture; sizes below 1 become 1.
    Texture2D(int width, int height);

    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }
    // Decodes PNG or JPEG bytes and resizes to fit. Bad bytes leave the picture as it was,
    // return false and keep the reason in error().
    bool LoadImage(const uint8_t* bytes, size_t size);
    bool LoadImage(const std::vector<uint8_t>& bytes) { return LoadImage(bytes.data(), bytes.size()); }
    const std::string& error() const { return error_; }

    // Coordinates outside the picture are clamped to its edge.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    // Sets every pixel from (x0, y0) up to but not including (x1, y1), clipped to the picture,
    // to what SetPixel would make of `c`: the colour is rounded once, not per pixel.
    void FillRect(int x0, int y0, int x1, int y1, const Color& c);
    // Bilinear sample at uv in 0..1 from the lower left.
    Color GetPixelBilinear(float u, float v) const;
    // 4 bytes per pixel, bottom row first.
    const std::vector<uint8_t>& GetRawTextureData() const { return pixels_; }
    // Counts as an upload to the front end.
    void Apply() { ++version_; }
    uint64_t version() const { return version_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string error_;
    uint64_t version_ = 0;
};

// A rectangle of a texture with a pivot, as UI images and world sprites use it.
class Sprite {
public:
    // `rect` in pixels of the texture, `pivot` relative to the rect (0.5, 0.5 the centre).
    // Null and an error when the texture is missing or the rect does not lie inside it.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const Vector2& pivot, float pixelsPerUnit = 100.f);

    std::string name;
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    float x() const { return x_; }
    float y() const { return y_; }
    float width() const { return w_; }
    float height() const { return h_; }
    Vector2 pivot() const { return pivot_; }  // in pixels from the rect's lower left
    float pixelsPerUnit() const { return ppu_; }
    // Size in world units.
    Vector2 worldSize() const { return Vector2(w_, h_) / ppu_; }

private:
    std::shared_ptr<Texture2D> texture_;
    float x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    Vector2 pivot_{0, 0};
    float ppu_ = 100;
};

// Pictures made in code (a map drawn from the level) that the front end draws by name, ahead of
// texture files of the same name. The front end uploads a picture again when its version moves.
namespace TextureLibrary {
// Replaces any picture of that name; a null picture removes the name.
void Register(const std::string& name, std::shared_ptr<const Texture2D> picture);
// The registered picture, else the maker's drawing of that name (kept from then on), else null.
std::shared_ptr<const Texture2D> Find(const std::string& name);
void Remove(const std::string& name);
// Draws pictures the game makes in code on their first look-up; it gives null for a name it does not
// draw (asked once per name). It must not call back into the library. Null removes it.
using Maker = std::function<std::shared_ptr<Texture2D>(const std::string& name)>;
void SetMaker(Maker maker);
}  // namespace TextureLibrary

}  // namespace engine
