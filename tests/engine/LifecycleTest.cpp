/*
 * Takes objects and components through creation, activation, frames and destruction and checks
 * which callbacks fire and when. Recorder appends a line such as "awake a" to the shared Journal
 * and counts its updates in a field, so tests read order from the journal and frame counts from
 * the counter. The journal is emptied before each test, and some tests empty it again midway to
 * compare just the step that follows. Starts and updates come from Frames, while deactivation,
 * removal and a request to destroy show in look-ups at once and memory is released when a frame
 * ends.
 */
#include "EngineTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"

using namespace engine;

// Update writes no journal line, so exact journal comparisons do not depend on how many frames
// ran.
class Recorder : public Component {
    SKY_COMPONENT(Recorder, Component)
public:
    // On an active object Awake has already run when AddComponent returns, so a label assigned
    // afterwards comes too late for it and the journal holds "awake ?".
    std::string label = "?";
    void Awake() override { Journal().push_back("awake " + label); }
    void OnEnable() override { Journal().push_back("enable " + label); }
    void Start() override { Journal().push_back("start " + label); }
    void Update() override { updates++; }
    void OnDisable() override { Journal().push_back("disable " + label); }
    void OnDestroy() override { Journal().push_back("destroy " + label); }
    int updates = 0;
};
// Binds label to a field name for loaded data. The scene test looks for "awake a", so the value
// has to be in place before Awake runs.
SKY_DEFINE_COMPONENT(Recorder) { r.Field("label", &Recorder::label); }

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Journal().clear();
    }
    // An absent line gives the journal's size. If "awake c" were missing from nine lines,
    // lastAwake would be 9 and the order check would fail, since no start index exceeds 9.
    static size_t IndexOf(const std::string& s) {
        auto& j = Journal();
        return std::find(j.begin(), j.end(), s) - j.begin();
    }
};

TEST_F(LifecycleTest, EveryObjectOfASceneWakesBeforeAnyStarts) {
    ASSERT_TRUE(SceneManager::LoadScene("ThreeRecorders"));
    Frames(1);
    auto& j = Journal();
    // Three recorders with awake, enable and start each make 3 * 3 = 9 lines; a repeated callback
    // would make more.
    ASSERT_EQ(j.size(), 9u);
    size_t lastAwake = std::max({IndexOf("awake a"), IndexOf("awake b"), IndexOf("awake c")});
    size_t firstStart = std::min({IndexOf("start a"), IndexOf("start b"), IndexOf("start c")});
    EXPECT_LT(lastAwake, firstStart);
    // OnEnable follows each Awake directly.
    EXPECT_EQ(IndexOf("enable a"), IndexOf("awake a") + 1);
}

TEST_F(LifecycleTest, ActivationFollowsTheHierarchy) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    // Switched off before the component is added, because AddComponent on an active object would
    // wake it on the spot.
    child->SetActive(false);
    auto* pr = parent->AddComponent<Recorder>();
    pr->label = "p";
    auto* cr = child->AddComponent<Recorder>();
    cr->label = "c";
    // An inactive object's components do not wake yet.
    EXPECT_TRUE(cr->awakeCalled() == false);
    Frames(1);
    EXPECT_EQ(cr->updates, 0);

    child->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    Frames(1);
    EXPECT_EQ(cr->updates, 1);

    Journal().clear();
    // Only the parent's own flag changes; the child keeps activeSelf and drops out through the
    // hierarchy. No frame runs before the journal is compared, so OnDisable has to fire inside
    // SetActive, parent first.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"disable p", "disable c"}));
    Frames(2);
    EXPECT_EQ(cr->updates, 1);

    Journal().clear();
    parent->SetActive(true);
    Frames(1);
    // Enabled again, never woken or started twice.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"enable p", "enable c"}));
    // One update before the deactivation, none in the two inactive frames, one now: 1 + 0 + 1 = 2.
    EXPECT_EQ(cr->updates, 2);
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    GameObject* go = GameObject::Create("go");
    auto* r = go->AddComponent<Recorder>();
    r->label = "r";
    // Disabled after Awake but before any frame, so Start is still owed. It stays owed for two
    // frames and comes, with the first Update, in the first frame after enabling.
    r->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(r->updates, 0);
    EXPECT_FALSE(r->startCalled());
    EXPECT_TRUE(r->awakeCalled());
    r->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(r->startCalled());
    EXPECT_EQ(r->updates, 1);
    EXPECT_FALSE(r->isActiveAndEnabled() == false);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndWeakHandlesSeeIt) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    auto* rec = child->AddComponent<Recorder>();
    rec->label = "c";
    // A handle answers two questions: as a bool, whether the object still exists; through IsAlive,
    // whether it exists and is not yet marked for destruction. The two differ between Destroy and
    // the end of the frame.
    Ref<GameObject> weakParent = parent;
    Ref<Recorder> weakRec = rec;
    Frames(1);

    Destroy(parent);
    Destroy(parent);  // harmless
    EXPECT_TRUE(weakParent);  // still there until the frame ends
    EXPECT_FALSE(weakParent.IsAlive());
    Frames(1);
    EXPECT_FALSE(weakParent);
    EXPECT_FALSE(weakRec);
    // The child goes with its parent, and asking twice must not run OnDestroy twice.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "destroy c"), 1);
    EXPECT_EQ(Runtime::Get().ObjectCount(), 0u);
}

// A component added to an object that is already being destroyed goes with it: no per-type
// registry is left holding it once the object is freed.
TEST_F(LifecycleTest, AComponentAddedToADyingObjectGoesWithIt) {
    GameObject* go = GameObject::Create("dying");
    Frames(1);
    Destroy(go);
    Ref<Recorder> late = go->AddComponent<Recorder>();
    EXPECT_FALSE(late.IsAlive());
    // Passing true takes in inactive objects, so the empty result comes from the component dying
    // and not from the activity filter.
    EXPECT_TRUE(FindObjectsOfType<Recorder>(true).empty());
    Frames(1);
    EXPECT_FALSE(late);
    EXPECT_TRUE(Recorder::StaticType().instances.empty());
    EXPECT_EQ(Runtime::Get().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyAfterADelayCountsGameTime) {
    GameObject* go = GameObject::Create("go");
    Ref<GameObject> weak = go;
    // Twenty frames of 1/60 s make 0.333 s, short of 0.5, and forty make 0.667 s, past it. Both
    // checks keep well away from frame 30, where rounding could tip the result.
    Destroy(go, 0.5f);
    Frames(20);  // 1/3 s
    EXPECT_TRUE(weak);
    Frames(20);
    EXPECT_FALSE(weak);
}

TEST_F(LifecycleTest, ComponentsComeAndGoAtRunTime) {
    GameObject* go = GameObject::Create("go");
    auto* r = go->AddComponent<Recorder>();
    EXPECT_EQ(go->GetComponent<Recorder>(), r);
    EXPECT_TRUE(r->awakeCalled());
    Ref<Recorder> weak = r;
    go->RemoveComponent(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);  // gone for look-ups at once
    Frames(1);
    EXPECT_FALSE(weak);
    EXPECT_NE(go->transform(), nullptr);
}

TEST_F(LifecycleTest, FindObjectOfTypeSeesOnlyActiveLiveObjects) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* ra = a->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    EXPECT_EQ(FindObjectOfType<Recorder>(), ra);
    a->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Recorder>(), rb);
    // Once inactive objects count, the component made first answers again.
    EXPECT_EQ(FindObjectOfType<Recorder>(true), ra);
    Destroy(b);
    Frames(1);
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 1u);
    // Look-ups by base type find derived components.
    EXPECT_EQ(FindObjectOfType<Component>(true) != nullptr, true);
}

TEST_F(LifecycleTest, LookUpsInChildrenAndParents) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root);
    GameObject* leaf = GameObject::Create("leaf", mid);
    GameObject* other = GameObject::Create("other", root);
    auto* midRec = mid->AddComponent<Recorder>();
    auto* otherRec = other->AddComponent<Recorder>();
    leaf->tag = "Player";
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), midRec);  // depth first
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), otherRec);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), midRec);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    // The leaf carries no Recorder, so the search climbs to mid, which counts although inactive
    // because of the true argument.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(true), midRec);
    EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);  // inactive
    mid->SetActive(true);
    EXPECT_EQ(GameObject::FindWithTag("Player"), leaf);
    EXPECT_EQ(GameObject::Find("other"), other);
}

TEST_F(LifecycleTest, SurvivorsOutliveASingleSceneLoad) {
    ASSERT_TRUE(SceneManager::LoadScene("ThreeRecorders"));
    GameObject* keeper = GameObject::Find("a");
    ASSERT_NE(keeper, nullptr);
    DontDestroyOnLoad(keeper);
    // Held as a Ref because the second load frees this object and a raw pointer could not tell.
    Ref<GameObject> b = GameObject::Find("b");
    ASSERT_TRUE(SceneManager::LoadScene("ThreeRecorders"));
    Frames(1);
    EXPECT_FALSE(b);
    EXPECT_EQ(keeper->scene().name(), "DontDestroyOnLoad");
    // The survivor plus the three recorders of the second load.
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 4u);
}
