/*
 * Draws a top-down picture of the level from the bounds and colours of its surface meshes, and
 * hands it to the minimap system as a profile when the component starts. Pictures are kept in a
 * static cache keyed by seed and format, so a city met again reuses its picture and only registers
 * it anew. The cache owns the profiles, and the minimap system is given a plain pointer into it.
 */
#include "missions/CityMapImage.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Sprites.hpp"
#include "missions/QuorvexSystem.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

SKY_DEFINE_COMPONENT(CityMapImage) {
    r.Field("citySeed", &CityMapImage::citySeed).Field("cityFormat", &CityMapImage::cityFormat);
    r.Field("metresPerPixel", &CityMapImage::metresPerPixel);
}

namespace {
// What the map shows, bottom first: each later surface is drawn over the earlier ones.
constexpr std::pair<const char*, int> kSurfaces[] = {
    {"CityGrass", 0}, {"CityRoad", 1}, {"CitySidewalk", 2}, {"CityPlaza", 2}, {"CityWater", 3}, {"CityDeepWater", 4},
};
// Returns the drawing layer, or -1 for a material that is not on the map. The name must match
// exactly.
int SurfaceOrder(const std::string& material) {
    for (auto& [name, order] : kSurfaces)
        if (material == name) return order;
    return -1;
}
constexpr int kMaxPixels = 1024;  // per side: a 2 km city at 2 m a pixel

// A function-local static, so it outlives the components and their scenes. Entries are held by
// unique_ptr, which keeps a Made at the same address when the map changes.
std::map<std::pair<int, int>, std::unique_ptr<CityMapImage::Made>>& Cache() {
    static std::map<std::pair<int, int>, std::unique_ptr<CityMapImage::Made>> cache;
    return cache;
}
int& Drawn() {
    static int drawn = 0;
    return drawn;
}
}  // namespace

int CityMapImage::PicturesDrawn() { return Drawn(); }

// The textures are removed first because their names are read from the cached entries. Clearing
// then destroys the profiles, so pointers from MakeOrReuse must not be used afterwards.
void CityMapImage::ForgetPictures() {
    for (auto& [key, made] : Cache()) engine::TextureLibrary::Remove(made->profile.MapTexture);
    Cache().clear();
}

std::string CityMapImage::TextureName(int seed, int format) {
    return "CityMap_" + std::to_string(seed) + "_" + std::to_string(format);
}

// Returns null when there is nothing to draw, and caches nothing then, so a later call tries
// again. Seed and format alone pick the entry: a changed metresPerPixel does not redraw a cached
// city.
const CityMapImage::Made* CityMapImage::MakeOrReuse() {
    auto key = std::make_pair(citySeed, cityFormat);
    if (auto it = Cache().find(key); it != Cache().end()) {
        // The UI's sprite table is emptied with the runtime: tell it the picture's size again.
        const QVXMapProfile& p = it->second->profile;
        engine::Sprites::SetSize(p.MapTexture, p.MapTextureSize);
        engine::TextureLibrary::Register(p.MapTexture, it->second->picture);
        return it->second.get();
    }

    struct Box {
        engine::Bounds bounds;
        engine::Color color;
        int order;
    };
    std::vector<Box> boxes;
    engine::Bounds all;
    bool any = false;
    // The level is the object above this one (the generator puts the image beside the city).
    engine::Transform* levelRoot = transform()->parent() ? transform()->parent() : transform();
    for (engine::MeshRenderer* r : levelRoot->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        const engine::Material* m = r->drawnMaterial();
        int order = m ? SurfaceOrder(m->name) : -1;
        if (order < 0) continue;
        engine::Bounds b = r->bounds();
        engine::Color c = m->color;
        // The map is opaque even where the material is see-through.
        c.a = 1.f;
        boxes.push_back({b, c, order});
        // The first box starts the bounds; merging it into the default ones could pull in a point
        // outside the city.
        if (!any) all = b;
        else all.Encapsulate(b);
        any = true;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!any || !(metresPerPixel > 0.f)) {
        engine::Log::Warning(this, "the level has no road, block, park or water surface to draw a map of");
        return nullptr;
    }
    // Stable, so surfaces of equal order, such as sidewalk and plaza, keep the order in which they
    // were found.
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.order < b.order; });
    engine::Vector3 size = all.size();
    // Rounded up and limited to the range: 301 m at 2 m a pixel gives 151 pixels, while 3000 m
    // would give 1500 and is cut to 1024.
    int w = std::clamp(static_cast<int>(std::ceil(size.x / metresPerPixel)), 1, kMaxPixels);
    int h = std::clamp(static_cast<int>(std::ceil(size.z / metresPerPixel)), 1, kMaxPixels);
    auto picture = std::make_shared<engine::Texture2D>(w, h);
    engine::Vector3 lo = all.min();
    // Pixels per metre come from the final picture size, not from metresPerPixel, so a city over
    // the limit is shrunk to fit instead of cropped. For 3000 m on 1024 pixels this is about 0.34.
    float sx = w / size.x, sz = h / size.z;
    // Pixel (0, 0) is the lower left, at the box's smallest x and z.
    for (const Box& b : boxes) {
        // Low edges round down and high edges round up, so a thin strip still gets a pixel: 10.2
        // to 10.6 becomes 10 to 11.
        int x0 = std::clamp(static_cast<int>(std::floor((b.bounds.min().x - lo.x) * sx)), 0, w);
        int x1 = std::clamp(static_cast<int>(std::ceil((b.bounds.max().x - lo.x) * sx)), 0, w);
        int z0 = std::clamp(static_cast<int>(std::floor((b.bounds.min().z - lo.z) * sz)), 0, h);
        int z1 = std::clamp(static_cast<int>(std::ceil((b.bounds.max().z - lo.z) * sz)), 0, h);
        picture->FillRect(x0, z0, x1, z1, b.color);
    }
    picture->Apply();

    auto made = std::make_unique<Made>();
    made->picture = picture;
    QVXMapProfile& p = made->profile;
    p.MapTexture = TextureName(citySeed, cityFormat);
    picture->name = p.MapTexture;
    p.MapTextureSize = {static_cast<float>(w), static_cast<float>(h)};
    p.MapBackground = engine::Color(0.1f, 0.12f, 0.1f, 1.f);
    p.MapBounds.center = all.center;
    p.MapBounds.size = size;
    engine::TextureLibrary::Register(p.MapTexture, picture);
    engine::Sprites::SetSize(p.MapTexture, p.MapTextureSize);
    ++Drawn();
    engine::Report::Note("minimap drawn", {{"texture", p.MapTexture}, {"width", w}, {"height", h}, {"surfaces", boxes.size()}});
    // Taken before the move below, which leaves made empty.
    const Made* out = made.get();
    Cache()[key] = std::move(made);
    return out;
}

void CityMapImage::Start() {
    const Made* made = MakeOrReuse();
    if (!made) return;
    if (QuorvexSystem* system = QuorvexSystem::Instance()) system->SetMinimapProfile(&made->profile);
}
