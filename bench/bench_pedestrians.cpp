// Walking pedestrians of the game's template, 50, 100 and 200 of them each on its own square
// path, a whole frame of ours (their brains, walking with its ground, wall and drop probes,
// animators on root motion, culling, and the physics step) against raw Bullet stepping the same
// capsule bodies on the same ground, walked by velocity toward the same corners, in one run.
// Counters: ours_ms and raw_ms per frame, ratio, perPedestrian_us (ours; flat when the cost
// grows linearly).
#include "RawBullet.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "player/EnemyManager.hpp"
#include "population/AIContoller.hpp"
#include "player/WayPointGroup.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// Homes lie 16 m apart and each square path is 10 m wide, so 6 m stay free between neighbouring
// squares.
constexpr float kSpacing = 16.f;
constexpr float kSide = 10.f;
// Frames run on both worlds before any timing, so that setup and the walkers' start stay out of
// the figures.
constexpr int kWarmup = 60;

// The i-th pedestrian's home corner on a grid, and the corners of its square path.
Vector3 Home(int i, int n) {
    // The smallest square grid that holds n homes, roughly centred on the origin: 50 give 8
    // columns, 100 give 10, 200 give 15. With n = 50, i = 9 falls in column 1, row 1, so x = z =
    // (1 - 4) * 16 = -48.
    const int row = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    return {(static_cast<float>(i % row) - row * 0.5f) * kSpacing, 0.f, (static_cast<float>(i / row) - row * 0.5f) * kSpacing};
}
// k runs from 0 to 3 around the square: (0, 0), (10, 0), (10, 10), (0, 10) from home. Both worlds
// take their corners from here, so the paths cannot drift apart.
Vector3 Corner(int i, int n, int k) {
    const Vector3 h = Home(i, n);
    const float dx = (k == 1 || k == 2) ? kSide : 0.f, dz = (k >= 2) ? kSide : 0.f;
    return {h.x + dx, 0.f, h.z + dz};
}

// Works on the global Runtime, EnemyManager and Random, so only one of these may exist at a time.
// The constructor and destructor both clear the first two, which keeps one population size from
// leaking into the next.
struct Ours {
    explicit Ours(int n) {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
        EnemyManager::Clear();
        // A fixed seed, so that each run starts from the same random sequence.
        Random::InitState(3);
        Assets::SetRoot(SKYLINE_ASSETS_DIR);
        GameObject* managers = Runtime::Get().CreateObject("GameManagers");
        managers->AddComponent<GameStateController>();
        managers->AddComponent<GameObjectsContainer>();
        managers->AddComponent<AIContoller>();
        GameObject* ground = Runtime::Get().CreateObject("Ground");
        // The centre is half a metre down, which puts the top of the 1 m thick ground at y = 0,
        // where the corners lie.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->transform()->SetLocalScale({600, 1, 600});
        ground->AddComponent<BoxCollider>();
        GameObject* player = Runtime::Get().CreateObject("Player");
        player->AddComponent<PlayerCharacterScriptsContainer>();
        for (int i = 0; i < n; ++i) {
            GameObject* path = Runtime::Get().CreateObject("Path");
            auto* group = path->AddComponent<WayPointGroup>();
            for (int k = 0; k < 4; ++k) {
                GameObject* p = Runtime::Get().CreateObject("WayPoint");
                p->transform()->SetParent(path->transform());
                p->transform()->SetPosition(Corner(i, n, k));
                group->wayPoints.emplace_back(p->transform());
            }
            GameObject* walker = Assets::Instantiate("Pedestrian", Home(i, n) + Vector3(0, 0.05f, 0), Quaternion(1, 0, 0, 0));
            // Set before the first frame runs. The template must carry this container, as the
            // pointer is used unchecked.
            walker->GetComponent<AICharacterScriptsContainer>()->wayPointGroup = group;
        }
    }
    ~Ours() {
        EnemyManager::Clear();
        Runtime::Get().Reset();
    }
    void Frame() { Runtime::Get().Frame(); }
};

// The world keeps plain pointers to the bodies, and the bodies to the shapes. Shapes are declared
// first so that they outlive the bodies, and the destructor takes the bodies out before they are
// freed.
struct Raw : RawBulletWorld {
    btBoxShape groundShape{btVector3(300, 0.5f, 300)};
    // Bullet's capsule height counts only the part between the two cap centres: 1.8 - 2 * 0.35 =
    // 1.1 gives a walker 1.8 m tall in all.
    btCapsuleShape walkerShape{0.35f, 1.8f - 0.7f};
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> walkers;
    std::vector<int> target;
    int n;

    explicit Raw(int count) : n(count) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Mass 0 makes the ground a static body in Bullet.
        btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, &groundShape);
        gi.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
        ground = std::make_unique<btRigidBody>(gi);
        world.addRigidBody(ground.get());
        btVector3 inertia;
        walkerShape.calculateLocalInertia(70, inertia);
        for (int i = 0; i < n; ++i) {
            const Vector3 h = Home(i, n);
            btRigidBody::btRigidBodyConstructionInfo ci(70, nullptr, &walkerShape, inertia);
            // Half the capsule's 1.8 m plus 0.05 m, so the feet start 5 cm above the ground, the
            // same lift our walkers get.
            ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(h.x, 0.95f, h.z));
            walkers.push_back(std::make_unique<btRigidBody>(ci));
            // No rotation at all, otherwise the capsules would tip over.
            walkers.back()->setAngularFactor(btVector3(0, 0, 0));
            world.addRigidBody(walkers.back().get());
            // Walkers start on corner 0, so the first one to head for is corner 1.
            target.push_back(1);
        }
    }
    ~Raw() {
        for (auto& b : walkers) world.removeRigidBody(b.get());
        world.removeRigidBody(ground.get());
    }
    // One frame at 60 fps: each walker heads for its next corner at walking speed.
    void Frame() {
        for (int i = 0; i < n; ++i) {
            btRigidBody* b = walkers[static_cast<size_t>(i)].get();
            const btVector3 at = b->getWorldTransform().getOrigin();
            const Vector3 c = Corner(i, n, target[static_cast<size_t>(i)]);
            btVector3 d(c.x - at.x(), 0, c.z - at.z());
            // At 1.95 m/s a 0.02 s step covers about 0.04 m, so a walker cannot jump over the 0.4
            // m arrival circle. On arrival it gets no horizontal speed for this one frame and
            // turns to the next corner on the following one; corner 3 wraps to 0.
            if (d.length() < 0.4f) {
                target[static_cast<size_t>(i)] = (target[static_cast<size_t>(i)] + 1) % 4;
                d = btVector3(0, 0, 0);
            } else {
                d = d.normalized() * 1.95f;
            }
            // The vertical speed is kept, so gravity and ground contact still act on the walker.
            b->setLinearVelocity(btVector3(d.x(), b->getLinearVelocity().y(), d.z()));
            // Setting a velocity does not wake a sleeping Bullet body, so it is woken by hand.
            b->activate(true);
        }
        // The fixed step of 0.02 s is longer than a frame, so Bullet saves up time and about one
        // frame in six makes no step: 6 frames are 0.1 s, or 5 steps. The raw figure is thus an
        // average over both kinds of frame.
        world.stepSimulation(1.f / 60.f, 4, 0.02f);
    }
};

void BM_WalkingPedestrians(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Ours ours(n);
    Raw raw(n);
    for (int i = 0; i < kWarmup; ++i) {
        ours.Frame();
        raw.Frame();
    }
    double oursTime = 0, rawTime = 0;
    // The two worlds take turns frame by frame, so a change in the machine's speed falls on both
    // sides of the ratio.
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        ours.Frame();
        const double t1 = ThreadSeconds();
        raw.Frame();
        const double t2 = ThreadSeconds();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["pedestrians"] = n;
    state.counters["ours_ms"] = oursTime * 1e3 / frames;
    state.counters["raw_ms"] = rawTime * 1e3 / frames;
    state.counters["ratio"] = rawTime > 0 ? oursTime / rawTime : 0;
    // Seconds to microseconds, per frame and per walker: 4 ms a frame for 200 walkers would be 20
    // us each.
    state.counters["perPedestrian_us"] = oursTime * 1e6 / frames / n;
}

}  // namespace

// The frame count is fixed so that each size is measured over the same stretch of the walk, not
// over a length the library picks by speed.
BENCHMARK(BM_WalkingPedestrians)->Arg(50)->Arg(100)->Arg(200)->Iterations(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
