// The physics module against a real Bullet world, driven through the frame loop.
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/FixedJoint.hpp"
#include "engine/physics/HingeJoint.hpp"
#include "engine/physics/MeshCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/PolygonCollider2D.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/Json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

// Counts every physics event its object receives.
class Recorder : public Component {
    SKY_COMPONENT(Recorder, Component)
public:
    int enter = 0, stay = 0, exit = 0;
    int trigEnter = 0, trigStay = 0, trigExit = 0;
    int breaks = 0;
    float breakForce = 0;
    Collision lastEnter;
    Collider* lastTrigger = nullptr;
    bool destroyOnEnter = false;
    bool deactivateOnEnter = false;
    std::vector<std::string>* log = nullptr;

    void OnCollisionEnter(const Collision& c) override {
        ++enter;
        lastEnter = c;
        if (log) log->push_back(name() + ":enter:" + c.gameObject->name);
        if (destroyOnEnter) Destroy(gameObject());
        if (deactivateOnEnter) gameObject()->SetActive(false);
    }
    void OnCollisionStay(const Collision&) override { ++stay; }
    void OnCollisionExit(const Collision& c) override {
        ++exit;
        if (log) log->push_back(name() + ":exit:" + c.gameObject->name);
    }
    void OnTriggerEnter(Collider* other) override {
        ++trigEnter;
        lastTrigger = other;
    }
    void OnTriggerStay(Collider*) override { ++trigStay; }
    void OnTriggerExit(Collider*) override { ++trigExit; }
    void OnJointBreak(float force) override {
        ++breaks;
        breakForce = force;
    }
};
SKY_DEFINE_COMPONENT(Recorder) {}

// Writes every contact and trigger event it hears, in order.
class Listener : public Component {
    SKY_COMPONENT(Listener, Component)
public:
    std::vector<std::string> heard;
    void OnCollisionEnter(const Collision&) override { heard.push_back("enter"); }
    void OnCollisionStay(const Collision&) override { heard.push_back("stay"); }
    void OnCollisionExit(const Collision&) override { heard.push_back("exit"); }
    void OnTriggerEnter(Collider*) override { heard.push_back("trigger enter"); }
    void OnTriggerStay(Collider*) override { heard.push_back("trigger stay"); }
    void OnTriggerExit(Collider*) override { heard.push_back("trigger exit"); }
    int Count(const std::string& what) const { return static_cast<int>(std::count(heard.begin(), heard.end(), what)); }
};
SKY_DEFINE_COMPONENT(Listener) {}

// Destroys its target from Update, after the frame's physics step.
class DestroyInUpdate : public Component {
    SKY_COMPONENT(DestroyInUpdate, Component)
public:
    Ref<GameObject> target;
    void Update() override {
        if (GameObject* t = target.get()) Destroy(t);
    }
};
SKY_DEFINE_COMPONENT(DestroyInUpdate) {}

namespace {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
        Layers::Reset();
    }
    void TearDown() override {
        Runtime::Get().Reset();
        Layers::Reset();
    }

    static GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, float mass,
                           GameObject* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform()->SetPosition(pos);
        g->AddComponent<BoxCollider>()->size = size;
        if (mass > 0) g->AddComponent<Rigidbody>()->mass = mass;
        return g;
    }
    static GameObject* Ground(float size = 100.f) {
        return Box("Ground", {0, -0.5f, 0}, {size, 1, size}, 0);
    }
    static void Run(int frames) { Runtime::Get().RunFrames(frames); }
    static void Seconds(float s) { Run(static_cast<int>(s * 60.f + 0.5f)); }
};

TEST_F(PhysicsTest, BodyFallsLandsStaysAndLeavesWhenLifted) {
    GameObject* ground = Ground();
    auto* groundRec = ground->AddComponent<Recorder>();
    GameObject* box = Box("Crate", {0, 3, 0}, {1, 1, 1}, 2);
    auto* rec = box->AddComponent<Recorder>();
    Seconds(2);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
    EXPECT_EQ(rec->enter, 1);
    EXPECT_EQ(groundRec->enter, 1);
    EXPECT_GT(rec->stay, 30);
    EXPECT_EQ(rec->exit, 0);
    // What the falling crate saw of the ground, and the ground of the crate.
    const Collision& c = rec->lastEnter;
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.contacts[0].normal.y, 1.f, 0.05f);
    EXPECT_NEAR(c.contacts[0].point.y, 0.f, 0.06f);
    EXPECT_GT(c.relativeVelocity.y, 3.f);  // the ground came up at it
    EXPECT_EQ(groundRec->lastEnter.rigidbody, box->GetComponent<Rigidbody>());
    EXPECT_NEAR(groundRec->lastEnter.contacts[0].normal.y, -1.f, 0.05f);

    auto* rb = box->GetComponent<Rigidbody>();
    rb->isKinematic = true;
    box->transform()->SetPosition({0, 5, 0});
    Run(2);
    EXPECT_EQ(rec->exit, 1);
    EXPECT_EQ(groundRec->exit, 1);
    EXPECT_EQ(rec->enter, 1);
    EXPECT_NEAR(box->transform()->position().y, 5.f, 1e-4f);
}

TEST_F(PhysicsTest, TriggersReportEnterStayExitToBothSides) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 1, 4}, 0);
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneRec = zone->AddComponent<Recorder>();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 3, 0});
    auto* sphere = ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
    auto* ballRec = ball->AddComponent<Recorder>();
    Seconds(3);
    EXPECT_EQ(zoneRec->trigEnter, 1);
    EXPECT_EQ(zoneRec->trigExit, 1);
    EXPECT_GT(zoneRec->trigStay, 0);
    EXPECT_EQ(zoneRec->lastTrigger, sphere);
    EXPECT_EQ(ballRec->trigEnter, 1);
    EXPECT_EQ(ballRec->trigExit, 1);
    EXPECT_EQ(ballRec->lastTrigger, zone->GetComponent<BoxCollider>());
    EXPECT_EQ(zoneRec->enter + ballRec->enter, 0);  // no contact events for triggers
    EXPECT_LT(ball->transform()->position().y, -2.f);

    // Queries see the trigger only when asked to.
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::down, hit, 10, Physics::kAllLayers, QueryTriggerInteraction::Collide));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::down, hit, 10, Physics::kAllLayers, QueryTriggerInteraction::Ignore));
    Physics::SetQueriesHitTriggers(false);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::down, hit, 10));
}

TEST_F(PhysicsTest, LayersAndIgnoredPairsDecideWhoCollides) {
    struct Case {
        const char* what;
        bool matrixOff;
        bool ignorePair;
        bool lands;
    };
    const Case cases[] = {
        {"default", false, false, true},
        {"layer matrix off", true, false, false},
        {"ignored pair", false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Runtime::Get().Reset();
        Layers::Reset();
        GameObject* ground = Ground();
        ground->layer = 8;
        GameObject* box = Box("Crate", {0, 2, 0}, {1, 1, 1}, 1);
        box->layer = 9;
        if (k.matrixOff) Physics::IgnoreLayerCollision(8, 9, true);
        if (k.ignorePair)
            Physics::IgnoreCollision(box->GetComponent<Collider>(), ground->GetComponent<Collider>(), true);
        Seconds(1.5f);
        float y = box->transform()->position().y;
        if (k.lands) {
            EXPECT_NEAR(y, 0.5f, 0.05f);
        } else {
            EXPECT_LT(y, -1.f);
        }
    }
    // Ignoring a pair that already touches lets the body fall through at once.
    Runtime::Get().Reset();
    GameObject* ground = Ground();
    GameObject* box = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    Seconds(0.5f);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
    Physics::IgnoreCollision(box->GetComponent<Collider>(), ground->GetComponent<Collider>());
    EXPECT_TRUE(Physics::GetIgnoreCollision(ground->GetComponent<Collider>(), box->GetComponent<Collider>()));
    Seconds(1);
    EXPECT_LT(box->transform()->position().y, -1.f);
}

TEST_F(PhysicsTest, RaysFindTheNearestAndAllHitsInOrder) {
    GameObject* near = Box("Near", {5, 0, 0}, {1, 1, 1}, 0);
    GameObject* mid = Box("Mid", {10, 0, 0}, {1, 1, 1}, 3);
    mid->GetComponent<Rigidbody>()->useGravity = false;
    GameObject* far = Box("Far", {15, 0, 0}, {1, 1, 1}, 0);
    GameObject* hidden = Box("Hidden", {7, 0, 0}, {1, 1, 1}, 0);
    hidden->layer = 2;  // Ignore Raycast

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {2, 0, 0}, hit));
    EXPECT_EQ(hit.collider, near->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.gameObject(), near);

    auto all = Physics::RaycastAll({0, 0, 0}, Vec3::right, 100);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject(), near);
    EXPECT_EQ(all[1].gameObject(), mid);
    EXPECT_EQ(all[1].rigidbody, mid->GetComponent<Rigidbody>());
    EXPECT_EQ(all[1].transform, mid->transform());
    EXPECT_EQ(all[2].gameObject(), far);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, Vec3::right, 100, Physics::kAllLayers).size(), 4u);

    std::array<RaycastHit, 2> two;
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, Vec3::right, two, 100), 2);
    EXPECT_EQ(two[1].gameObject(), mid);

    // Layer masks, distances and degenerate rays.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::right, hit, 100, Layers::Bit(2)));
    EXPECT_EQ(hit.gameObject(), hidden);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::right, hit, 4.f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::right, hit, 0.f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::right, hit, -5.f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3::zero, hit, 10.f));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::right, hit));

    // A sphere cast hits the box edge the ray misses.
    EXPECT_FALSE(Physics::Raycast({0, 0.8f, 0}, Vec3::right, hit, 100));
    ASSERT_TRUE(Physics::SphereCast({0, 0.8f, 0}, 0.5f, Vec3::right, hit, 100));
    EXPECT_EQ(hit.gameObject(), near);

    // A transform moved since the last step is seen at once.
    near->transform()->SetPosition({5, 10, 0});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vec3::right, hit));
    EXPECT_EQ(hit.gameObject(), mid);
}

TEST_F(PhysicsTest, OverlapsFillCallerBuffersAndStopWhenFull) {
    std::vector<GameObject*> balls;
    for (int i = 0; i < 5; ++i) {
        GameObject* g = GameObject::Create("Ball" + std::to_string(i));
        g->transform()->SetPosition({static_cast<float>(i) * 1.5f - 3.f, 0, 0});
        g->AddComponent<SphereCollider>()->radius = 0.4f;
        balls.push_back(g);
    }
    std::array<Collider*, 8> buf{};
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 10, buf), 5);
    std::span<Collider*> three(buf.data(), 3);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 10, three), 3);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 0.5f, buf), 1);
    EXPECT_EQ(buf[0], balls[2]->GetComponent<Collider>());
    EXPECT_EQ(Physics::OverlapSphere({-3, 0, 0}, 1.2f).size(), 2u);
    // A thin box along x touches all; turned 90 degrees about y it touches the middle one only.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, {4, 0.1f, 0.1f}, buf), 5);
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, {4, 0.1f, 0.1f}, buf, Euler(0, 90, 0)), 1);
    EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({-3, 1, 0}, {0, 1, 0}, 0.7f, buf), 3);
    EXPECT_TRUE(Physics::CheckSphere({1.5f, 0.5f, 0}, 0.2f));
    EXPECT_FALSE(Physics::CheckSphere({0.75f, 0, 0}, 0.2f));
    EXPECT_TRUE(Physics::CheckCapsule({0, 2, 0}, {0, -2, 0}, 0.1f));
    EXPECT_FALSE(Physics::CheckCapsule({0.75f, 2, 0}, {0.75f, -2, 0}, 0.1f));
    balls[2]->layer = 8;
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 10, buf, ~Layers::Bit(8)), 4);
    balls[2]->SetActive(false);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 10, buf), 4);
}

TEST_F(PhysicsTest, ChildCollidersJoinTheBodyAndReportThemselves) {
    Ground();
    GameObject* car = GameObject::Create("Body");
    car->transform()->SetPosition({0, 3, 0});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 10;
    auto* bodyRec = car->AddComponent<Recorder>();
    GameObject* left = Box("Left", {-1, 3, 0}, {1, 1, 1}, 0, car);
    GameObject* right = Box("Right", {1, 3, 0}, {1, 1, 1}, 0, car);
    auto* leftRec = left->AddComponent<Recorder>();
    EXPECT_EQ(left->GetComponent<Collider>()->attachedRigidbody(), rb);
    Seconds(2);
    EXPECT_NEAR(car->transform()->position().y, 0.5f, 0.06f);
    EXPECT_NEAR(left->transform()->position().x, -1.f, 0.05f);
    EXPECT_GE(bodyRec->enter, 2);  // one per child collider touching the ground
    EXPECT_EQ(leftRec->enter, 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 0}, Vec3::down, hit));
    EXPECT_EQ(hit.collider, right->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, car->transform());
    // Size and scale edits reshape the body.
    right->GetComponent<BoxCollider>()->size = {1, 3, 1};
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({1, 5, 0}, Vec3::down, hit));
    EXPECT_NEAR(hit.point.y, 2.f, 0.1f);
    GameObject* post = Box("Post", {20, 1, 0}, {1, 2, 1}, 0);
    post->transform()->SetLocalScale({1, 3, 1});
    ASSERT_TRUE(Physics::Raycast({20, 10, 0}, Vec3::down, hit));
    EXPECT_NEAR(hit.point.y, 4.f, 1e-3f);
    Bounds b = post->GetComponent<Collider>()->bounds();
    EXPECT_NEAR(b.max().y, 4.f, 1e-3f);
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, DestroyedOrDeactivatedInAnEventHearsNothingMore) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        Runtime::Get().Reset();
        GameObject* ground = Ground();
        auto* groundRec = ground->AddComponent<Recorder>();
        GameObject* box = Box("Crate", {0, 1, 0}, {1, 1, 1}, 1);
        auto* rec = box->AddComponent<Recorder>();
        auto* second = box->AddComponent<Recorder>();
        (destroy ? rec->destroyOnEnter : rec->deactivateOnEnter) = true;
        Seconds(1);
        if (!destroy) {
            EXPECT_EQ(rec->enter, 1);
            EXPECT_EQ(second->enter, 0);  // the object went inactive before its turn
            EXPECT_EQ(rec->stay + rec->exit, 0);
        }
        EXPECT_EQ(groundRec->enter, 1);
        EXPECT_EQ(groundRec->exit, 1);  // the ground learns the crate left
    }
}

TEST_F(PhysicsTest, DisablingATouchingColliderSendsExitAtOnce) {
    GameObject* ground = Ground();
    auto* groundRec = ground->AddComponent<Recorder>();
    GameObject* box = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* rec = box->AddComponent<Recorder>();
    Seconds(0.5f);
    ASSERT_EQ(groundRec->enter, 1);
    box->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(groundRec->exit, 1);
    EXPECT_EQ(rec->exit, 1);
    box->GetComponent<Rigidbody>()->isKinematic = true;
    box->GetComponent<Collider>()->SetEnabled(true);
    Run(2);
    EXPECT_EQ(groundRec->enter, 1);  // kinematic bodies raise no contacts with statics
    box->GetComponent<Rigidbody>()->isKinematic = false;
    Run(2);
    EXPECT_EQ(groundRec->enter, 2);
}

// A ragdoll's bones wait kinematic and are let go when the character goes limp.
TEST_F(PhysicsTest, AKinematicBodyLetGoFallsAndCanBeHeldAgain) {
    GameObject* box = Box("Bone", {0, 10, 0}, {1, 1, 1}, 1);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->isKinematic = true;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(box->transform()->position().y, 10.f);
    rb->isKinematic = false;
    Seconds(0.5f);
    const float fallen = box->transform()->position().y;
    EXPECT_LT(fallen, 9.f);
    rb->isKinematic = true;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(box->transform()->position().y, fallen);
}

TEST_F(PhysicsTest, EventsArriveInAStableOrder) {
    std::vector<std::string> first, second;
    for (auto* log : {&first, &second}) {
        Runtime::Get().Reset();
        GameObject* ground = Ground();
        ground->AddComponent<Recorder>()->log = log;
        for (int i = 0; i < 4; ++i) {
            GameObject* b = Box("B" + std::to_string(i), {i * 2.f - 3.f, 0.5f, 0}, {1, 1, 1}, 1);
            b->AddComponent<Recorder>()->log = log;
        }
        Run(3);
    }
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(first, second);
}

TEST_F(PhysicsTest, ExplosionPushesNearBodiesMoreAndLiftsThem) {
    Physics::SetGravity({0, 0, 0});
    GameObject* near = Box("Near", {2, 0, 0}, {1, 1, 1}, 1);
    GameObject* far = Box("Far", {6, 0, 0}, {1, 1, 1}, 1);
    GameObject* out = Box("Out", {-12, 0, 0}, {1, 1, 1}, 1);
    for (GameObject* g : {near, far, out})
        g->GetComponent<Rigidbody>()->AddExplosionForce(100, {0, 0, 0}, 10, 1, ForceMode::Impulse);
    Vector3 vn = near->GetComponent<Rigidbody>()->velocity();
    Vector3 vf = far->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(glm::length(vn), glm::length(vf) * 2);
    EXPECT_GT(vn.x, 0);
    EXPECT_GT(vn.y, 0);  // the upward modifier lifts
    EXPECT_GT(vf.y, 0);
    EXPECT_EQ(out->GetComponent<Rigidbody>()->velocity(), Vec3::zero);
    EXPECT_EQ(Physics::gravity(), Vec3::zero);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    Physics::SetGravity({0, 0, 0});
    struct Case {
        ForceMode mode;
        float expected;  // speed after one step for 10 units on a 2 kg body
    };
    const Case cases[] = {{ForceMode::Force, 10.f / 2 * 0.02f},
                          {ForceMode::Acceleration, 10.f * 0.02f},
                          {ForceMode::Impulse, 10.f / 2},
                          {ForceMode::VelocityChange, 10.f}};
    for (const Case& k : cases) {
        GameObject* g = Box("B", {0, 0, 0}, {1, 1, 1}, 2);
        auto* rb = g->GetComponent<Rigidbody>();
        Run(1);
        rb->AddForce({10, 0, 0}, k.mode);
        Runtime::Get().Frame(0.02);
        EXPECT_NEAR(rb->velocity().x, k.expected, 1e-3f) << static_cast<int>(k.mode);
        Destroy(g);
        Run(1);
    }
}

TEST_F(PhysicsTest, CharacterControllerSlidesAlongWallsAndClimbsSteps) {
    Ground();
    Box("Wall", {3, 1, 0}, {1, 2, 10}, 0);
    Box("Step", {0, 0.125f, 3}, {2, 0.25f, 2}, 0);
    Box("Ledge", {-3, 0.3f, 0}, {2, 0.6f, 2}, 0);
    GameObject* player = GameObject::Create("Player");
    auto* cc = player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    cc->stepOffset = 0.3f;
    Run(1);
    // Into the wall at a slant: stops at the face, slides along it.
    for (int i = 0; i < 60; ++i) cc->Move({0.1f, -0.05f, 0.05f});
    Vector3 p = player->transform()->position();
    EXPECT_NEAR(p.x, 2.5f - 0.5f, 0.05f);
    EXPECT_GT(p.z, 2.0f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(HasAny(cc->collisionFlags(), CollisionFlags::Sides));
    EXPECT_NEAR(p.y, 0.f, 0.05f);
    // A low step is climbed.
    player->transform()->SetPosition({0, 0, 0});
    for (int i = 0; i < 40; ++i) cc->Move({0, -0.05f, 0.1f});
    p = player->transform()->position();
    EXPECT_NEAR(p.y, 0.25f, 0.05f);
    EXPECT_GT(p.z, 3.0f);
    EXPECT_TRUE(cc->isGrounded());
    // A ledge above the step offset blocks.
    player->transform()->SetPosition({0, 0, 0});
    for (int i = 0; i < 40; ++i) cc->Move({-0.1f, -0.05f, 0});
    p = player->transform()->position();
    EXPECT_NEAR(p.x, -2.f + 0.5f, 0.1f);  // the round bottom meets the edge a little early
    EXPECT_NEAR(p.y, 0.f, 0.05f);
    // SimpleMove falls under gravity until grounded.
    player->transform()->SetPosition({0, 2, -3});
    for (int i = 0; i < 120; ++i) cc->SimpleMove({0, 0, 0});
    EXPECT_NEAR(player->transform()->position().y, 0.f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
}

// A 1500 kg box on four raycast wheels.
struct Car {
    GameObject* root = nullptr;
    Rigidbody* rb = nullptr;
    std::array<WheelCollider*, 4> wheels{};  // front right, front left, back right, back left

    static Car Make() {
        Car c;
        c.root = GameObject::Create("Car");
        c.root->transform()->SetPosition({0, 1.0f, 0});
        c.rb = c.root->AddComponent<Rigidbody>();
        c.rb->mass = 1500;
        auto* body = c.root->AddComponent<BoxCollider>();
        body->size = {1.8f, 0.6f, 4.f};
        body->center = {0, 0.3f, 0};
        const Vector3 spots[4] = {{0.8f, 0, 1.4f}, {-0.8f, 0, 1.4f}, {0.8f, 0, -1.4f}, {-0.8f, 0, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Wheel" + std::to_string(i), c.root);
            w->transform()->SetLocalPosition(spots[i]);
            c.wheels[i] = w->AddComponent<WheelCollider>();
            c.wheels[i]->radius = 0.35f;
            c.wheels[i]->suspensionDistance = 0.3f;
        }
        return c;
    }
    float Speed() const { return glm::dot(rb->velocity(), root->transform()->forward()); }
    void Motor(float t) {
        wheels[2]->motorTorque = t;
        wheels[3]->motorTorque = t;
    }
    void Brake(float t) {
        for (auto* w : wheels) w->brakeTorque = t;
    }
    void Steer(float deg) {
        wheels[0]->steerAngle = deg;
        wheels[1]->steerAngle = deg;
    }
};

TEST_F(PhysicsTest, CarRestsOnItsSpringsAcceleratesBrakesAndTurns) {
    GameObject* ground = Ground(400);
    Car car = Car::Make();
    Seconds(3);
    // Resting: still, level, all four wheels on the ground between the stops.
    EXPECT_LT(glm::length(car.rb->velocity()), 0.05f);
    float restY = car.root->transform()->position().y;
    EXPECT_GT(restY, 0.35f);
    EXPECT_LT(restY, 0.35f + 0.3f + 0.01f);
    float load = 0;
    for (auto* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
        load += hit.force;
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, 0.35f, 0.03f);  // the wheel centre sits one radius above the ground
    }
    EXPECT_NEAR(load, 1500 * 9.81f, 1000.f);  // the springs carry the weight
    EXPECT_NEAR(car.root->transform()->up().y, 1.f, 1e-3f);
    Seconds(1);
    EXPECT_NEAR(car.root->transform()->position().y, restY, 0.01f);

    // Motor torque on the back wheels drives it forward.
    car.Motor(800);
    Seconds(3);
    float speed = car.Speed();
    EXPECT_GT(speed, 3.f);
    EXPECT_GT(car.root->transform()->position().z, 3.f);
    EXPECT_GT(car.wheels[2]->rpm(), 0.f);
    EXPECT_LT(std::abs(car.root->transform()->position().x), 0.5f);

    // Brakes stop it and hold it still.
    car.Motor(0);
    car.Brake(3000);
    Seconds(3);
    EXPECT_LT(std::abs(car.Speed()), 0.05f);
    float z = car.root->transform()->position().z;
    Seconds(1);
    EXPECT_NEAR(car.root->transform()->position().z, z, 0.02f);
    // Holding against the motor, too.
    car.Motor(500);
    Seconds(1);
    EXPECT_NEAR(car.root->transform()->position().z, z, 0.05f);

    // Steering right turns the heading right while driving.
    car.Brake(0);
    car.Motor(600);
    car.Steer(25);
    float yaw0 = car.root->transform()->eulerAngles().y;
    Seconds(3);
    float turned = Mathf::DeltaAngle(yaw0, car.root->transform()->eulerAngles().y);
    EXPECT_GT(turned, 20.f);
    EXPECT_GT(car.root->transform()->position().x, 0.5f);
    EXPECT_NEAR(car.root->transform()->up().y, 1.f, 0.05f);
}

// A hard landing can press the wheels' tops under the ground, the body's box resting on it: the
// wheels find the ground above them and lift the car back onto its springs, so it can drive away.
TEST_F(PhysicsTest, WheelsPressedUnderTheGroundLiftTheCarBackOntoThem) {
    Ground(400);
    Car car = Car::Make();
    for (auto* w : car.wheels) {
        Vector3 p = w->transform()->localPosition();
        w->transform()->SetLocalPosition({p.x, -0.2f, p.z});  // below the box's bottom
    }
    car.root->transform()->SetPosition({0, 0.02f, 0});  // the box on the ground, the wheels' tops under it
    Seconds(2);
    for (auto* w : car.wheels) {
        WheelHit hit;
        EXPECT_TRUE(w->GetGroundHit(hit));
    }
    EXPECT_GT(car.root->transform()->position().y, 0.3f) << "the car stands on its wheels again";
    car.Motor(800);
    Seconds(2);
    EXPECT_GT(car.Speed(), 2.f);
}

// A level unloaded under a car: the wheels' last ground hit must not hand out the freed collider
// before the next step looks again.
TEST_F(PhysicsTest, AWheelsGroundDestroyedUnderItIsNoLongerReported) {
    GameObject* ground = Ground(400);
    Car car = Car::Make();
    Seconds(1);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    ASSERT_EQ(hit.collider, ground->GetComponent<Collider>());
    // Destroyed after the frame's step has found it, freed at the frame's end.
    car.root->AddComponent<DestroyInUpdate>()->target = ground;
    Run(1);
    ASSERT_EQ(GameObject::Find("Ground"), nullptr);
    for (auto* w : car.wheels) EXPECT_FALSE(w->GetGroundHit(hit));
    // A new ground under the falling car is found and reported again.
    GameObject* floor = Box("Floor", {0, -3.5f, 0}, {400, 1, 400}, 0);
    Seconds(3);
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, floor->GetComponent<Collider>());
}

// A car at rest asks the same few boxes under its wheels every step; whatever is put, moved or
// grown under a wheel after it settled must still be what that wheel stands on.
TEST_F(PhysicsTest, ARestingCarsWheelStandsOnWhatIsPutUnderItAfterItSettled) {
    struct Case {
        const char* what;
        float plateMass;      // 0: a static plate
        bool slideIn;         // made away and moved under by hand, else made under the wheel
        bool thenTakeAway;    // moved off again: the wheel is back on the ground
    };
    const Case cases[] = {
        {"a static plate made under the wheel", 0, false, false},
        {"a static plate slid under the wheel", 0, true, false},
        {"a static plate slid under and away again", 0, true, true},
        {"a loose plate made under the wheel", 50, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime::Get().Reset();
        GameObject* ground = Ground(400);
        Car car = Car::Make();
        Seconds(3);
        WheelHit hit;
        ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
        ASSERT_EQ(hit.collider, ground->GetComponent<Collider>());
        const Vector3 under = car.wheels[0]->transform()->position();
        const Vector3 at(under.x, 0.03f, under.z);
        GameObject* plate = Box("Plate", c.slideIn ? Vector3(40, 0.03f, 40) : at, {0.8f, 0.06f, 0.8f}, c.plateMass);
        Run(2);
        if (c.slideIn) {
            ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
            EXPECT_EQ(hit.collider, ground->GetComponent<Collider>()) << "a plate far off changes nothing";
            plate->transform()->SetPosition(at);
            Run(2);
        }
        ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, plate->GetComponent<Collider>());
        EXPECT_GT(hit.point.y, 0.04f);
        if (c.thenTakeAway) {
            plate->transform()->SetPosition({40, 0.03f, 40});
            Run(2);
            ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
            EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
        }
        // The other wheels never left the ground.
        ASSERT_TRUE(car.wheels[3]->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
    }
}

TEST_F(PhysicsTest, HingeHoldsUntilItsBreakForceThenNotifiesAndGoes) {
    for (float breakForce : {1000.f, 50.f}) {
        SCOPED_TRACE(breakForce);
        Runtime::Get().Reset();
        GameObject* door = Box("Door", {0, 5, 0}, {1, 1, 1}, 10);
        auto* rec = door->AddComponent<Recorder>();
        auto* hinge = door->AddComponent<HingeJoint>();
        hinge->anchor = {0, 0.5f, 0};
        hinge->axis = {1, 0, 0};
        hinge->breakForce = breakForce;
        Seconds(1);
        bool breaks = breakForce < 98.f;  // 10 kg hanging pulls about 98 N
        if (breaks) {
            EXPECT_EQ(rec->breaks, 1);
            EXPECT_GT(rec->breakForce, breakForce);
            EXPECT_EQ(door->GetComponent<HingeJoint>(), nullptr);
            EXPECT_LT(door->transform()->position().y, 2.f);
        } else {
            EXPECT_EQ(rec->breaks, 0);
            EXPECT_NE(door->GetComponent<HingeJoint>(), nullptr);
            EXPECT_NEAR(door->transform()->position().y, 5.f, 0.05f);
        }
    }
}

TEST_F(PhysicsTest, HingeSwingsAboutItsAxisOnly) {
    GameObject* arm = Box("Arm", {0, 5, 0}, {0.2f, 0.2f, 2}, 5);
    auto* hinge = arm->AddComponent<HingeJoint>();
    hinge->anchor = {0, 0, -1};  // the arm swings down around its back end
    hinge->axis = {1, 0, 0};
    hinge->useLimits = true;
    hinge->limits.min = -45;
    hinge->limits.max = 45;
    Seconds(2);
    Vector3 p = arm->transform()->position();
    EXPECT_NEAR(p.x, 0.f, 0.02f);
    // Anchor stays put, and the limit stops the swing near 45 degrees.
    Vector3 anchor = arm->transform()->TransformPoint({0, 0, -1});
    EXPECT_NEAR(glm::length(anchor - Vector3(0, 5, -1)), 0.f, 0.05f);
    EXPECT_NEAR(std::abs(hinge->angle()), 45.f, 6.f);

    // A fixed joint to the world holds a body in place.
    GameObject* lamp = Box("Lamp", {5, 5, 0}, {1, 1, 1}, 3);
    lamp->AddComponent<FixedJoint>();
    Seconds(1);
    EXPECT_NEAR(lamp->transform()->position().y, 5.f, 0.05f);
}

TEST_F(PhysicsTest, StaticMeshCollidesAndBadMeshIsRefused) {
    GameObject* floor = GameObject::Create("Floor");
    auto* mesh = floor->AddComponent<MeshCollider>();
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 2, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    ball->AddComponent<Rigidbody>();
    Seconds(2);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({3, 5, 3}, Vec3::down, hit, 10));
    EXPECT_EQ(hit.collider, mesh);
    mesh->SetMesh({{0, 0, 0}}, {0, 1, 2});  // indices out of range
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({3, 5, 3}, Vec3::down, hit, 10));
}

TEST_F(PhysicsTest, PointTestsAgainstFlatColliders) {
    GameObject* button = GameObject::Create("Button");
    button->transform()->SetPosition({100, 50, 0});
    button->AddComponent<BoxCollider2D>()->size = {40, 20};
    GameObject* knob = GameObject::Create("Knob");
    knob->transform()->SetPosition({200, 50, 0});
    auto* circle = knob->AddComponent<CircleCollider2D>();
    circle->radius = 10;
    circle->offset = {5, 0};
    GameObject* arrow = GameObject::Create("Arrow");
    arrow->transform()->SetRotation(Euler(0, 0, 90));
    arrow->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};
    struct Case {
        Vector2 p;
        GameObject* expected;
    };
    const Case cases[] = {{{115, 55}, button}, {{125, 55}, nullptr}, {{214, 50}, knob}, {{194, 50}, nullptr},
                          {{-1, 1}, arrow},    {{-1, 9}, arrow},     {{-5, 5}, nullptr}};
    for (const Case& k : cases) {
        Collider2D* c = Physics2D::OverlapPoint(k.p);
        EXPECT_EQ(c ? c->gameObject() : nullptr, k.expected) << k.p.x << "," << k.p.y;
    }
    button->layer = 5;
    EXPECT_EQ(Physics2D::OverlapPoint({115, 55}, ~Layers::Bit(5)), nullptr);
}

TEST_F(PhysicsTest, ComponentsAndSettingsComeFromData) {
    auto objects = Json::parse(R"([
        {"name": "Crate", "layer": 0, "components": [
            {"type": "BoxCollider", "size": [2, 1, 2], "center": [0, 0.5, 0]},
            {"type": "Rigidbody", "mass": 4, "constraints": "FreezeRotation", "isKinematic": true}
        ]}])");
    auto roots = Assets::BuildObjects(objects, "inline", Runtime::Get().activeSceneHandle());
    ASSERT_EQ(roots.size(), 1u);
    auto* rb = roots[0]->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass, 4.f);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_EQ(roots[0]->GetComponent<BoxCollider>()->size, Vector3(2, 1, 2));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::down, hit, 10));
    EXPECT_NEAR(hit.point.y, 1.f, 1e-3f);

    PhysicsSettings settings;
    LoadContext ctx;
    ReadRecordFields(PhysicsSettings::StaticType(), &settings,
                     Json::parse(R"({"gravity": [0, -20, 0], "fixedTimestep": 0.01,
                                    "ignoreLayerCollisions": [{"a": "Water", "b": "UI"}, {"a": "Nope", "b": "UI"}]})"),
                     ctx);
    Physics::ApplySettings(settings);
    EXPECT_EQ(Physics::gravity(), Vector3(0, -20, 0));
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    EXPECT_FALSE(Layers::Collides(4, 5));
    EXPECT_TRUE(Layers::Collides(0, 5));
}

// ---------------------------------------------------------------- what reaches Bullet when

// Whether a ray straight down from `from` meets `expected` first.
bool HitsAt(const Vector3& from, GameObject* expected) {
    RaycastHit hit;
    return Physics::Raycast(from, Vec3::down, hit, 20.f) && hit.gameObject() == expected;
}

TEST_F(PhysicsTest, MovesOfStaticsParentsAndBodiesReachQueriesAtOnce) {
    GameObject* city = GameObject::Create("City");
    GameObject* roof = Box("Roof", {0, 1, 0}, {2, 0.2f, 2}, 0, city);
    GameObject* crate = Box("Crate", {10, 1, 0}, {1, 1, 1}, 1);
    crate->GetComponent<Rigidbody>()->useGravity = false;
    Seconds(0.5f);
    ASSERT_TRUE(HitsAt({0, 5, 0}, roof));
    struct Case {
        const char* what;
        Transform* moved;
        Vector3 to;
        GameObject* target;
        Vector3 probe;
    } cases[] = {
        {"the static itself", roof->transform(), {3, 1, 0}, roof, {3, 5, 0}},
        {"the static's parent", city->transform(), {0, 0, 4}, roof, {3, 5, 4}},
        {"a body", crate->transform(), {-6, 1, 0}, crate, {-6, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.moved->SetPosition(c.to);
        EXPECT_TRUE(HitsAt(c.probe, c.target));
        Seconds(0.1f);
        EXPECT_TRUE(HitsAt(c.probe, c.target)) << "and the step keeps it there";
    }
    EXPECT_FALSE(HitsAt({0, 5, 0}, roof));
}

TEST_F(PhysicsTest, FieldsSetRightAfterAddingReachTheFirstStepAndQueries) {
    // A body whose gravity is switched off before its first step stays put.
    GameObject* balloon = Box("Balloon", {0, 5, 0}, {1, 1, 1}, 1);
    balloon->GetComponent<Rigidbody>()->useGravity = false;
    // A static resized after adding answers queries at its new size before any step.
    GameObject* slab = Box("Slab", {20, 0, 0}, {1, 1, 1}, 0);
    slab->GetComponent<BoxCollider>()->size = {8, 1, 8};
    EXPECT_TRUE(HitsAt({23, 5, 0}, slab));
    Seconds(1);
    EXPECT_NEAR(balloon->transform()->position().y, 5.f, 1e-3f);
    // Turned back on later, it falls.
    balloon->GetComponent<Rigidbody>()->useGravity = true;
    Seconds(0.5f);
    EXPECT_LT(balloon->transform()->position().y, 4.f);
}

TEST_F(PhysicsTest, SleepingBodiesStillMeetNewTriggersAndMovedStatics) {
    Ground(40);
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* rb = crate->GetComponent<Rigidbody>();
    Seconds(4);
    ASSERT_TRUE(rb->IsSleeping());
    // A trigger put down over the sleeping crate.
    GameObject* zone = Box("Zone", {0, 0.5f, 0}, {3, 3, 3}, 0);
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* heard = zone->AddComponent<Listener>();
    Seconds(0.2f);
    EXPECT_EQ(heard->Count("trigger enter"), 1);
    EXPECT_GT(heard->Count("trigger stay"), 0);
    // Moved away, it hears the exit although the crate still sleeps.
    zone->transform()->SetPosition({10, 0.5f, 0});
    Seconds(0.2f);
    EXPECT_EQ(heard->Count("trigger exit"), 1);
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(PhysicsTest, AListenerAddedToATouchingPairHearsEnterFirst) {
    Ground(40);
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    Seconds(1);  // touching, with nobody listening
    auto* late = crate->AddComponent<Listener>();
    Seconds(0.2f);
    ASSERT_FALSE(late->heard.empty());
    EXPECT_EQ(late->heard.front(), "enter");
    EXPECT_EQ(late->Count("enter"), 1);
    EXPECT_GT(late->Count("stay"), 0);
    // Gone again and back: the pair starts over with Enter.
    crate->RemoveComponent(late);
    Seconds(0.2f);
    auto* again = crate->AddComponent<Listener>();
    Seconds(0.2f);
    ASSERT_FALSE(again->heard.empty());
    EXPECT_EQ(again->heard.front(), "enter");
    EXPECT_EQ(again->Count("exit"), 0);
}

TEST_F(PhysicsTest, ControllersSeeEachOthersLatestMoves) {
    Ground(40);
    auto make = [](const char* name, const Vector3& at) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition(at);
        auto* cc = g->AddComponent<CharacterController>();
        cc->center = {0, 1, 0};
        return cc;
    };
    CharacterController* a = make("A", {0, 0, 0});
    CharacterController* b = make("B", {6, 0, 0});
    Seconds(0.1f);
    // B steps into A's way, then A walks right at once: A stops at B's new place.
    b->Move({-3, 0, 0});
    EXPECT_NEAR(b->transform()->position().x, 3.f, 1e-3f);
    a->Move({4, 0, 0});
    EXPECT_NEAR(a->transform()->position().x, 2.f, 0.05f) << "two radii short of B";
    // A moved by hand is seen by the next move of the other.
    a->transform()->SetPosition({0, 0, 0});
    b->Move({-4, 0, 0});
    EXPECT_NEAR(b->transform()->position().x, 1.f, 0.05f);
}

}  // namespace

// Box colliders are answered in closed form; the same box inside a compound body goes through
// Bullet's own tests. Both must give the same answers, on a turned and on a tilted box.
TEST_F(PhysicsTest, BoxesAnsweredInClosedFormAgreeWithBulletsOwnTests) {
    struct Answers {
        std::vector<float> values;  // hit flags, distances, normals, counts and poses, in order
    };
    auto ask = [](bool compound, const Quaternion& turn) {
        Runtime::Get().Reset();
        const Vector3 at{1, 1, 2};
        const Vector3 size{4, 2, 3};
        if (compound) {
            // A kinematic body whose one box sits away from its origin: a compound shape.
            GameObject* body = GameObject::Create("Body");
            body->transform()->SetPosition(at + Vector3(0, -5, 0));
            body->AddComponent<Rigidbody>()->isKinematic = true;
            GameObject* part = GameObject::Create("Part", body);
            part->transform()->SetPosition(at);
            part->transform()->SetRotation(turn);
            part->AddComponent<BoxCollider>()->size = size;
        } else {
            GameObject* box = GameObject::Create("Box");
            box->transform()->SetPosition(at);
            box->transform()->SetRotation(turn);
            box->AddComponent<BoxCollider>()->size = size;
        }
        Run(2);
        Answers a;
        auto put = [&](float v) { a.values.push_back(v); };
        auto ray = [&](const Vector3& from, const Vector3& dir, float len) {
            RaycastHit hit;
            bool h = Physics::Raycast(from, dir, hit, len);
            put(h);
            put(h ? hit.distance : 0.f);
            for (int i = 0; i < 3; ++i) put(h ? hit.normal[i] : 0.f);
        };
        ray(at + Vector3(0.3f, 10, 0.2f), Vec3::down, 20);           // onto the top
        ray(at + Vector3(-10, 0.2f, 0.5f), Vector3(1, -0.05f, 0.1f), 30);  // a side, slanting
        ray(at + Vector3(-10, 5, 0), Vec3::right, 30);                // passes above
        ray(at + Vector3(0, 10, 0), Vec3::down, 5);                   // ends short
        ray(at + Vector3(0.1f, 0.1f, 0.1f), Vec3::up, 5);             // starts inside
        put(static_cast<float>(Physics::RaycastAll(at + Vector3(0, 10, 0), Vec3::down, 30).size()));
        for (float gap : {0.1f, 0.01f, -0.01f, -0.3f}) {
            // Spheres and capsules just above the top, touching it, and sunk into it.
            Vector3 top = at + turn * Vector3(0.2f, 1, -0.3f);
            Vector3 up = turn * Vec3::up;
            put(Physics::CheckSphere(top + up * (0.5f + gap), 0.5f));
            put(Physics::CheckCapsule(top + up * (0.4f + gap), top + up * 1.4f, 0.4f));
            put(Physics::CheckCapsule(top + up * (0.4f + gap) + turn * Vec3::right * 3.f,
                                      top + up * (0.4f + gap) + turn * Vec3::right * 0.5f, 0.4f));  // lying
        }
        put(Physics::CheckSphere(at, 0.1f));  // inside
        RaycastHit cast;
        bool castHit = Physics::SphereCast(at + Vector3(0, 8, 0), 0.5f, Vec3::down, cast, 20);
        put(castHit);
        put(castHit ? cast.distance : 0.f);
        // A controller dropped onto the top, one walking across it and off its edge.
        GameObject* walker = GameObject::Create("Walker");
        auto* cc = walker->AddComponent<CharacterController>();
        cc->radius = 0.3f;
        cc->height = 1.8f;
        cc->center = {0, 0.9f, 0};
        walker->transform()->SetPosition(at + Vector3(0, 3, 0));
        for (int i = 0; i < 60; ++i) cc->SimpleMove(Vec3::zero);
        put(cc->isGrounded());
        for (int i = 0; i < 3; ++i) put(walker->transform()->position()[i]);
        for (int i = 0; i < 90; ++i) cc->SimpleMove({1.5f, 0, 0.5f});
        put(cc->isGrounded());
        for (int i = 0; i < 3; ++i) put(walker->transform()->position()[i]);
        return a;
    };
    const std::vector<std::pair<const char*, Quaternion>> turns = {
        {"turned", AngleAxis(30.f, Vec3::up)},
        {"tilted", AngleAxis(10.f, Vector3(1, 0, 0)) * AngleAxis(-25.f, Vec3::up)},
    };
    for (const auto& [name, turn] : turns) {
        SCOPED_TRACE(name);
        Answers exact = ask(false, turn);
        Answers bullet = ask(true, turn);
        ASSERT_EQ(exact.values.size(), bullet.values.size());
        for (size_t i = 0; i < exact.values.size(); ++i)
            EXPECT_NEAR(exact.values[i], bullet.values[i], 5e-3f) << "answer " << i;
    }
}

// A sync compares a static's fields as bytes; every field it reads still reaches Bullet when
// changed on a static long asleep under a sleeping crate, with no move, and the crate wakes.
TEST_F(PhysicsTest, FieldsOfASleepingStaticChangedInPlaceStillReachTheWorld) {
    struct Case {
        const char* name;
        std::function<void(BoxCollider*)> change;
        float crateY;     // where the crate settles; below -1: it fell past the slab
        Vector3 rayFrom;  // a ray straight up that meets the slab's underside after the change
    };
    const std::vector<Case> cases = {
        {"made a trigger", [](BoxCollider* b) { b->isTrigger = true; }, -2.f, {0, -5, 0}},
        {"made thinner", [](BoxCollider* b) { b->size = {3, 0.2f, 3}; }, 0.1f, {0, -5, 0}},
        {"centre moved away", [](BoxCollider* b) { b->center = {5, 0, 0}; }, -2.f, {5, -5, 0}},
        {"grown", [](BoxCollider* b) { b->size = {9, 1, 9}; }, 0.5f, {4, -5, 0}},
        {"no friction", [](BoxCollider* b) { b->friction = 0; }, 0.5f, {0, -5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Get().Reset();
        Box("Ground", {0, -10.5f, 0}, {100, 1, 100}, 0);
        GameObject* slab = Box("Slab", {0, -0.5f, 0}, {3, 1, 3}, 0);
        GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
        auto* rb = crate->GetComponent<Rigidbody>();
        Seconds(4);
        ASSERT_TRUE(rb->IsSleeping());
        c.change(slab->GetComponent<BoxCollider>());
        Run(2);  // fields changed in place are taken at the next step (two frames hold one)
        RaycastHit hit;
        bool found = Physics::Raycast(c.rayFrom, Vec3::up, hit, 20.f, Physics::kAllLayers,
                                      QueryTriggerInteraction::Collide);
        EXPECT_TRUE(found && hit.collider == slab->GetComponent<BoxCollider>())
            << (found ? std::string(hit.collider->gameObject()->name) : std::string("nothing")) << " at " << hit.point.x << "," << hit.point.y;
        Seconds(1.5f);
        float y = crate->transform()->position().y;
        if (c.crateY < -1.f) {
            EXPECT_LT(y, -1.f);
        } else {
            EXPECT_NEAR(y, c.crateY, 0.05f);
        }
        if (std::string(c.name) == "no friction") {
            // Pushed sideways, it now slides on and off the slab.
            rb->AddForce({30, 0, 0}, ForceMode::VelocityChange);
            Seconds(1);
            EXPECT_LT(crate->transform()->position().y, 0.f);
        }
    }
}

// Query filters read the object's layer as it is now, not as it was when first seen.
TEST_F(PhysicsTest, ALayerChangedAfterQueriesIsSeenByTheNextOne) {
    GameObject* box = Box("Box", {0, 0, 0}, {2, 2, 2}, 0);
    const uint32_t onlyFive = 1u << 5;
    Seconds(0.1f);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::down, 10.f, onlyFive));
    EXPECT_FALSE(Physics::CheckSphere({0, 1.2f, 0}, 0.5f, onlyFive));
    box->layer = 5;
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::down, 10.f, onlyFive));
    EXPECT_TRUE(Physics::CheckSphere({0, 1.2f, 0}, 0.5f, onlyFive));
    box->layer = 0;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::down, 10.f, onlyFive));
}

// A kinematic body moved step by step carries its speed into what it pushes, not only its pose.
TEST_F(PhysicsTest, AKinematicPusherHandsItsSpeedToWhatItPushes) {
    GameObject* ice = Ground(200.f);
    ice->GetComponent<BoxCollider>()->friction = 0;
    GameObject* crate = Box("Crate", {0, 0.5f, 2.f}, {1, 1, 1}, 1);
    crate->GetComponent<BoxCollider>()->friction = 0;
    GameObject* pusher = Box("Pusher", {0, 0.5f, 0}, {3, 1, 1}, 1);
    auto* rb = pusher->GetComponent<Rigidbody>();
    rb->isKinematic = true;
    const float speed = 2.f;
    for (int i = 0; i < 90; ++i) {
        rb->MovePosition({0, 0.5f, speed * Time::time()});
        Run(1);
    }
    EXPECT_GT(crate->transform()->position().z, pusher->transform()->position().z + 0.9f);
    EXPECT_GT(crate->GetComponent<Rigidbody>()->velocity().z, speed * 0.75f);
}

// Many colliders leaving at once (a level unloading) leave the others' changes still seen: a
// field set, a move, a collider added in the same frame as the removals.
TEST_F(PhysicsTest, CollidersRemovedInBulkLeaveTheRestInStep) {
    Ground();
    std::vector<GameObject*> posts;
    for (int i = 0; i < 60; ++i)
        posts.push_back(Box("Post" + std::to_string(i), {-30.f + static_cast<float>(i), 1, 5}, {0.5f, 2, 0.5f}, 0));
    Run(2);
    // Every other post goes, some of them added this very frame.
    GameObject* fresh = Box("Fresh", {0, 1, -5}, {0.5f, 2, 0.5f}, 0);
    GameObject* freshGone = Box("FreshGone", {2, 1, -5}, {0.5f, 2, 0.5f}, 0);
    Destroy(freshGone);
    for (int i = 0; i < 60; i += 2) Destroy(posts[i]);
    Run(1);
    // Changes to the posts that stay, after the gaps closed and before the next sync.
    posts[59]->GetComponent<BoxCollider>()->size = {0.5f, 6, 0.5f};
    posts[31]->transform()->SetPosition({1, 1, 9});
    GameObject* late = Box("Late", {-20, 1, 9}, {0.5f, 2, 0.5f}, 0);
    Run(1);
    RaycastHit hit;
    const Vector3 down{0, -1, 0};
    EXPECT_TRUE(Physics::Raycast({29, 10, 5}, down, hit, 20.f) && hit.collider->gameObject() == posts[59] &&
                std::abs(hit.point.y - 4.f) < 0.01f);
    EXPECT_TRUE(Physics::Raycast({1, 10, 9}, down, hit, 20.f) && hit.collider->gameObject() == posts[31]);
    EXPECT_TRUE(Physics::Raycast({-20, 10, 9}, down, hit, 20.f) && hit.collider->gameObject() == late);
    EXPECT_TRUE(Physics::Raycast({0, 10, -5}, down, hit, 20.f) && hit.collider->gameObject() == fresh);
    // The gone ones are gone: their rays reach the ground.
    for (float x : {-30.f, -2.f, 28.f, 2.f}) {
        const float z = x == 2.f ? -5.f : 5.f;
        ASSERT_TRUE(Physics::Raycast({x, 10, z}, down, hit, 20.f));
        EXPECT_EQ(hit.collider->gameObject()->name, "Ground") << x;
    }
    // A falling crate still lands on a post that stayed.
    GameObject* crate = Box("Crate", {-29, 6, 5}, {0.4f, 0.4f, 0.4f}, 1);
    Seconds(1.5f);
    EXPECT_NEAR(crate->transform()->position().y, 2.2f, 0.05f);
}
