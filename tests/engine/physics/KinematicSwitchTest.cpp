// A body made kinematic for a while (a rider seated in a vehicle, a fallen motorbike being
// lifted) moves again under gravity and forces once it is dynamic again.
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;

TEST(KinematicSwitch, ABodyMadeDynamicAgainFallsAndTakesForces) {
    Runtime::Get().Reset();
    GameObject* ground = GameObject::Create("Ground");
    auto* floor = ground->AddComponent<BoxCollider>();
    floor->size = {50, 1, 50};
    floor->center = {0, -0.5f, 0};
    for (bool turnedWhileKinematic : {false, true}) {
        SCOPED_TRACE(turnedWhileKinematic ? "turned while kinematic" : "left alone");
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition({turnedWhileKinematic ? 5.f : -5.f, 5, 0});
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 10;
        Runtime::Get().RunFrames(12);
        rb->isKinematic = true;
        Runtime::Get().RunFrames(30);
        const float heldAt = go->transform()->position().y;
        if (turnedWhileKinematic) go->transform()->SetRotation(Euler(0, 0, 10));
        rb->isKinematic = false;
        Runtime::Get().RunFrames(30);
        EXPECT_LT(go->transform()->position().y, heldAt - 0.5f) << "falls again";
        rb->AddForce({2000, 0, 0}, ForceMode::Impulse);
        const float x = go->transform()->position().x;
        Runtime::Get().RunFrames(10);
        EXPECT_GT(go->transform()->position().x, x + 1.f) << "and is pushed";
    }
    Runtime::Get().Reset();
}

}  // namespace
