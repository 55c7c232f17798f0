// A synthetic city through our physics layer against the same city on raw Bullet, in one run:
// static buildings on a ground, capsule pedestrians, box cars pushed by force, rays every step.
// Pedestrians walk by velocity (a rigidbody each) or through CharacterController; the
// controller variant is compared with the raw city whose pedestrians walk by velocity.
// Each iteration is one fixed step (ours: a whole headless frame), timed on the thread's CPU clock.
// Counters: ours_ms, raw_ms, ratio.
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <benchmark/benchmark.h>

#include "RawBullet.hpp"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace engine;

constexpr float kStep = 0.02f;
constexpr float kWalkSpeed = 1.5f;
constexpr float kCarForce = 6000.f;
constexpr float kCarMass = 1200.f;
constexpr float kWalkerMass = 70.f;
constexpr float kWalkerRadius = 0.3f, kWalkerHeight = 1.8f;
const Vector3 kCarSize{2.f, 1.5f, 4.f};
constexpr int kGrid = 20;         // buildings per row
constexpr float kPitch = 14.f;    // block pitch; streets are kPitch - kBlock wide
constexpr float kBlock = 8.f;
constexpr int kWarmup = 50;

struct City {
    int statics, walkers, cars, rays;
};

// The layout both worlds share.
Vector3 BuildingSize(int i) { return {kBlock, 4.f + static_cast<float>((i * 7) % 17), kBlock}; }
Vector3 BuildingSpot(int i) {
    int x = i % kGrid, z = (i / kGrid) % kGrid;
    Vector3 s = BuildingSize(i);
    float half = (kGrid - 1) * kPitch * 0.5f;
    return {x * kPitch - half, s.y * 0.5f + (i / (kGrid * kGrid)) * 30.f, z * kPitch - half};
}
// Street centres between the blocks: walkers and cars stand there.
Vector3 StreetSpot(int i, float y) {
    int lane = i % (kGrid - 1), along = (i / (kGrid - 1)) % (kGrid - 1);
    float half = (kGrid - 1) * kPitch * 0.5f;
    return {lane * kPitch - half + kPitch * 0.5f, y, along * kPitch - half + kPitch * 0.5f + (i % 3)};
}
// A walker turns round every two seconds, alternating the axis it walks on.
Vector3 WalkVelocity(int walker, int step) {
    int phase = (step / 100 + walker) % 4;
    float s = (phase < 2 ? 1.f : -1.f) * kWalkSpeed;
    return walker % 2 ? Vector3(s, 0, 0) : Vector3(0, 0, s);
}
Vector3 CarForce(int car, int step) {
    float s = ((step / 150 + car) % 2 ? 1.f : -1.f) * kCarForce;
    return {0, 0, s};
}
// Rays straight down over the city, sweeping across it step by step.
Vector3 RayOrigin(int ray, int step) {
    float half = kGrid * kPitch * 0.5f;
    float x = std::fmod(ray * 7.31f + step * 0.37f, 2 * half) - half;
    float z = std::fmod(ray * 3.17f + step * 0.53f, 2 * half) - half;
    return {x, 40.f, z};
}
constexpr float kRayLength = 60.f;

float AngularDamping(float drag) { return 1.f - std::pow(1.f / (1.f + drag * kStep), 1.f / kStep); }

struct Raw : RawBulletWorld {
    btBoxShape groundShape{btVector3(200, 0.5f, 200)};
    btCapsuleShape walkerShape{kWalkerRadius, kWalkerHeight - 2 * kWalkerRadius};
    btBoxShape carShape{btVector3(kCarSize.x * 0.5f, kCarSize.y * 0.5f, kCarSize.z * 0.5f)};
    std::vector<std::unique_ptr<btBoxShape>> buildingShapes;
    std::vector<std::unique_ptr<btRigidBody>> statics, walkers, cars;
    int step = 0;
    int hits = 0;
    const City city;

    // A static the way raw Bullet code makes one: a rigid body of mass zero.
    void AddStatic(btCollisionShape* shape, const btVector3& at) {
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape);
        ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        ci.m_friction = 0.6f;
        statics.push_back(std::make_unique<btRigidBody>(ci));
        world.addRigidBody(statics.back().get());
    }
    std::unique_ptr<btRigidBody> AddBody(btCollisionShape* shape, float mass, const btVector3& at) {
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        ci.m_friction = 0.6f;
        ci.m_angularDamping = AngularDamping(0.05f);
        auto body = std::make_unique<btRigidBody>(ci);
        world.addRigidBody(body.get());
        return body;
    }

    explicit Raw(const City& c) : city(c) {
        world.setGravity(btVector3(0, -9.81f, 0));
        AddStatic(&groundShape, btVector3(0, -0.5f, 0));
        for (int i = 0; i < c.statics; ++i) {
            Vector3 s = BuildingSize(i) * 0.5f, p = BuildingSpot(i);
            buildingShapes.push_back(std::make_unique<btBoxShape>(btVector3(s.x, s.y, s.z)));
            AddStatic(buildingShapes.back().get(), btVector3(p.x, p.y, p.z));
        }
        for (int i = 0; i < c.walkers; ++i) {
            Vector3 p = StreetSpot(i, kWalkerHeight * 0.5f + 0.01f);
            walkers.emplace_back(AddBody(&walkerShape, kWalkerMass, btVector3(p.x, p.y, p.z)));
            walkers.back()->setAngularFactor(btVector3(0, 0, 0));
        }
        for (int i = 0; i < c.cars; ++i) {
            Vector3 p = StreetSpot(i * 5 + 2, kCarSize.y * 0.5f + 0.01f);
            cars.emplace_back(AddBody(&carShape, kCarMass, btVector3(p.x + 2.f, p.y, p.z)));
        }
    }
    ~Raw() {
        for (auto* list : {&statics, &walkers, &cars})
            for (auto& b : *list) world.removeRigidBody(b.get());
    }
    void Step() {
        for (size_t i = 0; i < walkers.size(); ++i) {
            Vector3 v = WalkVelocity(static_cast<int>(i), step);
            btRigidBody* b = walkers[i].get();
            b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
            b->activate(true);
        }
        for (size_t i = 0; i < cars.size(); ++i) {
            Vector3 f = CarForce(static_cast<int>(i), step);
            cars[i]->applyCentralForce(btVector3(f.x, f.y, f.z));
            cars[i]->activate(true);
        }
        world.stepSimulation(kStep, 0, kStep);
        for (int r = 0; r < city.rays; ++r) {
            Vector3 o = RayOrigin(r, step);
            btVector3 from(o.x, o.y, o.z), to(o.x, o.y - kRayLength, o.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
        ++step;
    }
};

struct Ours {
    std::vector<Rigidbody*> walkers, cars;
    std::vector<CharacterController*> controllers;
    int step = 0;
    int hits = 0;
    const City city;

    // Built as a level loads (every object made and its fields set before any wakes), so the
    // colliders join the world with their sizes in the order raw adds its bodies. Woken one by
    // one, each static would be made at its default size and rebuilt at the first step, after
    // the bodies: Bullet would then meet every car and walker first in its pairs, and a box
    // pair's contacts differ with its order.
    Ours(const City& c, bool controllers_) : city(c) {
        Log::SetQuiet(true);
        Runtime& rt = Runtime::Get();
        rt.Reset();
        std::vector<GameObject*> roots;
        rt.deferActivation = true;
        GameObject* ground = GameObject::Create("Ground");
        roots.push_back(ground);
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
        for (int i = 0; i < c.statics; ++i) {
            GameObject* g = GameObject::Create("Building");
            roots.push_back(g);
            g->transform()->SetPosition(BuildingSpot(i));
            g->AddComponent<BoxCollider>()->size = BuildingSize(i);
        }
        for (int i = 0; i < c.walkers; ++i) {
            GameObject* g = GameObject::Create("Walker");
            roots.push_back(g);
            g->transform()->SetPosition(StreetSpot(i, kWalkerHeight * 0.5f + 0.01f));
            if (controllers_) {
                auto* cc = g->AddComponent<CharacterController>();
                cc->radius = kWalkerRadius;
                cc->height = kWalkerHeight;
                controllers.push_back(cc);
            } else {
                auto* capsule = g->AddComponent<CapsuleCollider>();
                capsule->radius = kWalkerRadius;
                capsule->height = kWalkerHeight;
                auto* rb = g->AddComponent<Rigidbody>();
                rb->mass = kWalkerMass;
                rb->constraints = RigidbodyConstraints::FreezeRotation;
                walkers.push_back(rb);
            }
        }
        for (int i = 0; i < c.cars; ++i) {
            GameObject* g = GameObject::Create("Car");
            roots.push_back(g);
            Vector3 p = StreetSpot(i * 5 + 2, kCarSize.y * 0.5f + 0.01f);
            g->transform()->SetPosition(p + Vector3(2.f, 0, 0));
            g->AddComponent<BoxCollider>()->size = kCarSize;
            auto* rb = g->AddComponent<Rigidbody>();
            rb->mass = kCarMass;
            cars.push_back(rb);
        }
        rt.deferActivation = false;
        rt.ActivateTrees(roots);
    }
    ~Ours() { Runtime::Get().Reset(); }
    void Step() {
        for (size_t i = 0; i < walkers.size(); ++i) {
            Vector3 v = WalkVelocity(static_cast<int>(i), step);
            walkers[i]->SetVelocity({v.x, walkers[i]->velocity().y, v.z});
        }
        for (size_t i = 0; i < cars.size(); ++i) cars[i]->AddForce(CarForce(static_cast<int>(i), step));
        Runtime::Get().Frame(kStep);
        // The controllers move in the frame's update, as a walker's script would.
        for (size_t i = 0; i < controllers.size(); ++i)
            controllers[i]->SimpleMove(WalkVelocity(static_cast<int>(i), step));
        RaycastHit hit;
        for (int r = 0; r < city.rays; ++r)
            hits += Physics::Raycast(RayOrigin(r, step), Vec3::down, hit, kRayLength, Physics::kAllLayers);
        ++step;
    }
};

void Run(benchmark::State& state, bool controllers) {
    City city{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
              static_cast<int>(state.range(3))};
    Ours ours(city, controllers);
    Raw raw(city);
    for (int i = 0; i < kWarmup; ++i) {
        ours.Step();
        raw.Step();
    }
    double oursTime = 0, rawTime = 0;
    for (auto _ : state) {
        auto t0 = ThreadSeconds();
        ours.Step();
        auto t1 = ThreadSeconds();
        raw.Step();
        auto t2 = ThreadSeconds();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
    }
    state.counters["ours_ms"] = benchmark::Counter(oursTime * 1e3 / state.iterations());
    state.counters["raw_ms"] = benchmark::Counter(rawTime * 1e3 / state.iterations());
    state.counters["ratio"] = rawTime > 0 ? oursTime / rawTime : 0;
    state.counters["hits_ours"] = ours.hits;
    state.counters["hits_raw"] = raw.hits;
}

// Arguments: statics, walkers, cars, rays.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"statics", "walkers", "cars", "rays"});
    b->Args({400, 15, 15, 0})->Args({400, 40, 25, 0})->Args({400, 15, 15, 100})->Args({400, 40, 25, 200});
    b->Iterations(500)->Unit(benchmark::kMillisecond);
}

void CityByVelocity(benchmark::State& state) { Run(state, false); }
BENCHMARK(CityByVelocity)->Apply(Sizes);

void CityByController(benchmark::State& state) { Run(state, true); }
BENCHMARK(CityByController)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
