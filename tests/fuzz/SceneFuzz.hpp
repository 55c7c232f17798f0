#pragma once
// Mutated scene data through the real loader and the physics: wrong types, truncation, huge,
// tiny and negative numbers (positions, scales, sizes), deep nesting, missing references,
// unknown types, template cycles. Each load is stepped with a body thrown through it and
// queries around what it built. Shared by the seeded test in tests/app and the libFuzzer
// target (tests/fuzz, clang only).
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scenefuzz {

using engine::Json;

// A scratch copy of the shipped assets, gone with this object.
class ScratchAssets {
public:
    ScratchAssets() {
        static std::atomic<int> made{0};
        path_ = std::filesystem::temp_directory_path() /
                ("skyline-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::filesystem::remove_all(path_);
        std::filesystem::copy(SKYLINE_ASSETS_DIR, path_, std::filesystem::copy_options::recursive);
    }
    ~ScratchAssets() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchAssets(const ScratchAssets&) = delete;
    ScratchAssets& operator=(const ScratchAssets&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A small generator of our own, so a seed means the same inputs everywhere.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 2654435761u + 1) {}
    uint64_t Next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

struct Entry {
    std::string name;
    bool scene = false;
    std::string path;  // relative to the assets folder
    Json json;
};

// The shipped scenes and templates.
inline std::vector<Entry> Corpus(const std::filesystem::path& assets) {
    std::vector<Entry> out;
    for (const char* kind : {"scenes", "templates"}) {
        std::vector<std::filesystem::path> files;
        for (auto& e : std::filesystem::recursive_directory_iterator(assets / kind))
            if (e.path().extension() == ".json") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (auto& p : files) {
            std::ifstream in(p);
            std::stringstream ss;
            ss << in.rdbuf();
            out.push_back({p.stem().string(), std::string(kind) == "scenes",
                           std::filesystem::relative(p, assets).string(), Json::parse(ss.str(), nullptr, true, true)});
        }
    }
    return out;
}

// Every value of the tree, walked without recursion.
inline std::vector<Json*> Nodes(Json& root) {
    std::vector<Json*> out{&root};
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i]->is_structured())
            for (auto& child : *out[i]) out.push_back(&child);
    return out;
}

constexpr const char* kDeep = "\x01" "deep" "\x01";

// One mutation somewhere in the tree. Deep nesting is left as a marker that Text() expands,
// so no recursive walk of the library ever meets it.
inline void Mutate(Json& root, Rng& rng, const std::vector<std::string>& templates) {
    auto nodes = Nodes(root);
    Json& n = *nodes[rng.Below(nodes.size())];
    auto pick = [&](auto pred) -> Json* {
        std::vector<Json*> fit;
        for (Json* x : nodes)
            if (pred(*x)) fit.push_back(x);
        return fit.empty() ? nullptr : fit[rng.Below(fit.size())];
    };
    switch (rng.Below(11)) {
        case 0: {  // a value of the wrong type
            const Json others[] = {5, -1, 2.5, "text", true, nullptr, Json::array({1, "a"}), Json::object({{"k", 1}})};
            n = others[rng.Below(8)];
            break;
        }
        case 1: {  // huge and odd numbers
            if (Json* x = pick([](const Json& j) { return j.is_number(); })) {
                const Json huge[] = {1e308, -1e308, 18446744073709551615ull, INT64_MIN, 4294967296, 2.5, 1e-320, -0.0};
                *x = huge[rng.Below(8)];
            }
            break;
        }
        case 2:  // deep nesting
            n = kDeep;
            break;
        case 3: {  // missing references and ids
            if (Json* x = pick([](const Json& j) { return j.is_string() && j.get_ref<const std::string&>().starts_with("@"); })) {
                const char* refs[] = {"@missing", "@", "@a/b/c", "@player#NoSuchType[2]", "@player#Transform[9]",
                                      "@player#Rigidbody[x", "@#"};
                *x = refs[rng.Below(7)];
            } else if (Json* o = pick([](const Json& j) { return j.is_object() && j.contains("id"); })) {
                o->erase("id");
            }
            break;
        }
        case 4: {  // unknown component types and bad "Type[n]"
            if (Json* o = pick([](const Json& j) { return j.is_object() && j.contains("type"); })) {
                const char* types[] = {"NoSuchType", "", "Transform", "Rigidbody[3]", "Component"};
                if (rng.Below(4) == 0) o->erase("type");
                else (*o)["type"] = types[rng.Below(5)];
            }
            break;
        }
        case 5: {  // template cycles and self-inclusion
            if (templates.empty()) break;
            const std::string& t = templates[rng.Below(templates.size())];
            if (Json* o = pick([](const Json& j) { return j.is_object() && (j.contains("name") || j.contains("template")); })) {
                Json node = {{"template", t}};
                (*o)["children"] = Json::array({node, node});
            }
            break;
        }
        case 6: {  // a key removed
            if (Json* o = pick([](const Json& j) { return j.is_object() && !j.empty(); })) {
                auto it = o->begin();
                std::advance(it, static_cast<long>(rng.Below(o->size())));
                o->erase(it);
            }
            break;
        }
        case 7: {  // a subtree copied into a list
            if (Json* a = pick([](const Json& j) { return j.is_array() && j.size() < 64; }))
                if (!n.is_null()) a->push_back(n.is_structured() && rng.Below(2) ? Json(nullptr) : n);
            break;
        }
        case 8: {  // the file's format
            const Json formats[] = {2, 0, "1", 1.5, nullptr};
            if (root.is_object()) root["format"] = formats[rng.Below(5)];
            break;
        }
        case 10: {  // a number scaled far up or down or turned negative (positions, scales, sizes)
            if (Json* x = pick([](const Json& j) { return j.is_number(); })) {
                const double by[] = {1e38, 1e20, 1e7, -1, -1e38, 1e-38, 0, 1e300};
                double v = x->get<double>();
                *x = (v == 0 || !std::isfinite(v) ? 1.0 : v) * by[rng.Below(8)];
            }
            break;
        }
        default: {  // an unknown key
            if (Json* o = pick([](const Json& j) { return j.is_object(); })) (*o)["noSuchKey" + std::to_string(rng.Below(3))] = 1;
            break;
        }
    }
}

// The text of a mutated tree: deep markers expanded, sometimes cut short or with a byte changed.
inline std::string Text(const Json& root, Rng& rng) {
    std::string s = root.dump();
    const std::string marker = Json(kDeep).dump();
    for (size_t at; (at = s.find(marker)) != std::string::npos;) {
        size_t depth = 1000 + rng.Below(60000);
        bool refs = rng.Below(2);
        std::string open = refs ? "{\"ref\":" : "[", close = refs ? "}" : "]";
        std::string deep;
        deep.reserve(depth * (open.size() + close.size()) + 1);
        for (size_t i = 0; i < depth; ++i) deep += open;
        deep += "1";
        for (size_t i = 0; i < depth; ++i) deep += close;
        s.replace(at, marker.size(), deep);
    }
    switch (rng.Below(8)) {
        case 0: s.resize(rng.Below(s.size() + 1)); break;
        case 1:
            if (!s.empty()) s[rng.Below(s.size())] = static_cast<char>(rng.Below(256));
            break;
        default: break;
    }
    return s;
}

// Frames with what was built in the world: a body thrown through it, and rays, sweeps and
// overlaps at its colliders on every layer and on single layers (so the per-layer query trees
// are walked too), where mutated positions and sizes meet the physics.
inline void StepWorld(const std::vector<engine::GameObject*>& built, int frames) {
    using namespace engine;
    std::vector<Vector3> spots;
    for (GameObject* go : built)
        for (Collider* c : go->GetComponentsInChildren<Collider>(true))
            if (spots.size() < 64) spots.push_back(c->transform()->position());
    spots.push_back(Vec3::zero);
    GameObject* thrown = GameObject::Create("FuzzBody");
    thrown->transform()->SetPosition(spots.front() + Vector3(0, 2, 0));
    thrown->AddComponent<SphereCollider>();
    thrown->AddComponent<Rigidbody>()->SetVelocity({12, 3, 7});
    for (int f = 0; f < frames; ++f) {
        const Vector3 at = spots[static_cast<size_t>(f) % spots.size()];
        for (uint32_t mask : {Physics::kAllLayers, 1u << (f % 32), Physics::kAllLayers & ~(1u << (f % 32))}) {
            RaycastHit hit;
            Physics::Raycast(at + Vector3(0, 50, 0), {0, -1, 0}, hit, 100.f, mask);
            Physics::RaycastAll(at - Vector3(40, 0, 0), {1, 0, 0.2f}, 80.f, mask);
            Physics::SphereCast(at + Vector3(0, 0, -20), 0.5f, {0, 0, 1}, hit, 40.f, mask);
            Physics::OverlapSphere(at, 6.f, mask);
            Physics::OverlapBox(at, {4, 4, 4}, Quaternion(1, 0, 0, 0), mask);
        }
        Runtime::Get().RunFrames(1);
    }
}

// What one load said and whether every report of the loader named its file.
struct Outcome {
    std::vector<std::string> unplaced;
};

// Loads `text` in place of the corpus entry under `assets` (a scratch copy), builds it, steps
// the world with it for a few frames, tears it down. Reports made while building must name a file.
inline Outcome LoadOnce(const std::filesystem::path& assets, const Entry& e, const std::string& text) {
    using namespace engine;
    Outcome out;
    std::ofstream(assets / e.path, std::ios::binary | std::ios::trunc) << text;
    Assets::SetRoot(assets.string());
    Runtime& rt = Runtime::Get();
    std::vector<std::string> said;
    Log::SetSink([&](bool, std::string_view m) { said.emplace_back(m); });
    rt.deferActivation = true;
    std::vector<GameObject*> built;
    if (e.scene) {
        auto json = Assets::SceneJson(e.name);
        if (json && Assets::CheckFormat(*json, e.name)) {
            const Json* objects = js::Find(*json, "objects");
            if (objects) built = Assets::BuildObjects(*objects, e.name, rt.activeSceneHandle());
        }
    } else if (GameObject* go = Assets::Instantiate(e.name)) {
        built.push_back(go);
    }
    rt.deferActivation = false;
    Log::SetSink(nullptr);
    for (auto& m : said)
        if (m.find(".json") == std::string::npos && m.find(e.name + ":") == std::string::npos) out.unplaced.push_back(m);
    rt.ActivateTrees(built);
    StepWorld(built, 8);
    rt.Reset();
    std::ofstream(assets / e.path, std::ios::binary | std::ios::trunc) << e.json.dump();
    return out;
}

}  // namespace scenefuzz
