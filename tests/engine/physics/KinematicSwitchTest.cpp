// A body made kinematic for a while (a rider seated in a vehicle, a fallen motorbike being
// lifted) moves again under gravity and forces once it is dynamic again.
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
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

// Bullet gives a held body the speed of its last move: a body teleported far (a pooled wreck put
// where a car stood) and then let go would fly off at the distance over one step. It starts from
// rest instead, or with what its caller set while it was held or in the frame it was let go.
TEST(KinematicSwitch, ABodyLetGoAfterATeleportStartsWithWhatItsCallerSet) {
    Runtime::Get().Reset();
    GameObject* ground = GameObject::Create("Ground");
    auto* floor = ground->AddComponent<BoxCollider>();
    floor->size = {400, 1, 400};
    floor->center = {0, -0.5f, 0};
    const struct {
        const char* name;
        bool setWhileHeld;  // the velocity set with the teleport, else in the frame it is let go
        Vector3 velocity;
        float expectX;  // distance along x after 0.5 s
    } rows[] = {
        {"left alone", false, {0, 0, 0}, 0.f},
        {"set in the frame it is let go", false, {6, 0, 0}, 3.f},
        {"set while held", true, {6, 0, 0}, 3.f},
        {"set against the move", true, {-6, 0, 0}, -3.f},
    };
    float lane = -150.f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lane += 30.f;
        GameObject* go = GameObject::Create("Piece");
        go->transform()->SetPosition({-150, 1, lane});
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = 5;
        rb->isKinematic = true;
        Runtime::Get().RunFrames(5);
        // Teleported 150 m while held, let go right after the one physics step that saw it.
        go->transform()->SetPosition({0, 1, lane});
        if (row.setWhileHeld) rb->SetVelocity(row.velocity);
        for (const float stepped = Time::fixedTime(); Time::fixedTime() == stepped;) Runtime::Get().RunFrames(1);
        rb->isKinematic = false;
        if (!row.setWhileHeld) rb->SetVelocity(row.velocity);
        Runtime::Get().RunFrames(30);
        const Vector3 at = go->transform()->position();
        EXPECT_NEAR(at.x, row.expectX, 0.6f) << "not thrown by the teleport";
        EXPECT_NEAR(at.z, lane, 0.3f);
        EXPECT_LT(glm::length(rb->velocity() - row.velocity), 2.f) << "its own speed, as set";
        Destroy(go);
        Runtime::Get().RunFrames(1);
    }
    Runtime::Get().Reset();
}

}  // namespace
