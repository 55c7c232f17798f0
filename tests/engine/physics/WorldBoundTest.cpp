// Positions, scales and sizes Bullet cannot hold (a building scaled to 1e38 by a bad number in
// a level, a script placing the player at 3e38): such a collider stays out of the world with one
// warning naming its object, a body stays at the bound, and stepping and querying around them
// goes on as before. They once overflowed the query trees' boxes and corrupted the heap.
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kBound = 1e6f;  // docs/engine.md, physics
constexpr int kOther = 8;       // a second layer, so masked queries walk the per-layer trees

struct City {
    std::vector<GameObject*> buildings;
    GameObject* ground = nullptr;
    GameObject* crate = nullptr;   // a dynamic body falling onto the ground
    GameObject* walker = nullptr;  // a character controller walking along the street
    GameObject* lift = nullptr;    // a kinematic body
};

// A street of buildings on two layers, enough of them that the trees are rebuilt as they load.
City BuildCity() {
    City c;
    c.ground = GameObject::Create("Ground");
    auto* floor = c.ground->AddComponent<BoxCollider>();
    floor->size = {400, 1, 400};
    floor->center = {0, -0.5f, 0};
    for (int i = 0; i < 24; ++i) {
        GameObject* b = GameObject::Create("Building" + std::to_string(i));
        b->layer = i % 3 == 0 ? kOther : 0;
        b->transform()->SetPosition({-60.f + 5.f * static_cast<float>(i), 5, 20});
        b->transform()->SetLocalScale({2, 10, 2});
        b->AddComponent<BoxCollider>();
        c.buildings.push_back(b);
    }
    c.crate = GameObject::Create("Crate");
    c.crate->transform()->SetPosition({0, 3, 0});
    c.crate->AddComponent<BoxCollider>();
    c.crate->AddComponent<Rigidbody>()->mass = 10;
    c.walker = GameObject::Create("Walker");
    c.walker->transform()->SetPosition({-20, 1.1f, 5});
    c.walker->AddComponent<CharacterController>();
    c.lift = GameObject::Create("Lift");
    c.lift->transform()->SetPosition({20, 1, 5});
    c.lift->AddComponent<SphereCollider>();
    c.lift->AddComponent<Rigidbody>()->isKinematic = true;
    return c;
}

// Frames with the walker moving and rays, sweeps and overlaps on the whole world and on single layers.
void StepAndQuery(City& c, int frames) {
    const uint32_t masks[] = {Physics::kAllLayers, 1u << 0, 1u << kOther};
    for (int f = 0; f < frames; ++f) {
        if (auto* cc = c.walker->GetComponent<CharacterController>()) cc->Move({0.1f, -0.1f, 0});
        for (uint32_t mask : masks) {
            RaycastHit hit;
            Physics::Raycast({0, 30, 20}, {0, -1, 0}, hit, 100.f, mask);
            Physics::RaycastAll({-80, 5, 20}, {1, 0, 0}, 200.f, mask);
            Physics::SphereCast({-80, 5, 20}, 0.5f, {1, 0, 0}, hit, 200.f, mask);
            Physics::OverlapSphere({0, 5, 20}, 30.f, mask);
            Physics::OverlapBox({0, 5, 20}, {60, 10, 5}, Quaternion(1, 0, 0, 0), mask);
            // From far out too: a shot fired by someone placed beyond the bound.
            Physics::Raycast({3e38f, 0, 0}, {-1, 0, 0}, hit, 1e38f, mask);
            Physics::OverlapSphere({3e38f, 0, 0}, 1e37f, mask);
        }
        Runtime::Get().RunFrames(1);
    }
}

bool RayHits(const Vector3& from, const Vector3& dir, const GameObject* target) {
    for (const RaycastHit& h : Physics::RaycastAll(from, dir, 200.f, Physics::kAllLayers))
        if (h.collider->gameObject() == target) return true;
    return false;
}

// At the bound, give or take what it fell since.
bool Sane(const Vector3& p) {
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(p[i]) <= 2 * kBound)) return false;
    return true;
}

class WorldBoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
        Log::SetSink([this](bool, std::string_view m) { said.emplace_back(m); });
    }
    void TearDown() override {
        Log::SetSink(nullptr);
        Runtime::Get().Reset();
    }
    int Mentions(const std::string& name) const {
        int n = 0;
        for (const std::string& m : said)
            if (m.find("[" + name + "]") != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> said;
};

TEST_F(WorldBoundTest, CollidersBeyondTheBoundStayOutWithOneWarningAndComeBack) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Row {
        const char* name;
        std::function<void(GameObject*)> spoil;
    } rows[] = {
        {"scale x 1e38", [](GameObject* b) { b->transform()->SetLocalScale({1e38f, 10, 2}); }},
        {"scale 1e20 on every axis", [](GameObject* b) { b->transform()->SetLocalScale({1e20f, 1e20f, 1e20f}); }},
        {"size 1e38", [](GameObject* b) { b->GetComponent<BoxCollider>()->size = {1e38f, 1, 1}; }},
        {"size 3e6", [](GameObject* b) { b->GetComponent<BoxCollider>()->size = {1, 3e6f, 1}; }},
        {"infinite size", [inf](GameObject* b) { b->GetComponent<BoxCollider>()->size = {1, 1, inf}; }},
        {"centre 1e38", [](GameObject* b) { b->GetComponent<BoxCollider>()->center = {0, 1e38f, 0}; }},
        {"placed at 3e38", [](GameObject* b) { b->transform()->SetPosition({3e38f, 5, 20}); }},
        {"placed at 2e6", [](GameObject* b) { b->transform()->SetPosition({0, 5, -2e6f}); }},
        {"placed at NaN", [nan](GameObject* b) { b->transform()->SetPosition({nan, 5, 20}); }},
        {"a parent scaled 1e38", [](GameObject* b) {
             GameObject* parent = GameObject::Create("Block");
             parent->transform()->SetLocalScale({1e38f, 1, 1});
             b->transform()->SetParent(parent->transform(), false);
         }},
    };
    for (const Row& row : rows) {
        for (bool fromTheStart : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (fromTheStart ? ", as built" : ", later"));
            Runtime::Get().Reset();
            said.clear();
            City c;
            GameObject* spoilt = nullptr;
            if (fromTheStart) {
                // As a level loads it: the bad number is there before the collider joins the world.
                spoilt = GameObject::Create("Spoilt");
                spoilt->transform()->SetPosition({0, 5, 20});
                spoilt->transform()->SetLocalScale({2, 10, 2});
                auto* box = spoilt->AddComponent<BoxCollider>();
                box->SetEnabled(false);
                row.spoil(spoilt);
                box->SetEnabled(true);
                c = BuildCity();
            } else {
                c = BuildCity();
                spoilt = c.buildings[12];
                StepAndQuery(c, 3);
                ASSERT_TRUE(RayHits({spoilt->transform()->position().x, 30, 20}, {0, -1, 0}, spoilt));
                row.spoil(spoilt);
            }
            StepAndQuery(c, 45);
            EXPECT_EQ(Mentions(spoilt->name), 1) << "one warning naming it";
            EXPECT_FALSE(RayHits({0, 30, 20}, {0, -1, 0}, spoilt)) << "kept out of the world";
            for (Collider* near : Physics::OverlapSphere(spoilt->transform()->position(), 1.f, Physics::kAllLayers))
                EXPECT_NE(near->gameObject(), spoilt) << "found where it stands";
            EXPECT_TRUE(RayHits({c.buildings[1]->transform()->position().x, 30, 20}, {0, -1, 0}, c.buildings[1]))
                << "the others still answer";
            EXPECT_LT(c.crate->transform()->position().y, 1.f) << "the crate fell onto the ground";
            EXPECT_GT(c.crate->transform()->position().y, 0.f);
            // Put right, it is back in the world.
            spoilt->transform()->SetParent(nullptr, false);
            spoilt->transform()->SetPosition({0, 5, 20});
            spoilt->transform()->SetLocalScale({2, 10, 2});
            auto* box = spoilt->GetComponent<BoxCollider>();
            box->size = {1, 1, 1};
            box->center = {0, 0, 0};
            StepAndQuery(c, 3);
            EXPECT_TRUE(RayHits({0, 30, 20}, {0, -1, 0}, spoilt)) << "back once sane";
        }
    }
}

TEST_F(WorldBoundTest, BodiesAndControllersPlacedBeyondTheBoundStayWithinIt) {
    const struct Row {
        const char* name;
        GameObject* City::*who;
        Vector3 at;
    } rows[] = {
        {"a falling crate at 3e38", &City::crate, {3e38f, 3, 0}},
        {"a falling crate at -2e6", &City::crate, {0, -2e6f, 0}},
        {"a kinematic lift at 3e38", &City::lift, {0, 3e38f, 0}},
        {"the walker at 3e38", &City::walker, {3e38f, 3e38f, 3e38f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Runtime::Get().Reset();
        said.clear();
        City c = BuildCity();
        GameObject* go = c.*row.who;
        StepAndQuery(c, 3);
        go->transform()->SetPosition(row.at);
        StepAndQuery(c, 20);
        EXPECT_EQ(Mentions(go->name), 1) << "one warning naming it";
        // Nothing is found out there: what is in the world lies within the bound.
        for (Collider* near : Physics::OverlapSphere(row.at, 1e5f, Physics::kAllLayers))
            ADD_FAILURE() << near->gameObject()->name << " found beyond the bound";
        if (auto* rb = go->GetComponent<Rigidbody>(); rb && !rb->isKinematic) {
            EXPECT_TRUE(Sane(go->transform()->position())) << "a moving body is held at the bound";
        }
        // Put back in the street, it collides again.
        go->transform()->SetPosition({0, 3, 5});
        StepAndQuery(c, 40);
        const Vector3 now = go->transform()->position();
        EXPECT_TRUE(RayHits({now.x, 30, now.z}, {0, -1, 0}, go)) << "back once sane";
        EXPECT_LT(c.crate->transform()->position().y, 3.f);
    }
}

}  // namespace
