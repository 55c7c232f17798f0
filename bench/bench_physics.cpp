// Cost of our physics layer against raw Bullet, on the same scene in the same run:
// 500 boxes falling onto a ground and settling, and 10,000 rays through them.
// Each benchmark times both worlds step for step on the thread's CPU clock and reports ours / raw as "ratio".
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <benchmark/benchmark.h>

#include "RawBullet.hpp"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace engine;

// Fills five whole layers of the 10 by 10 grid in Spot.
constexpr int kBodies = 500;
constexpr float kStep = 0.02f;

// Ten by ten columns, one layer for each hundred. Box 234 has x = 4, z = 3, y = 2 and lands at
// (-1, 3.4, -2.5). The 1 m boxes start 0.5 m apart sideways and 0.2 m apart in height, so none
// touch at first.
Vector3 Spot(int i) {
    int x = i % 10, z = (i / 10) % 10, y = i / 100;
    return {x * 1.5f - 7.f, 1.f + y * 1.2f, z * 1.5f - 7.f};
}

// Shapes are declared before the bodies that point to them, and the destructor empties the world
// before the bodies go.
struct Raw : RawBulletWorld {
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btCollisionObject> ground;

    Raw() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // A bare collision object is static by default in Bullet, so the ground needs no mass or
        // rigid body.
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground->setFriction(0.6f);  // our colliders' default friction
        world.addCollisionObject(ground.get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBodies; ++i) {
            Vector3 p = Spot(i);
            // Bullet scales angular speed by (1 - damping)^dt each step. The damping set below
            // comes to about 0.049, which over 0.02 s gives back exactly the factor 1 / (1 + 0.05
            // * 0.02) = 1 / 1.001.
            btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &boxShape, inertia);
            ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            ci.m_friction = 0.6f;
            // Our default angular drag of 0.05 per step, as Bullet damping.
            ci.m_angularDamping = 1.f - std::pow(1.f / (1.f + 0.05f * kStep), 1.f / kStep);
            bodies.push_back(std::make_unique<btRigidBody>(ci));
            world.addRigidBody(bodies.back().get());
        }
    }
    ~Raw() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(ground.get());
    }
    // With 0 substeps allowed, Bullet makes exactly one step of the given length and carries no
    // time over, so every call is one step.
    void Step() { world.stepSimulation(kStep, 0, kStep); }
    bool Ray(const btVector3& from, const btVector3& to) {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        return cb.hasHit();
    }
};

void OurScene() {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    // The full size here matches the raw ground's half extents of 50, 0.5 and 50.
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    for (int i = 0; i < kBodies; ++i) {
        GameObject* g = GameObject::Create("Box");
        g->transform()->SetPosition(Spot(i));
        g->AddComponent<BoxCollider>();
        g->AddComponent<Rigidbody>();
    }
    Runtime::Get().Frame(kStep);  // builds the world
}

// Takes total seconds and must be called after the timing loop, when the iteration count is final:
// 0.6 s over 300 iterations gives 2 ms.
void Report(benchmark::State& state, double ours, double raw) {
    state.counters["ours_ms"] = benchmark::Counter(ours * 1e3 / state.iterations());
    state.counters["raw_ms"] = benchmark::Counter(raw * 1e3 / state.iterations());
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
}

// One fixed step of the 500-box scene per iteration, ours (a whole headless frame) and raw.
void Step500(benchmark::State& state) {
    OurScene();
    Raw raw;
    // Matches the frame OurScene has already run, so both worlds enter the loop after one step.
    raw.Step();
    double ours = 0, rawTime = 0;
    // The boxes fall and settle inside the timed loop, so the mean covers both the busy and the
    // quiet phase. Another iteration count would shift that mix and the figures with it.
    for (auto _ : state) {
        auto t0 = ThreadSeconds();
        Runtime::Get().Frame(kStep);
        auto t1 = ThreadSeconds();
        raw.Step();
        auto t2 = ThreadSeconds();
        ours += t1 - t0;
        rawTime += t2 - t1;
    }
    Report(state, ours, rawTime);
    // Empties the global Runtime for the next benchmark; the raw world cleans up after itself.
    Runtime::Get().Reset();
}
BENCHMARK(Step500)->Iterations(300)->Unit(benchmark::kMillisecond);

// 10,000 downward rays over the settled scene per iteration.
void Raycast10k(benchmark::State& state) {
    OurScene();
    Raw raw;
    // Four simulated seconds for the boxes to come down. Nothing is stepped in the timed loop, so
    // every iteration casts into the same scene.
    for (int i = 0; i < 200; ++i) {
        Runtime::Get().Frame(kStep);
        raw.Step();
    }
    double ours = 0, rawTime = 0;
    int hitsOurs = 0, hitsRaw = 0;
    for (auto _ : state) {
        auto t0 = ThreadSeconds();
        for (int i = 0; i < 10000; ++i) {
            // A 100 by 100 grid, 0.16 m apart, from -8 to 7.84 on both axes: ray 1234 is column
            // 34, row 12, at x = -2.56, z = -6.08. The raw loop must use the same formula for the
            // hits to be comparable.
            float x = (i % 100) * 0.16f - 8.f, z = (i / 100) * 0.16f - 8.f;
            // From y = 20 down 40 m ends at y = -20, the same segment the raw ray gets. Summing
            // the results also keeps the calls in use.
            hitsOurs += Physics::Raycast({x, 20, z}, Vec3::down, 40.f, Physics::kAllLayers);
        }
        auto t1 = ThreadSeconds();
        for (int i = 0; i < 10000; ++i) {
            float x = (i % 100) * 0.16f - 8.f, z = (i / 100) * 0.16f - 8.f;
            hitsRaw += raw.Ray(btVector3(x, 20, z), btVector3(x, -20, z));
        }
        auto t2 = ThreadSeconds();
        ours += t1 - t0;
        rawTime += t2 - t1;
    }
    Report(state, ours, rawTime);
    // Compares the total number of hits over all iterations, not which object each ray met.
    state.counters["hits_match"] = hitsOurs == hitsRaw ? 1 : 0;
    Runtime::Get().Reset();
}
BENCHMARK(Raycast10k)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
