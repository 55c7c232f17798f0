// The runtime's reset takes the physics world down whole: what it leaves, and what the next run finds.
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/HingeJoint.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace engine;

// Reads its body and asks the world a question while it is taken down.
class TeardownWitness : public Component {
    SKY_COMPONENT(TeardownWitness, Component)
public:
    // Static so that the readings outlive the witnesses, which the reset destroys together with
    // their objects.
    static inline std::vector<Vector3> speeds;
    static inline int rays = 0;
    Rigidbody* body = nullptr;  // a search finds nothing on an object being destroyed
    // Taking an object down switches its components off, so this runs in the middle of the reset.
    // The body is read here to show that it still answers at that point, with the speed it had
    // after its last frame.
    void OnDisable() override {
        if (body) speeds.push_back(body->velocity());
        RaycastHit hit;
        // The hit is ignored: what matters is that the query returns while the world is partly
        // taken down.
        Physics::Raycast(transform()->position() + Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 20.f);
        ++rays;
    }
};
SKY_DEFINE_COMPONENT(TeardownWitness) {}

namespace {

// A mass of 0 gives a collider without a Rigidbody, which is how the ground, the car's parts and
// the trigger zone are made.
GameObject* Box(const std::string& name, const Vector3& pos, float mass, GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->SetPosition(pos);
    g->AddComponent<BoxCollider>();
    if (mass > 0) g->AddComponent<Rigidbody>()->mass = mass;
    return g;
}

struct Scene {
    const char* name;
    bool joint, compound, trigger, destroyBefore;
};

// Builds the scene, runs it, and returns every body's pose bits and speeds at the end.
std::vector<float> RunScene(const Scene& s, std::vector<Rigidbody*>& bodies) {
    // One unit high and centred at -0.5, so the top face lies at y = 0.
    Box("Ground", {0, -0.5f, 0}, 0)->GetComponent<BoxCollider>()->size = {50, 1, 50};
    bodies.clear();
    for (int i = 0; i < 4; ++i) {
        // Each crate differs in place and mass: crate 3 starts at (0.9, 4.3, 0) with mass 4.
        GameObject* g = Box("Crate" + std::to_string(i), {0.3f * i, 1.0f + 1.1f * i, 0}, 1.f + i);
        g->AddComponent<TeardownWitness>()->body = g->GetComponent<Rigidbody>();
        bodies.push_back(g->GetComponent<Rigidbody>());
    }
    if (s.compound) {
        GameObject* car = Box("Car", {4, 2, 0}, 5);
        // The parts have no body of their own and hang under the car, so their boxes belong to the
        // car's body.
        for (int i = 0; i < 3; ++i) Box("Part" + std::to_string(i), {4 + i * 0.6f, 2.5f, 0}, 0, car);
        car->AddComponent<SphereCollider>()->radius = 0.4f;
        // The car gets no witness, so there can be more bodies than witnesses.
        bodies.push_back(car->GetComponent<Rigidbody>());
    }
    if (s.joint) {
        // Indices 2 and 3 are crates because the crates were pushed first. The destroyed crate is
        // number 0, so both ends of the hinge survive it.
        auto* hinge = bodies[3]->gameObject()->AddComponent<HingeJoint>();
        hinge->connectedBody = bodies[2];
    }
    if (s.trigger) Box("Zone", {0, 1, 0}, 0)->GetComponent<BoxCollider>()->isTrigger = true;
    Runtime::Get().RunFrames(40);
    if (s.destroyBefore) {
        Runtime::Get().Destroy(bodies[0]->gameObject());
        // The pointer must leave the list before the next frame, or the loop below would read a
        // destroyed body.
        bodies.erase(bodies.begin());
        Runtime::Get().RunFrames(1);
    }
    Runtime::Get().RunFrames(20);
    std::vector<float> out;
    for (Rigidbody* rb : bodies) {
        const Vector3 p = rb->transform()->position(), v = rb->velocity();
        // Six floats for each body: four crates give 24, and the car adds 6.
        for (float f : {p.x, p.y, p.z, v.x, v.y, v.z}) out.push_back(f);
    }
    return out;
}

TEST(PhysicsTeardown, TheWorldGoesWholeAndTheNextRunMovesBitForBitAsTheFirst) {
    Log::SetQuiet(true);
    const Scene scenes[] = {
        {"bodies", false, false, false, false},
        {"a hinge between two bodies", true, false, false, false},
        {"a body of several colliders", false, true, false, false},
        {"a trigger among the bodies", false, false, true, false},
        {"a body destroyed the frame before", true, true, true, true},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        Runtime::Get().Reset();
        std::vector<Rigidbody*> bodies;
        const std::vector<float> first = RunScene(s, bodies);
        // Copied now, because the reset destroys the bodies. The later comparison goes index by
        // index, so it also expects the witnesses to be taken down in creation order.
        std::vector<Vector3> before;
        for (Rigidbody* rb : bodies)
            if (rb->GetComponent<TeardownWitness>()) before.push_back(rb->velocity());
        // Cleared right before the reset, so that a crate destroyed during the run does not count.
        TeardownWitness::speeds.clear();
        TeardownWitness::rays = 0;
        Runtime::Get().Reset();
        // Each witness still read its body's last speeds, and its question to the world did no harm.
        ASSERT_EQ(TeardownWitness::speeds.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(TeardownWitness::speeds[i], before[i]) << i;
        EXPECT_EQ(TeardownWitness::rays, static_cast<int>(before.size()));
        EXPECT_EQ(Runtime::Get().ObjectCount(), 0u);

        // The bodies list still holds pointers from before the reset; RunScene clears it before
        // filling it again.
        const std::vector<float> second = RunScene(s, bodies);
        ASSERT_EQ(first.size(), second.size());
        // Comparing the bytes is stricter than comparing floats: 0.0 and -0.0 would count as
        // different. The size check above keeps memcmp inside both buffers.
        EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    }
    Runtime::Get().Reset();
    Log::SetQuiet(false);
}

}  // namespace
