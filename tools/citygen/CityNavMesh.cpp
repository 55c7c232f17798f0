/*
 * Turns a level's JSON into navigation mesh bytes: it builds the level as live objects in the
 * active scene, collects build sources from the first of them on three layers and hands those to
 * the engine's builder. The objects serve the bake alone and are destroyed before its result is
 * looked at. An empty vector means failure.
 */
#include "CityNavMesh.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Runtime.hpp"
#include "engine/navigation/NavMeshBuilder.hpp"
#include "engine/navigation/NavMeshData.hpp"

namespace citygen {

const std::vector<std::string>& CityAreaNames() {
    // The position is the area's index, so Road is 3 and Grass is 5; a name inserted earlier would
    // shift those after it.
    static const std::vector<std::string> names{"Walkable", "Not Walkable", "Jump", "Road", "Sidewalk", "Grass"};
    return names;
}

std::vector<uint8_t> BakeNavMesh(const nlohmann::ordered_json& level, std::string* error, int threads) {
    // The mesh's own surface component stays out: it would load the file being written.
    nlohmann::ordered_json copy = level;
    copy.erase("format");  // a file's key, not an object's
    auto& kids = copy["children"];
    for (auto& kid : kids) {
        if (kid.value("name", "") != "Navigation" || !kid.contains("components")) continue;
        // Erasing steps the index back, so the entry that slides into the gap is checked too; at 0
        // the unsigned index wraps and the loop's increment returns it to 0.
        auto& parts = kid["components"];
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i].value("type", "") == "NavMeshSurface") parts.erase(i--);
    }
    engine::Json objects = engine::Json::array({engine::Json::parse(copy.dump())});
    auto& rt = engine::Runtime::Get();
    auto roots = engine::Assets::BuildObjects(objects, copy.value("name", "level") + ".json", rt.activeSceneHandle());
    if (roots.empty()) {
        if (error) *error = "the level builds no objects";
        return {};
    }
    engine::NavMeshBuildSettings s;
    s.areaNames = CityAreaNames();
    s.threads = threads;
    uint32_t mask = engine::Layers::GetMask({"Default", "Environment", "Walls"});
    auto sources = engine::NavMeshBuilder::CollectSources(roots.front(), mask, s);
    auto data = engine::NavMeshBuilder::Build(sources, s, error);
    for (auto* r : roots) rt.Destroy(r);
    rt.RunFrames(1);
    if (!data) return {};
    return data->Write();
}

}  // namespace citygen
