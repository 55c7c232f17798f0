/*
 * Keeps one table of sprite sizes by name and one replaceable alpha hook, both in a single object
 * that T() creates on first use. That object is a System, so the runtime can reset it.
 */
#include "engine/ui/Sprites.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"

#include <cmath>
#include <unordered_map>

namespace engine::Sprites {
namespace {

class SpriteTable final : public System {
public:
    SpriteTable() { Runtime::Get().AddSystem(this); }
    // The lookup is wiring by the texture loader, not run state: it survives a reset.
    void OnReset() override { sizes.clear(); }
    std::unordered_map<std::string, Vector2> sizes;
    AlphaLookup lookup;
};

SpriteTable& T() {
    static SpriteTable t;
    return t;
}

}  // namespace

bool SetSize(const std::string& sprite, const Vector2& pixels) {
    // NaN compares false with 0, so the finite tests are needed beside the sign tests. A size of 0
    // is accepted.
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || pixels.x < 0 || pixels.y < 0) {
        Log::Error("sprite " + sprite + ": refused size");
        return false;
    }
    T().sizes[sprite] = pixels;
    return true;
}

bool Size(const std::string& sprite, Vector2& out) {
    auto it = T().sizes.find(sprite);
    if (it == T().sizes.end()) return false;
    out = it->second;
    return true;
}

void SetAlphaLookup(AlphaLookup lookup) { T().lookup = std::move(lookup); }

float AlphaAt(const std::string& sprite, const Vector2& uv) {
    if (!T().lookup) return -1.f;
    float a = T().lookup(sprite, uv);
    // A missing hook and a non-finite answer both become -1; a negative answer passes through as
    // unknown.
    return std::isfinite(a) ? a : -1.f;
}

void Clear() {
    // Unlike OnReset, this drops the hook as well, so AlphaAt returns -1 until a new one is set.
    T().sizes.clear();
    T().lookup = nullptr;
}

}  // namespace engine::Sprites
