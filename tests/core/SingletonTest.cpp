/*
 * Checks the life of a singleton component: lookup, duplicates, destruction and scene changes.
 * Instance() searches for an active component when none is registered, while HasInstance() only
 * reports the registration, so the order in which a test calls them matters. Labels show which
 * component won, and a companion component shows whether the rest of a duplicate's object was left
 * alone. Destruction completes in a later frame, so the tests run one before looking at the
 * result.
 */
#include "CoreTestSupport.hpp"

#include "core/base/Singleton.hpp"
#include "engine/SceneManager.hpp"

#include <string>

namespace {

class TestManager : public Singleton<TestManager> {
    SKY_COMPONENT(TestManager, Singleton<TestManager>)
public:
    std::string label;
};

class TestCompanion : public engine::Component {
    SKY_COMPONENT(TestCompanion, engine::Component)
};

}  // namespace

// The label must be reflected for a loaded scene to fill it in; the tests recognise the surviving
// manager by it.
SKY_DEFINE_COMPONENT(TestManager) {
    Singleton<TestManager>::ReflectSingleton(r);
    r.Field("label", &TestManager::label);
}
SKY_DEFINE_COMPONENT(TestCompanion) {}

namespace {

using engine::GameObject;
using engine::SceneManager::LoadScene;

// Counts the root objects of this name that were moved to the persistent scene. Objects already
// marked for destruction are skipped, since they may still be listed.
int Survivors(const std::string& name) {
    int n = 0;
    for (GameObject* go : engine::Runtime::Get().RootObjects())
        if (go->name == name && go->scene().name() == "DontDestroyOnLoad" && !go->IsDestroying()) ++n;
    return n;
}

}  // namespace

class SingletonTest : public CoreTest {};

TEST_F(SingletonTest, InstanceIsNoneWithoutAComponentAndFindsOneLazily) {
    EXPECT_EQ(TestManager::Instance(), nullptr);
    auto* go = GameObject::Create("m");
    go->SetActive(false);
    auto* m = go->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), nullptr);  // inactive objects are not found
    go->SetActive(true);
    EXPECT_EQ(TestManager::Instance(), m);
}

TEST_F(SingletonTest, DuplicateRemovesOnlyItsOwnComponent) {
    ASSERT_TRUE(LoadScene("SingletonScene"));
    TestManager* first = TestManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->label, "first");
    Frames(1);
    GameObject* plain = GameObject::Find("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetComponent<TestManager>(), nullptr);
    EXPECT_NE(plain->GetComponent<TestCompanion>(), nullptr);
    // The duplicates' own destruction cleared the registration; the next read finds the first again.
    EXPECT_FALSE(TestManager::HasInstance());
    EXPECT_EQ(TestManager::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<TestManager>().size(), 1u);
}

TEST_F(SingletonTest, DestroyingTheInstanceClearsTheRegistration) {
    auto* a = GameObject::Create("a")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), a);
    // Destroy only marks the object here; it is removed during the frame that follows.
    engine::Destroy(a->gameObject());
    EXPECT_EQ(TestManager::Instance(), nullptr);  // being destroyed already counts as gone
    Frames(1);
    EXPECT_FALSE(TestManager::HasInstance());
    auto* b = GameObject::Create("b")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), b);
}

TEST_F(SingletonTest, SurvivesSceneLoadsWithoutPilingUpEmptyDuplicates) {
    // Each round brings in the scene's objects again beside the manager kept from round 0. Loading
    // the empty scene then leaves only what was made to survive.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(LoadScene("SingletonScene"));
        Frames(1);
        ASSERT_TRUE(LoadScene("Empty"));
        Frames(1);
        TestManager* m = TestManager::Instance();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->label, "first");
        EXPECT_EQ(m->gameObject()->scene().name(), "DontDestroyOnLoad");
        EXPECT_EQ(Survivors("Manager"), 1);
        // A duplicate whose object holds nothing else is not made to survive ...
        EXPECT_EQ(GameObject::Find("LoneDuplicate"), nullptr);
        EXPECT_EQ(Survivors("Holder"), 0);
        // ... one whose object still carries other parts goes to the root and survives, as designed.
        EXPECT_EQ(Survivors("SharedDuplicate"), round + 1);
        // This object lost only its manager and stayed in its scene, so it goes when that scene is
        // replaced.
        EXPECT_EQ(GameObject::Find("Plain"), nullptr);
    }
}
