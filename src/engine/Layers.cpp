#include "engine/Layers.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"

#include <array>
#include <charconv>

namespace engine {

// The game's own layer names: {"type": "LayerSettings", "layers": {"8": "Player", ...}}.
struct LayerSettings {
    SKY_RECORD(LayerSettings)
public:
    std::map<std::string, std::string> layers;
};
SKY_DEFINE_RECORD(LayerSettings) { r.Field("layers", &LayerSettings::layers); }

namespace Layers {
namespace {
bool Valid(int l) { return l >= 0 && l < kCount; }
bool BuiltIn(int l) { return l == 0 || l == 1 || l == 2 || l == 4 || l == 5; }

struct State {
    std::array<std::string, kCount> names;
    std::array<uint32_t, kCount> matrix;
    bool projectRead = false;
    bool reading = false;
    std::string readRoot;
    State() { Reset(); }
    void Reset() {
        names = {};
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        matrix.fill(0xFFFFFFFFu);
        projectRead = false;
    }
    // The data asset "Layers" names the game's layers; read on first use so that every
    // level and template can name them, and again when the game's data folder changes.
    void ReadProject() {
        if (reading || (projectRead && readRoot == Assets::Root())) return;
        projectRead = true;
        readRoot = Assets::Root();
        if (!Assets::DataExists(kProjectAsset)) return;
        reading = true;
        const auto* s = Assets::LoadData<LayerSettings>(kProjectAsset);
        reading = false;
        if (!s) return;
        for (auto& [key, name] : s->layers) {
            int l = -1;
            auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), l);
            if (ec != std::errc() || end != key.data() + key.size() || !Valid(l) || BuiltIn(l) || name.empty()) {
                Log::WarningOnce("layers:" + key, std::string(kProjectAsset) + ": layer \"" + key +
                                                      "\" is not a free layer number (3, 6..31) with a name");
                continue;
            }
            names[l] = name;
        }
    }
};
State& Raw() {
    static State s;
    return s;
}
State& S() {
    Raw().ReadProject();
    return Raw();
}
}  // namespace

int NameToLayer(const std::string& name) {
    if (name.empty()) return -1;
    const State& s = S();  // once: each look checks the project was read
    for (int i = 0; i < kCount; ++i)
        if (s.names[i] == name) return i;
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
// The matrix is not in the project asset, so these skip the check that it was read.
bool Collides(int a, int b) {
    if (!Valid(a) || !Valid(b)) return false;
    return (Raw().matrix[a] >> b) & 1u;
}
void SetCollides(int a, int b, bool collide) {
    if (!Valid(a) || !Valid(b)) return;
    auto& m = Raw().matrix;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}
uint32_t CollisionMask(int layer) { return Valid(layer) ? Raw().matrix[layer] : 0u; }
void Reset() { Raw().Reset(); }

}  // namespace Layers
}  // namespace engine
