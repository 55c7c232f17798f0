#pragma once
// What the UI knows of sprites by name: their pixel size (for native size and preserved
// aspect) and, through a hook the texture loader installs, their alpha (for alpha hit tests).
#include "engine/Math.hpp"

#include <functional>
#include <string>

namespace engine::Sprites {

// A size below 0 or not finite is refused with an error.
bool SetSize(const std::string& sprite, const Vector2& pixels);
// False when the sprite's size is unknown.
bool Size(const std::string& sprite, Vector2& out);
// Alpha 0..1 at uv (0..1 from the lower left) of a sprite; return a negative value when unknown.
using AlphaLookup = std::function<float(const std::string& sprite, const Vector2& uv)>;
void SetAlphaLookup(AlphaLookup lookup);
// The sprite's alpha at uv, or a negative value when there is no lookup or it does not know.
float AlphaAt(const std::string& sprite, const Vector2& uv);
void Clear();

}  // namespace engine::Sprites
