#include "engine/Layers.hpp"

#include <array>

namespace engine::Layers {
namespace {
struct State {
    std::array<std::string, kCount> names;
    std::array<uint32_t, kCount> matrix;
    State() { Reset(); }
    void Reset() {
        names = {};
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        matrix.fill(0xFFFFFFFFu);
    }
};
State& S() {
    static State s;
    return s;
}
bool Valid(int l) { return l >= 0 && l < kCount; }
}  // namespace

int NameToLayer(const std::string& name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (S().names[i] == name) return i;
    return -1;
}
std::string LayerToName(int layer) { return Valid(layer) ? S().names[layer] : std::string(); }
void SetName(int layer, const std::string& name) {
    if (Valid(layer)) S().names[layer] = name;
}
uint32_t GetMask(std::initializer_list<std::string> names) {
    uint32_t m = 0;
    for (auto& n : names) m |= Bit(NameToLayer(n));
    return m;
}
bool Collides(int a, int b) {
    if (!Valid(a) || !Valid(b)) return false;
    return (S().matrix[a] >> b) & 1u;
}
void SetCollides(int a, int b, bool collide) {
    if (!Valid(a) || !Valid(b)) return;
    auto& m = S().matrix;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}
uint32_t CollisionMask(int layer) { return Valid(layer) ? S().matrix[layer] : 0u; }
void Reset() { S().Reset(); }

}  // namespace engine::Layers
