// Find / FindWithTag through the name and tag index, and the cached world pose of transforms,
// each checked against a plain walk of the scene after random edits.
#include "EngineTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"

#include <algorithm>
#include <functional>
#include <random>

using namespace engine;

namespace {

// What a look-up must answer, found the slow way: every active, live object under the roots,
// and among several the one made first.
std::vector<GameObject*> Walk(const std::function<bool(GameObject*)>& match) {
    std::vector<GameObject*> out;
    // Held in a std::function so that the lambda can call itself.
    std::function<void(GameObject*)> visit = [&](GameObject* g) {
        // Returning here also skips the subtree: below an inactive object nothing is active in the
        // hierarchy, and what hangs under a dying one goes with it.
        if (!g->activeInHierarchy() || g->IsDestroying()) return;
        if (match(g)) out.push_back(g);
        for (int i = 0; i < g->transform()->childCount(); ++i) visit(g->transform()->GetChild(i)->gameObject());
    };
    for (GameObject* root : Runtime::Get().RootObjects()) visit(root);
    // The walk yields tree order, which stops matching creation order once objects are
    // re-parented. Sorting by instance id, taken to rise with each object made, puts the earliest
    // first.
    std::sort(out.begin(), out.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}

GameObject* FirstOf(const std::vector<GameObject*>& list) { return list.empty() ? nullptr : list.front(); }

class ObjectIndexTest : public EngineTest {};

TEST_F(ObjectIndexTest, LookUpsFollowRenamesRetagsActivityAndDestruction) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("Car", root);
    GameObject* b = GameObject::Create("Car");
    a->tag = "Vehicle";
    b->tag = "Vehicle";

    // The steps build on one another: each acts on the state left by the row above, so rows cannot
    // be reordered or dropped alone. The expected values describe the state after act.
    struct Step {
        const char* what;
        std::function<void()> act;
        GameObject* car;                      // Find("Car")
        GameObject* vehicle;                  // FindWithTag("Vehicle")
        size_t vehicles;                      // FindGameObjectsWithTag("Vehicle").size()
    };
    const Step steps[] = {
        {"both found, the first made first", [] {}, a, a, 2},
        {"rename", [&] { a->name = "Wreck"; }, b, a, 2},
        {"rename back by another kind of text", [&] { a->name = std::string_view("Car"); }, a, a, 2},
        {"retag", [&] { a->tag = "Untagged"; }, a, b, 1},
        {"appending renames too", [&] { b->name += "Park"; }, a, b, 1},
        {"retag back", [&] { a->tag = "Vehicle"; b->name = "Car"; }, a, a, 2},
        {"parent deactivated", [&] { root->SetActive(false); }, b, b, 1},
        {"parent active again", [&] { root->SetActive(true); }, a, a, 2},
        {"self deactivated", [&] { a->SetActive(false); }, b, b, 1},
        {"moved under an inactive parent",
         [&] {
             // Switching a on undoes the row above; then b moves under it, and switching a off
             // hides both. The name, tag and own active flag of b stay as they were, so the index
             // has to follow the hierarchy as well as the object's own fields.
             a->SetActive(true);
             b->transform()->SetParent(a->transform());
             a->SetActive(false);
         },
         nullptr, nullptr, 0},
        {"moved back out", [&] { b->transform()->SetParent(nullptr); }, b, b, 1},
        {"destroyed: gone at once, before the end of the frame", [&] { Destroy(b); }, nullptr, nullptr, 0},
        {"freed", [&] { Frames(1); }, nullptr, nullptr, 0},
        {"the other one back", [&] { a->SetActive(true); }, a, a, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Asked straight after the edit with no frame between, so the index must be right at the
        // call and not just once a frame has ended.
        EXPECT_EQ(GameObject::Find("Car"), s.car);
        EXPECT_EQ(GameObject::FindWithTag("Vehicle"), s.vehicle);
        EXPECT_EQ(GameObject::FindGameObjectsWithTag("Vehicle").size(), s.vehicles);
    }
    // Both names were in use for a while above; an entry left under a dropped name would turn up
    // here.
    EXPECT_EQ(GameObject::Find("Wreck"), nullptr);
    EXPECT_EQ(GameObject::Find("CarPark"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("NoSuchTag"), nullptr);

    // A copy of a name is plain text: changing it renames nothing.
    auto copy = a->name;
    copy = "Other";
    EXPECT_EQ(a->name, "Car");
    EXPECT_EQ(GameObject::Find("Car"), a);
    EXPECT_EQ(GameObject::Find("Other"), nullptr);
}

TEST_F(ObjectIndexTest, ObjectsFromDataAndSurvivorsAreFoundAndUnloadedOnesAreNot) {
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->tag = "Player";
    DontDestroyOnLoad(keeper);
    GameObject* local = GameObject::Create("Local");
    local->tag = "Player";
    // Both objects carry the tag, and the one made first answers.
    EXPECT_EQ(GameObject::FindWithTag("Player"), keeper);
    // Unloading goes by scene handle. DontDestroyOnLoad has put keeper in another scene, so just
    // local goes.
    Runtime::Get().UnloadSceneObjects(local->scene().handle);
    EXPECT_EQ(GameObject::Find("Local"), nullptr);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), std::vector<GameObject*>{keeper});
    // A reset takes the survivors too. From here on keeper points at nothing, so the checks look
    // it up by name and do not touch the pointer.
    Runtime::Get().Reset();
    EXPECT_EQ(GameObject::Find("Keeper"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

// A reset drops the lists whole; the objects made after it, untagged ones above all (every new
// object joins that list first), must be listed afresh and leave cleanly.
TEST_F(ObjectIndexTest, ObjectsMadeAfterAResetAreListedAndLeaveCleanly) {
    // Round 0 fills the lists and resets them; rounds 1 and 2 then work on lists rebuilt after a
    // reset, where an entry or position kept from before would show.
    for (int round = 0; round < 3; ++round) {
        GameObject* plain = GameObject::Create("Plain");
        GameObject* tagged = GameObject::Create("Tagged");
        tagged->tag = "Player";
        EXPECT_EQ(GameObject::Find("Plain"), plain) << "round " << round;
        // Setting a tag must also take the object off the list it joined on creation, which leaves
        // plain here and tagged under "Player".
        EXPECT_EQ(GameObject::FindWithTag("Untagged"), plain) << "round " << round;
        EXPECT_EQ(GameObject::FindWithTag("Player"), tagged) << "round " << round;
        Runtime::Get().Reset();
        EXPECT_EQ(GameObject::Find("Plain"), nullptr) << "round " << round;
        EXPECT_EQ(GameObject::FindWithTag("Untagged"), nullptr) << "round " << round;
    }
}

TEST_F(ObjectIndexTest, RandomEditsAgreeWithAWalkOfTheScene) {
    // The fixed seed makes every run take the same steps, so the step number in a failure message
    // can be replayed.
    std::mt19937 rng(12);
    // Gives 0 to n - 1. n must not be 0, since a remainder by zero is undefined; hence the check
    // for an empty list below.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* names[] = {"A", "B", "C", "D"};
    const char* tags[] = {"Untagged", "Enemy", "Player"};
    // Kept as handles, so objects destroyed by earlier steps, directly or with a parent, are
    // recognised and left out of live.
    std::vector<Ref<GameObject>> objects;
    for (int step = 0; step < 3000; ++step) {
        std::vector<GameObject*> live;
        for (auto& r : objects)
            if (r.IsAlive()) live.push_back(r.get());
        GameObject* g = live.empty() ? nullptr : live[pick(static_cast<int>(live.size()))];
        // Below five live objects the choice is forced to 0, creation. This keeps the scene
        // populated and guarantees that the other cases have a g to work on; from five up, each
        // case has about one chance in seven.
        switch (live.size() < 5 ? 0 : pick(7)) {
            case 0: {
                // Reads as (g && pick(2)) ? g : nullptr, so about half the new objects become
                // children of g and the rest are roots.
                GameObject* parent = g && pick(2) ? g : nullptr;
                objects.emplace_back(GameObject::Create(names[pick(4)], parent));
                break;
            }
            case 1: g->name = names[pick(4)]; break;
            case 2: g->tag = tags[pick(3)]; break;
            case 3: g->SetActive(!g->activeSelf()); break;
            case 4: {
                GameObject* to = live[pick(static_cast<int>(live.size()))];
                // Moves g to the root one time in three, and also whenever the target lies below
                // g, because parenting an object under its own descendant would close a loop.
                g->transform()->SetParent(pick(3) == 0 || to->transform()->IsChildOf(g->transform()) ? nullptr
                                                                                                   : to->transform());
                break;
            }
            // No frame follows, so the object stays in the scene marked as dying until some later
            // step draws case 6, and the look-ups are compared in that state as well.
            case 5: Destroy(g); break;
            case 6: Frames(1); break;
        }
        // Every name and tag is compared after every step, so a mismatch points at the edit that
        // caused it.
        for (const char* n : names) {
            const std::string name = n;
            ASSERT_EQ(GameObject::Find(name), FirstOf(Walk([&](GameObject* o) { return o->name == name; })))
                << "step " << step << " name " << name;
        }
        for (const char* t : tags) {
            const std::string tag = t;
            auto want = Walk([&](GameObject* o) { return o->tag == tag; });
            // Compares the whole list in order, so a missing, doubled or misplaced entry shows
            // even when the first hit is right.
            ASSERT_EQ(GameObject::FindGameObjectsWithTag(tag), want) << "step " << step << " tag " << tag;
            ASSERT_EQ(GameObject::FindWithTag(tag), FirstOf(want)) << "step " << step << " tag " << tag;
        }
    }
}

// ------------------------------------------------------------------ transforms

// Within eps times `size` (at least 1): floats lose digits in proportion to the largest
// coordinates the computation went through.
void ExpectNear(const Vector3& got, const Vector3& want, float eps, float size = 1.f) {
    // With eps 2e-5 and coordinates around 50 the tolerance is 0.001; for sizes below 1 it stays
    // at eps.
    const float tolerance = eps * std::max(1.f, size);
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The world matrix from the local poses up the chain, computed afresh every time.
Matrix4 FreshWorld(const Transform* t) {
    // Climbs from t to the root and multiplies each parent on the left, so a point passes through
    // the leaf's scale, rotation and translation first and the root's last.
    Matrix4 m(1.f);
    for (; t; t = t->parent())
        m = glm::translate(Matrix4(1.f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
            glm::scale(Matrix4(1.f), t->localScale()) * m;
    return m;
}

void ExpectFresh(const Transform* t) {
    const Matrix4 want = FreshWorld(t);
    // Re-parenting under scaled parents lets coordinates grow; a stale pose is off by a
    // whole move, far more than this.
    float size = 1.f;
    // Takes the largest world position and local offset of t and all its ancestors. Ancestors
    // count because a leaf near the origin may have got there through large coordinates that
    // nearly cancel. Column 3 of a glm matrix is its translation.
    for (const Transform* p = t; p; p = p->parent())
        size = std::max({size, glm::length(Vector3(FreshWorld(p)[3])), glm::length(p->localPosition())});
    ExpectNear(t->position(), Vector3(want[3]), 2e-5f, size);
    ExpectNear(t->TransformPoint({1, 2, 3}), Vector3(want * Vector4(1, 2, 3, 1)), 2e-5f, size);
    // A vector has w = 0, so the translation drops out. want[1] is what the matrix makes of (0, 1,
    // 0), so its length is the size of the expected result.
    ExpectNear(t->TransformVector({0, 1, 0}), Vector3(want * Vector4(0, 1, 0, 0)), 1e-4f, glm::length(Vector3(want[1])));
    Vector3 scale(1.f);
    Quaternion rotation(1, 0, 0, 0);
    // Gathers scale and rotation link by link instead of taking them out of the matrix, where an
    // uneven scale under a turned parent leaves shear that a product of components does not
    // contain.
    for (const Transform* p = t; p; p = p->parent()) {
        scale *= p->localScale();
        rotation = p->localRotation() * rotation;
    }
    ExpectNear(t->lossyScale(), scale, 1e-4f, glm::length(scale));
    // q and -q are the same rotation, hence the absolute value. The dot product of unit
    // quaternions is the cosine of half the angle between them, so 1 - 1e-4 allows about 0.028
    // rad, or 1.6 degrees. The product is normalised first because rounding changes its length.
    EXPECT_GT(std::abs(glm::dot(t->rotation(), glm::normalize(rotation))), 1.f - 1e-4f);
}

class TransformCacheTest : public EngineTest {
protected:
    // root -> n1 -> ... -> n(depth-1), each a step along and a turn from the one above.
    std::vector<Transform*> Chain(int depth) {
        std::vector<Transform*> chain;
        GameObject* parent = nullptr;
        for (int i = 0; i < depth; ++i) {
            parent = GameObject::Create("n" + std::to_string(i), parent);
            // Each link sits off its parent's origin, so turning a parent also moves what is below
            // it and a stale position cannot pass for a fresh one.
            parent->transform()->SetLocalPosition({1, 0.5f, 0});
            parent->transform()->SetLocalRotation(Euler(0, 20, 5));
            chain.push_back(parent->transform());
        }
        return chain;
    }
};

TEST_F(TransformCacheTest, AMoveAnywhereUpTheChainReachesEveryTransformBelow) {
    auto chain = Chain(8);
    Transform* leaf = chain.back();
    // Hangs beside chain[4] under chain[3], so changes to links 4 to 7 must not reach it while
    // changes to the root must.
    GameObject* sibling = GameObject::Create("sibling", chain[3]->gameObject());
    ExpectFresh(leaf);  // the cache is filled here
    const uint64_t siblingVersion = sibling->transform()->WorldPoseVersion();

    struct Move {
        const char* what;
        std::function<void()> act;
    };
    const Move moves[] = {
        {"root moves", [&] { chain[0]->SetPosition({5, 0, -3}); }},
        {"middle turns", [&] { chain[4]->SetLocalRotation(Euler(30, 0, 0)); }},
        {"middle scales", [&] { chain[5]->SetLocalScale({2, 1, 0.5f}); }},
        {"leaf's parent set in world space", [&] { chain[6]->SetPositionAndRotation({0, 9, 0}, Euler(0, 90, 0)); }},
        {"root turns twice in a row", [&] {
             // No pose is read between the two turns, so the second meets poses not recomputed
             // since the first. Both must count.
             chain[0]->Rotate({0, 45, 0});
             chain[0]->Rotate({0, 45, 0});
         }},
        {"a middle link re-parented keeping its world pose",
         [&] { chain[5]->SetParent(sibling->transform(), true); }},
        {"and back, keeping its local pose", [&] { chain[5]->SetParent(chain[4], false); }},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        // Each row changes a link above the leaf, chain[7], so its version has to grow every time,
        // even when re-parenting keeps the world pose. How much it grows is left open.
        const uint64_t before = leaf->WorldPoseVersion();
        m.act();
        EXPECT_GT(leaf->WorldPoseVersion(), before);
        for (Transform* t : chain) ExpectFresh(t);
        ExpectFresh(sibling->transform());
    }
    // Moves below or beside it left the sibling's pose alone until the root moved.
    EXPECT_GT(sibling->transform()->WorldPoseVersion(), siblingVersion);
    // Read again after the moves. The leaf and chain[6] are not ancestors of the sibling, so
    // editing them must leave this number exactly as it is.
    const uint64_t settled = sibling->transform()->WorldPoseVersion();
    leaf->SetLocalPosition({0, 0, 1});
    chain[6]->SetLocalPosition({0, 1, 0});
    EXPECT_EQ(sibling->transform()->WorldPoseVersion(), settled);
}

TEST_F(TransformCacheTest, RandomEditsAgreeWithAFreshComputation) {
    std::mt19937 rng(8);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](size_t n) { return rng() % n; };
    std::vector<Transform*> all = Chain(6);
    // Each extra hangs under a random transform made so far, extras included, which turns the
    // single chain into a tree of 6 + 10 = 16.
    for (int i = 0; i < 10; ++i)
        all.push_back(GameObject::Create("extra", all[pick(all.size())]->gameObject())->transform());
    for (int step = 0; step < 2000; ++step) {
        Transform* t = all[pick(all.size())];
        switch (pick(6)) {
            case 0: t->SetLocalPosition({uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)}); break;
            case 1: t->SetLocalRotation(Euler(uniform(-180, 180), uniform(-180, 180), uniform(-180, 180))); break;
            case 2: {
                // Uniform: re-parenting keeps such a scale exactly, so sizes stay bounded.
                const float k = uniform(0.5f, 2);
                t->SetLocalScale({k, k, k});
                break;
            }
            case 3: t->SetPosition({uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)}); break;
            case 4: {
                Transform* to = all[pick(all.size())];
                // Skipped when the target lies below t, which would close a loop. The flag picks
                // at random between keeping the world pose and keeping the local one.
                if (!to->IsChildOf(t)) t->SetParent(to, pick(2) == 0);
                break;
            }
            case 5: {
                // Reads in between fill the cache, so later edits must clear it.
                ExpectFresh(all[pick(all.size())]);
                break;
            }
        }
        // Checking all 16 transforms walks every chain to the root several times, so it is done on
        // every 50th step, 40 times in all.
        if (step % 50 == 0)
            for (Transform* each : all) ExpectFresh(each);
        // EXPECT failures inside the helpers do not stop the loop, so it is left here. With full
        // checks 50 steps apart, the edit at fault may lie some steps before the one printed.
        if (HasFailure()) FAIL() << "step " << step;
    }
}

TEST_F(TransformCacheTest, RotationsAreKeptUnitLength) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    child->transform()->SetLocalPosition({0, 0, 2});
    // Unit quaternions scaled up and down: only their direction may count.
    struct Case {
        const char* what;
        float scale;
    };
    const Case cases[] = {{"three times too long", 3.f}, {"a fifth of the length", 0.2f}, {"almost unit", 1.001f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A quarter turn about up takes forward (0, 0, 1) to right (1, 0, 0), so the child's local
        // (0, 0, 2) must land on (2, 0, 0). Used at length 3 in the plain product q v q*, the same
        // quaternion would scale by 9 and put the child 18 away.
        const Quaternion unit = AngleAxis(90.f, Vec3::up);
        parent->transform()->SetLocalRotation(Quaternion(unit.w * c.scale, unit.x * c.scale, unit.y * c.scale,
                                                         unit.z * c.scale));
        EXPECT_NEAR(glm::length(parent->transform()->localRotation()), 1.f, 1e-6f);
        EXPECT_NEAR(glm::length(child->transform()->rotation()), 1.f, 1e-6f);
        // A turn never stretches: the child stays 2 away, a quarter turn round.
        ExpectNear(child->transform()->position(), {2, 0, 0}, 1e-5f);
        ExpectNear(parent->transform()->forward(), Vec3::right, 1e-5f);
        // An identity of the wrong length, set in world space: the child must face world forward
        // again although its parent stays turned.
        child->transform()->SetRotation(Quaternion(c.scale, 0, 0, 0));
        EXPECT_NEAR(glm::length(child->transform()->localRotation()), 1.f, 1e-6f);
        ExpectNear(child->transform()->forward(), Vec3::forward, 1e-5f);
    }
    // Many small turns do not let the length drift.
    for (int i = 0; i < 20000; ++i) child->transform()->Rotate({0.7f, 1.3f, 0.4f});
    // Each Rotate multiplies quaternions and rounds; over 20000 turns those errors would add up if
    // the length were not corrected along the way.
    EXPECT_NEAR(glm::length(child->transform()->localRotation()), 1.f, 1e-5f);
    // No scale is set on parent or child, so a unit vector has to keep its length through both
    // rotations.
    EXPECT_NEAR(glm::length(child->transform()->TransformVector({0, 0, 1})), 1.f, 1e-4f);
}

}  // namespace
