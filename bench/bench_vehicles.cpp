// Cost of cars on the engine's wheel colliders against raw Bullet's raycast vehicle, on the same
// ground, bodies and wheels in the same run: 10, 25 and 50 cars, each with a box body and four
// wheels, driven with the same motor torque and steering. Both worlds are timed step for step on
// the thread's CPU clock; "ratio" is ours / raw. A second row drives the game's own car template
// (the car physics on top of the same wheels) against the same raw cars, for scale.
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/VehicleControl.hpp"

#include <benchmark/benchmark.h>

#include "RawBullet.hpp"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr float kStep = 0.02f;
constexpr float kMass = 1200;
constexpr float kRadius = 0.4f;
constexpr float kTravel = 0.2f;
constexpr float kSpring = 25000;
constexpr float kDamper = 1500;
constexpr float kMotor = 400;
constexpr float kSteer = 10;  // degrees on the front wheels
const Vector3 kHalf{0.9f, 0.4f, 2.1f};
const Vector3 kWheels[4] = {{0.8f, 0.45f, 1.35f}, {-0.8f, 0.45f, 1.35f}, {0.8f, 0.45f, -1.35f}, {-0.8f, 0.45f, -1.35f}};

// Cars side by side in rows, 12 m apart, on a 600 m ground.
Vector3 Spot(int i) { return {(i % 10) * 12.f - 54.f, 0.1f, (i / 10) * 12.f - 30.f}; }

struct Raw : RawBulletWorld {
    btBoxShape groundShape{btVector3(300, 0.5f, 300)};
    btBoxShape chassisShape{btVector3(kHalf.x, kHalf.y, kHalf.z)};
    btCompoundShape chassis;
    std::unique_ptr<btRigidBody> ground;  // a body: the raycast vehicle's rays only see bodies
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> cars;
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;

    explicit Raw(int n) {
        world.setGravity(btVector3(0, -9.81f, 0));
        btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, &groundShape);
        gi.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
        ground = std::make_unique<btRigidBody>(gi);
        world.addRigidBody(ground.get());
        chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.85f, 0)), &chassisShape);
        btVector3 inertia;
        chassis.calculateLocalInertia(kMass, inertia);
        tuning.m_suspensionStiffness = kSpring / kMass * 4;
        tuning.m_suspensionDamping = kDamper / kMass * 4;
        tuning.m_suspensionCompression = tuning.m_suspensionDamping;
        tuning.m_maxSuspensionTravelCm = kTravel * 100;
        tuning.m_frictionSlip = 2;
        for (int i = 0; i < n; ++i) {
            const Vector3 p = Spot(i);
            btRigidBody::btRigidBodyConstructionInfo ci(kMass, nullptr, &chassis, inertia);
            ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            bodies.push_back(std::make_unique<btRigidBody>(ci));
            btRigidBody* body = bodies.back().get();
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body);
            cars.push_back(std::make_unique<btRaycastVehicle>(tuning, body, &raycaster));
            btRaycastVehicle* car = cars.back().get();
            car->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w) {
                const Vector3 at = kWheels[w];
                car->addWheel(btVector3(at.x, at.y, at.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), kTravel, kRadius,
                              tuning, w < 2);
            }
            world.addAction(car);
        }
    }
    ~Raw() {
        for (auto& c : cars) world.removeAction(c.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeRigidBody(ground.get());
    }
    void Step() {
        for (auto& c : cars)
            for (int w = 0; w < 4; ++w) {
                c->applyEngineForce(kMotor / kRadius, w);
                if (w < 2) c->setSteeringValue(kSteer * 3.14159265f / 180.f, w);
            }
        world.stepSimulation(kStep, 0, kStep);
    }
};

GameObject* OurGround() {
    GameObject* ground = GameObject::Create("Ground");
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = {600, 1, 600};
    box->center = {0, -0.5f, 0};
    return ground;
}

// Engine cars: a body, its box and four wheel colliders, given the raw cars' torque and steering.
std::vector<WheelCollider*> OurCars(int n) {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    OurGround();
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < n; ++i) {
        GameObject* car = GameObject::Create("Car");
        car->transform()->SetPosition(Spot(i));
        auto* box = car->AddComponent<BoxCollider>();
        box->size = kHalf * 2.f;
        box->center = {0, 0.85f, 0};
        car->AddComponent<Rigidbody>()->mass = kMass;
        for (int w = 0; w < 4; ++w) {
            GameObject* holder = GameObject::Create("Wheel", car);
            holder->transform()->SetLocalPosition(kWheels[w]);
            auto* wheel = holder->AddComponent<WheelCollider>();
            wheel->radius = kRadius;
            wheel->suspensionDistance = kTravel;
            wheel->suspensionSpring.spring = kSpring;
            wheel->suspensionSpring.damper = kDamper;
            wheel->motorTorque = kMotor;
            if (w < 2) wheel->steerAngle = kSteer;
            wheels.push_back(wheel);
        }
    }
    Runtime::Get().Frame(kStep);  // builds the world
    return wheels;
}

// The game's car template, driven by its traffic driver's control values.
void OurCarTemplates(int n) {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    Assets::SetRoot(SKYLINE_ASSETS_DIR);
    OurGround();
    for (int i = 0; i < n; ++i) {
        GameObject* car = Assets::Instantiate("Car", Spot(i), Quaternion(1, 0, 0, 0));
        auto* driver = car->GetComponent<AIVehicle>();
        driver->vehicleStatus = VehicleStatus::FollowingPath;  // the control values below, no lane following
        driver->AIAccel = 0.05f;
        driver->AISteer = 0.3f;
    }
    Runtime::Get().Frame(kStep);
}

void Report(benchmark::State& state, double ours, double raw) {
    state.counters["ours_ms"] = benchmark::Counter(ours * 1e3 / state.iterations());
    state.counters["raw_ms"] = benchmark::Counter(raw * 1e3 / state.iterations());
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
}

template <class Build>
void Run(benchmark::State& state, Build build) {
    const int n = static_cast<int>(state.range(0));
    build(n);
    Raw raw(n);
    // Both settle on their wheels before the clock starts.
    for (int i = 0; i < 50; ++i) {
        Runtime::Get().Frame(kStep);
        raw.Step();
    }
    double ours = 0, rawTime = 0;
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
    state.counters["cars"] = n;
    // Both sides really drive: their mean speed in m/s.
    double oursSpeed = 0, rawSpeed = 0;
    for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) oursSpeed += Magnitude(body->velocity()) / n;
    for (auto& b : raw.bodies) rawSpeed += b->getLinearVelocity().length() / n;
    state.counters["ours_speed"] = oursSpeed;
    state.counters["raw_speed"] = rawSpeed;
    Runtime::Get().Reset();
}

void WheelColliderCars(benchmark::State& state) { Run(state, OurCars); }
BENCHMARK(WheelColliderCars)->Arg(10)->Arg(25)->Arg(50)->Iterations(300)->Unit(benchmark::kMillisecond);

void CarTemplates(benchmark::State& state) { Run(state, OurCarTemplates); }
BENCHMARK(CarTemplates)->Arg(10)->Arg(25)->Arg(50)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
