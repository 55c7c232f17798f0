// Queries that take only some layers walk only those layers' objects: their answers must be
// the whole world's answers with the other layers left out, through moves, layer changes,
// new and destroyed objects, and bodies whose colliders sit on several layers.
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

class LayerQueryTest : public ::testing::Test {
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

    static bool On(const Collider* c, uint32_t mask) { return (mask >> c->gameObject()->layer) & 1u; }

    // Every probe, with each mask, against the all-layers answer filtered by that mask.
    static void ExpectMaskedAnswersMatchWhole(const std::string& when) {
        SCOPED_TRACE(when);
        const uint32_t masks[] = {1u << 0, 1u << 9, (1u << 0) | (1u << 12) | (1u << 13), ~(1u << 9), 1u << 4};
        const Vector3 origins[] = {{0, 6, 0}, {-7, 6, 3}, {4, 0.5f, -9}, {2.5f, 3, 2.5f}, {-3, 0.8f, -3}};
        const Vector3 dirs[] = {{0, -1, 0}, {0.3f, -1, -0.2f}, {0, 0, 1}, {-1, -0.4f, -1}, {1, 0, 0.7f}};
        for (int p = 0; p < 5; ++p) {
            const Vector3 o = origins[p], d = glm::normalize(dirs[p]);
            const std::vector<RaycastHit> whole = Physics::RaycastAll(o, d, 30.f, Physics::kAllLayers);
            std::vector<Collider*> around = Physics::OverlapSphere(o + d * 2.f, 2.5f, Physics::kAllLayers);
            std::vector<Collider*> box = Physics::OverlapBox(o + d * 3.f, {2, 1, 2}, Quaternion(1, 0, 0, 0), Physics::kAllLayers);
            for (uint32_t mask : masks) {
                SCOPED_TRACE("probe " + std::to_string(p) + " mask " + std::to_string(mask));
                // The same hits in the same order (equally near ones included).
                std::vector<const Collider*> want, got;
                for (const RaycastHit& h : whole)
                    if (On(h.collider, mask)) want.push_back(h.collider);
                for (const RaycastHit& h : Physics::RaycastAll(o, d, 30.f, mask)) got.push_back(h.collider);
                EXPECT_EQ(got, want);
                RaycastHit hit;
                const bool any = Physics::Raycast(o, d, hit, 30.f, mask);
                ASSERT_EQ(any, !want.empty());
                if (any) {
                    EXPECT_TRUE(On(hit.collider, mask));
                    for (const RaycastHit& h : whole)
                        if (On(h.collider, mask)) {
                            EXPECT_EQ(hit.distance, h.distance);
                            break;
                        }
                }
                auto expectSame = [&](const std::vector<Collider*>& all, const std::vector<Collider*>& masked) {
                    std::vector<Collider*> w;
                    for (Collider* c : all)
                        if (On(c, mask)) w.push_back(c);
                    EXPECT_EQ(masked, w);
                };
                expectSame(around, Physics::OverlapSphere(o + d * 2.f, 2.5f, mask));
                expectSame(box, Physics::OverlapBox(o + d * 3.f, {2, 1, 2}, Quaternion(1, 0, 0, 0), mask));
                EXPECT_EQ(Physics::CheckSphere(o + d * 2.f, 2.5f, mask),
                          std::any_of(around.begin(), around.end(), [&](Collider* c) { return On(c, mask); }));
                // A sweep: the nearest of the layers' own nearest hits.
                float best = -1;
                for (int l = 0; l < Layers::kCount; ++l) {
                    RaycastHit h;
                    if (((mask >> l) & 1u) && Physics::SphereCast(o, 0.3f, d, h, 30.f, 1u << l) &&
                        (best < 0 || h.distance < best))
                        best = h.distance;
                }
                RaycastHit swept;
                ASSERT_EQ(Physics::SphereCast(o, 0.3f, d, swept, 30.f, mask), best >= 0);
                if (best >= 0) {
                    EXPECT_FLOAT_EQ(swept.distance, best);
                }
            }
        }
    }
};

TEST_F(LayerQueryTest, MaskedQueriesAnswerAsTheWholeWorldFiltered) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {60, 1, 60};
    // Walls and crates on four layers, some falling bodies among them.
    std::vector<GameObject*> things;
    const int layers[] = {0, 9, 12, 13, 4};
    for (int i = 0; i < 30; ++i) {
        GameObject* g = GameObject::Create("Thing" + std::to_string(i));
        g->layer = layers[i % 5];
        g->transform()->SetPosition({-9.f + 3.f * static_cast<float>(i % 7), 0.5f + static_cast<float>(i % 3),
                                     -9.f + 3.f * static_cast<float>(i / 7)});
        if (i % 3 == 0) g->AddComponent<SphereCollider>()->radius = 0.6f;
        else if (i % 3 == 1) g->AddComponent<CapsuleCollider>();
        else g->AddComponent<BoxCollider>()->size = {1.5f, 1, 1.5f};
        if (i % 4 == 0) g->AddComponent<Rigidbody>();
        things.push_back(g);
    }
    // Two slabs with one top under the first probe: equally near hits.
    GameObject* slabs[2];
    for (int i = 0; i < 2; ++i) {
        GameObject* slab = slabs[i] = GameObject::Create("Slab" + std::to_string(i));
        slab->layer = 12;
        slab->transform()->SetPosition({0.5f * static_cast<float>(i), 0.1f, 0});
        slab->AddComponent<BoxCollider>()->size = {2, 0.2f, 2};
    }
    // A body of two colliders on two layers.
    GameObject* pair = GameObject::Create("Pair");
    pair->layer = 9;
    pair->transform()->SetPosition({0, 2, 0});
    pair->AddComponent<Rigidbody>()->isKinematic = true;
    pair->AddComponent<BoxCollider>()->size = {1, 1, 1};
    GameObject* half = GameObject::Create("PairHalf", pair);
    half->layer = 12;
    half->transform()->SetLocalPosition({0, 0, 1.5f});
    half->AddComponent<BoxCollider>()->size = {1, 1, 1};

    ExpectMaskedAnswersMatchWhole("before any step");
    Runtime::Get().RunFrames(20);
    ExpectMaskedAnswersMatchWhole("after steps");
    // Layers changed between queries, with no step between.
    things[1]->layer = 0;
    things[2]->layer = 9;
    half->layer = 0;
    slabs[0]->layer = 9;
    slabs[1]->layer = 0;
    ExpectMaskedAnswersMatchWhole("after layer changes");
    // Moved by hand, a new one, one gone.
    things[5]->transform()->SetPosition({0, 1, 0});
    pair->transform()->SetPosition({-7, 1, 3});
    GameObject* late = GameObject::Create("Late");
    late->layer = 9;
    late->transform()->SetPosition({2.5f, 1, 2.5f});
    late->AddComponent<BoxCollider>()->size = {2, 2, 2};
    ExpectMaskedAnswersMatchWhole("after moves and a new object");
    Destroy(things[7]);
    Destroy(things[10]);
    Runtime::Get().RunFrames(1);
    ExpectMaskedAnswersMatchWhole("after two were destroyed");
    Runtime::Get().RunFrames(30);
    ExpectMaskedAnswersMatchWhole("after more steps");
}

// A ray cast again and again from one resting place (a parked helicopter's ground probe): through
// boxes made, moved in, grown, moved out and destroyed there, and a layer change, before and after
// steps, it must keep giving the whole world's answer.
TEST_F(LayerQueryTest, ARayFromOnePlaceFollowsWhatChangesNearIt) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {60, 1, 60};
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetPosition({20, 0.5f, 20});
    box->AddComponent<BoxCollider>()->size = {1, 1, 1};
    GameObject* other = nullptr;
    const Vector3 from(0.2f, 3, 0.1f);
    const uint32_t mask = ~(1u << 9);
    struct Step {
        const char* what;
        void (*change)(GameObject* box, GameObject*& other);
    };
    const Step steps[] = {
        {"nothing changed", [](GameObject*, GameObject*&) {}},
        {"a box moved in under the ray", [](GameObject* b, GameObject*&) { b->transform()->SetPosition({0, 0.5f, 0}); }},
        {"the box grown taller", [](GameObject* b, GameObject*&) { b->GetComponent<BoxCollider>()->size = {1, 3, 1}; }},
        {"the box on a layer the ray leaves out", [](GameObject* b, GameObject*&) { b->layer = 9; }},
        {"the box back on a layer it takes", [](GameObject* b, GameObject*&) { b->layer = 0; }},
        {"the box moved out", [](GameObject* b, GameObject*&) { b->transform()->SetPosition({0, 0.5f, 5}); }},
        {"a body made above the ground",
         [](GameObject*, GameObject*& o) {
             o = GameObject::Create("Crate");
             o->transform()->SetPosition({0, 1.2f, 0});
             o->AddComponent<BoxCollider>()->size = {1, 1, 1};
             o->AddComponent<Rigidbody>();
         }},
        {"the body destroyed", [](GameObject*, GameObject*& o) { Destroy(o); }},
    };
    for (const Step& step : steps) {
        step.change(box, other);
        // Each change seen before a step, after a step, and after the body has fallen a while.
        for (int frames : {0, 1, 20}) {
            SCOPED_TRACE(std::string(step.what) + ", frames " + std::to_string(frames));
            Runtime::Get().RunFrames(frames);
            for (int again = 0; again < 3; ++again) {
                const std::vector<RaycastHit> whole = Physics::RaycastAll(from, {0, -1, 0}, 10.f, mask);
                RaycastHit hit;
                ASSERT_EQ(Physics::Raycast(from, {0, -1, 0}, hit, 10.f, mask), !whole.empty());
                ASSERT_FALSE(whole.empty());
                EXPECT_EQ(hit.collider, whole.front().collider);
                EXPECT_EQ(hit.distance, whole.front().distance);
            }
        }
    }
}

}  // namespace
