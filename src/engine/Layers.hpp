#pragma once
// The 32 layers by name, layer masks and the layer collision matrix.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace engine::Layers {

constexpr int kCount = 32;
// The data asset that names the game's layers (read on first use, again after Reset).
inline constexpr const char* kProjectAsset = "Layers";
// -1 when no layer has the name.
int NameToLayer(const std::string& name);
std::string LayerToName(int layer);
void SetName(int layer, const std::string& name);
// Mask of the named layers; unknown names add nothing.
uint32_t GetMask(std::initializer_list<std::string> names);
constexpr uint32_t kAll = 0xFFFFFFFFu;
inline constexpr uint32_t Bit(int layer) { return (layer >= 0 && layer < kCount) ? (1u << layer) : 0u; }

// Whether bodies of two layers collide (symmetric; all pairs collide by default).
bool Collides(int a, int b);
void SetCollides(int a, int b, bool collide);
// The collision mask of one layer: the layers it collides with.
uint32_t CollisionMask(int layer);
// Names and matrix back to the defaults (the game's names are read again on next use).
void Reset();

}  // namespace engine::Layers
