#pragma once
// A test track for one vehicle template: on a flat 4 km ground the vehicle's own driver values
// (what a player's keys set) hold full throttle from rest, then full brake, then a steady turn
// at full lock. Times are simulated seconds at the physics step, so the figures are the same on
// any machine. Used by the handling bench (which prints them) and by the vehicles tests (which
// hold the tuning to what a player expects of each kind).
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/AIVehicle.hpp"

#include <cmath>
#include <string>

namespace handling {

struct Result {
    std::string vehicle;
    float zeroTo100 = -1;    // seconds; -1 when 100 km/h is never reached
    float topSpeed = 0;      // km/h after 40 s of full throttle
    float stop100 = -1;      // metres from 100 km/h to a stop on the brake; -1 when not measured
    float turnCircle30 = 0;  // metres across the circle at full lock at about 30 km/h
    float turnCircle80 = 0;  // the same at about 80 km/h (0 when the vehicle spun or left the circle)
    bool built = false;
};

inline float FlatKmh(engine::Rigidbody* body) {
    engine::Vector3 v = body->velocity();
    return std::sqrt(v.x * v.x + v.z * v.z) * 3.6f;
}

inline float Heading(engine::Transform* t) {
    engine::Vector3 f = t->forward();
    return std::atan2(f.x, f.z);
}

// `assets` is the assets folder; the runtime is reset before and after.
inline Result Run(const std::string& assets, const std::string& templateName) {
    constexpr float kStep = 0.02f;
    Result r;
    r.vehicle = templateName;
    engine::Log::SetQuiet(true);
    engine::Runtime::Get().Reset();
    engine::Assets::SetRoot(assets);
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->layer = 12;
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->transform()->SetLocalScale({4000, 1, 4000});
    ground->AddComponent<engine::BoxCollider>();
    engine::GameObject* go = engine::Assets::Instantiate(templateName, {0, 0.3f, -1800}, engine::Quaternion(1, 0, 0, 0));
    AIVehicle* driver = go ? go->GetComponent<AIVehicle>() : nullptr;
    engine::Rigidbody* body = go ? go->GetComponent<engine::Rigidbody>() : nullptr;
    if (!driver || !body) {
        engine::Runtime::Get().Reset();
        return r;
    }
    r.built = true;
    driver->vehicleStatus = VehicleStatus::FollowingPath;  // the values below go straight to the physics
    driver->AISteer = 0;
    driver->AIBrake = false;
    auto frames = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) engine::Runtime::Get().Frame(kStep);
    };
    driver->AIAccel = 0;
    frames(1.f);  // settle on the wheels

    driver->AIAccel = 1;
    float t = 0;
    for (; t < 40.f; t += kStep) {
        engine::Runtime::Get().Frame(kStep);
        const float kmh = FlatKmh(body);
        if (r.zeroTo100 < 0 && kmh >= 100.f) r.zeroTo100 = t + kStep;
        r.topSpeed = std::max(r.topSpeed, kmh);
    }

    // From 100 km/h (or the top speed below it) to a stop.
    if (r.topSpeed >= 100.f) {
        driver->AIAccel = -1;
        for (int i = 0; i < 3000 && FlatKmh(body) > 100.f; ++i) engine::Runtime::Get().Frame(kStep);
        const engine::Vector3 from = go->transform()->position();
        for (int i = 0; i < 3000 && FlatKmh(body) > 1.f; ++i) {
            engine::Runtime::Get().Frame(kStep);
            // The brake held past a stop reverses: stop measuring there.
            if (glm::dot(body->velocity(), go->transform()->forward()) < 0) break;
        }
        const engine::Vector3 to = go->transform()->position();
        r.stop100 = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.z - from.z) * (to.z - from.z));
    }

    // A steady turn at full lock: the circle from the speed and the turn rate.
    auto circle = [&](float kmh) {
        driver->AIAccel = -1;
        for (int i = 0; i < 3000 && FlatKmh(body) > 2.f; ++i) engine::Runtime::Get().Frame(kStep);
        driver->AIAccel = 0;
        driver->AISteer = 0;
        frames(0.5f);
        // Up to speed straight, then hold it with the throttle while turning.
        for (int i = 0; i < 3000 && FlatKmh(body) < kmh; ++i) {
            driver->AIAccel = 1;
            engine::Runtime::Get().Frame(kStep);
        }
        if (FlatKmh(body) < kmh * 0.9f) return 0.f;
        driver->AISteer = 1;
        frames(2.f);
        float turned = 0, speedSum = 0;
        float last = Heading(go->transform());
        const float span = 3.f;
        for (float s = 0; s < span; s += kStep) {
            driver->AIAccel = FlatKmh(body) < kmh ? 0.6f : 0.f;
            engine::Runtime::Get().Frame(kStep);
            const float h = Heading(go->transform());
            float d = h - last;
            while (d > 3.14159265f) d -= 6.2831853f;
            while (d < -3.14159265f) d += 6.2831853f;
            turned += d;
            last = h;
            speedSum += FlatKmh(body) / 3.6f * kStep;
        }
        driver->AISteer = 0;
        const float rate = std::fabs(turned) / span;  // rad/s
        const float v = speedSum / span;               // m/s
        if (rate < 1e-3f || v < 1.f) return 0.f;
        return 2.f * v / rate;
    };
    r.turnCircle30 = circle(30.f);
    r.turnCircle80 = circle(80.f);
    engine::Runtime::Get().Reset();
    return r;
}

}  // namespace handling
