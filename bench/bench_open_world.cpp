// The generated city against the libraries under it, in one run:
// - loading the open-world level headless (with its navigation mesh) beside parsing its JSON alone;
// - an idle frame with the level loaded against an empty scene's frame plus raw Bullet stepping
//   the same static world;
// - 1,000 downward rays over the city, ours against raw Bullet's ray test on that world.
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Physics.hpp"

#include <benchmark/benchmark.h>

#include "RawBullet.hpp"

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kLevel = "GenericLevel";

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

GameObject* LoadLevel() {
    GameObject* level = Assets::Instantiate(kLevel);
    // Two frames: the first physics step (0.02 s) takes the colliders in.
    Runtime::Get().Frame(kFrame);
    Runtime::Get().Frame(kFrame);
    return level;
}

// The level's colliders as plain Bullet objects: same boxes, same poses, triggers without response.
struct RawCity : RawBulletWorld {
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit RawCity(GameObject* level) {
        world.setGravity(btVector3(0, -9.81f, 0));
        for (BoxCollider* box : level->GetComponentsInChildren<BoxCollider>()) {
            Transform* t = box->transform();
            Vector3 half = box->size * 0.5f * glm::abs(t->lossyScale());
            Vector3 p = t->TransformPoint(box->center);
            Quaternion q = t->rotation();
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (box->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            o->setCollisionFlags(flags);
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
    }
    ~RawCity() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    void Frame() { world.stepSimulation(static_cast<btScalar>(kFrame), 10, 0.02f); }
    struct SolidOnly : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
                   ClosestRayResultCallback::needsCollision(proxy);
        }
    };
    bool Ray(const btVector3& from, const btVector3& to) {
        SolidOnly cb(from, to);
        world.rayTest(from, to, cb);
        return cb.hasHit();
    }
};

void Counters(benchmark::State& state, const char* oursName, double ours, const char* rawName, double raw) {
    double n = static_cast<double>(state.iterations());
    state.counters[oursName] = benchmark::Counter(ours * 1e3 / n);
    state.counters[rawName] = benchmark::Counter(raw * 1e3 / n);
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
}

// Instantiating the level from its file (parse, objects, colliders, navigation mesh, first step),
// beside reading and parsing the file alone.
void LevelLoad(benchmark::State& state) {
    Log::SetQuiet(true);
    std::string path = Assets::Root() + "/templates/levels/" + kLevel + ".json";
    double load = 0, parse = 0;
    size_t objects = 0;
    for (auto _ : state) {
        Runtime::Get().Reset();
        Assets::ClearCache();
        NavMesh::ForgetFiles();
        auto t0 = Clock::now();
        GameObject* level = LoadLevel();
        auto t1 = Clock::now();
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        Json j = Json::parse(ss.str());
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(j);
        objects = Runtime::Get().ObjectCount();
        load += Seconds(t0, t1);
        parse += Seconds(t1, t2);
        if (!level || !NavMesh::HasData()) state.SkipWithError("the level or its navigation mesh did not load");
    }
    Counters(state, "load_ms", load, "parse_ms", parse);
    state.counters["objects"] = static_cast<double>(objects);
    Runtime::Get().Reset();
}
BENCHMARK(LevelLoad)->Iterations(10)->Unit(benchmark::kMillisecond);

// One headless frame with the level loaded and nothing moving, against an empty scene's frame
// plus one raw Bullet frame of the same static world.
void IdleFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    const int frames = static_cast<int>(state.max_iterations);
    auto e0 = Clock::now();
    for (int i = 0; i < frames; ++i) Runtime::Get().Frame(kFrame);
    double empty = Seconds(e0, Clock::now());
    GameObject* level = LoadLevel();
    RawCity raw(level);
    raw.Frame();
    double ours = 0, rawTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Runtime::Get().Frame(kFrame);
        auto t1 = Clock::now();
        raw.Frame();
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        rawTime += Seconds(t1, t2);
    }
    Counters(state, "level_ms", ours, "empty_plus_raw_ms", empty + rawTime);
    state.counters["raw_ms"] = benchmark::Counter(rawTime * 1e3 / frames);
    Runtime::Get().Reset();
}
BENCHMARK(IdleFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// 1,000 rays straight down on a grid over the whole city, solid colliders only.
void DownwardRays1000(benchmark::State& state) {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    GameObject* level = LoadLevel();
    RawCity raw(level);
    raw.Frame();
    double ours = 0, rawTime = 0;
    int hitsOurs = 0, hitsRaw = 0;
    auto spot = [](int i) { return Vector3((i % 40) * 24.f - 468.f, 100.f, (i / 40) * 37.f - 444.f); };
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < 1000; ++i)
            hitsOurs += Physics::Raycast(spot(i), Vec3::down, 200.f, Physics::kAllLayers, QueryTriggerInteraction::Ignore);
        auto t1 = Clock::now();
        for (int i = 0; i < 1000; ++i) {
            Vector3 p = spot(i);
            hitsRaw += raw.Ray(btVector3(p.x, p.y, p.z), btVector3(p.x, p.y - 200.f, p.z));
        }
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        rawTime += Seconds(t1, t2);
    }
    Counters(state, "ours_ms", ours, "raw_ms", rawTime);
    state.counters["hits_match"] = hitsOurs == hitsRaw ? 1 : 0;
    Runtime::Get().Reset();
}
BENCHMARK(DownwardRays1000)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
