/*
 * Checks transform maths and hierarchy, method calls sent by name, and layer names with their
 * masks and collision pairs. Expected poses are worked out by hand and compared within a
 * tolerance. The message test hangs a recording component on a chain of three objects and reads
 * back who was called and with what. The layer tests work on one shared table, so each resets it
 * before its first lookup or change.
 */
#include "EngineTestSupport.hpp"

#include "engine/Layers.hpp"
#include "engine/Reflect.hpp"

using namespace engine;

static void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public EngineTest {};

// Angles come back in the range from 0 up to but not including 360, so -90 reads as 270 and 360 as
// 0. Pitch stays at 80 or less, since at 90 yaw and roll can no longer be told apart.
TEST_F(TransformTest, EulerAnglesRoundTripInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},        {{0, 90, 0}, {0, 90, 0}},     {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, 60}, {30, 45, 60}},  {{-10, 200, 5}, {350, 200, 5}}, {{0, 0, -30}, {0, 0, 330}},
        {{80, 10, 0}, {80, 10, 0}},    {{0, 360, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        // The comparison is a plain difference that does not wrap, so 359.99 returned for 0 would
        // fail.
        ExpectNear(EulerAngles(Euler(c.in)), c.out, 1e-2f);
    }
    // Yaw turns forward toward +X, as the game expects.
    ExpectNear(Euler(0, 90, 0) * Vec3::forward, Vec3::right);
}

TEST_F(TransformTest, WorldPoseThroughParentsAndReparenting) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(Euler(0, 90, 0));
    parent->transform()->SetLocalScale({2, 2, 2});
    child->transform()->SetLocalPosition({0, 0, 1});
    // Scale comes first, then rotation, then position: (0,0,1) doubles to (0,0,2), the quarter
    // turn makes it (2,0,0), and adding (10,0,0) gives (12,0,0).
    ExpectNear(child->transform()->position(), {12, 0, 0});
    ExpectNear(child->transform()->forward(), Vec3::right);
    ExpectNear(parent->transform()->InverseTransformPoint(child->transform()->position()), {0, 0, 1});

    // Keeping the world pose on a change of parent.
    GameObject* other = GameObject::Create("other");
    other->transform()->SetPosition({0, 5, 0});
    child->transform()->SetParent(other->transform(), true);
    ExpectNear(child->transform()->position(), {12, 0, 0});
    ExpectNear(child->transform()->localPosition(), {12, -5, 0});
    // With false the local numbers stay and the world pose moves instead: (12,-5,0) now lands at
    // (10,-10,-24).
    child->transform()->SetParent(parent->transform(), false);
    ExpectNear(child->transform()->localPosition(), {12, -5, 0});

    // A parent under its own child is refused.
    parent->transform()->SetParent(child->transform());
    EXPECT_EQ(parent->transform()->parent(), nullptr);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("go");
    go->transform()->SetParent(off->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    go->transform()->SetParent(nullptr);
    // Its own active flag was never touched, so leaving the inactive parent is enough to bring it
    // back.
    EXPECT_TRUE(go->activeInHierarchy());
}

TEST_F(TransformTest, LookAtAndDegenerateRotations) {
    GameObject* go = GameObject::Create("go");
    go->transform()->LookAt(Vector3(0, 0, -5));
    ExpectNear(go->transform()->forward(), Vec3::back);
    // Taken while facing backwards, so a fallback to the identity rotation in the calls below
    // would show.
    Quaternion before = go->transform()->rotation();
    go->transform()->SetRotation(Quaternion(0, 0, 0, 0));  // ignored
    EXPECT_EQ(go->transform()->rotation(), before);
    go->transform()->LookAt(go->transform()->position());  // nowhere to look
    EXPECT_EQ(go->transform()->rotation(), before);
}

class Listener : public Component {
    SKY_COMPONENT(Listener, Component)
public:
    std::vector<std::string> got;
    void Hit(int amount) { got.push_back("hit " + std::to_string(amount)); }
    void Named(const std::string& s) { got.push_back("named " + s); }
    void Plain() { got.push_back("plain"); }
};
SKY_DEFINE_COMPONENT(Listener) {
    // Messages find a method by the string registered here.
    r.Method("Hit", &Listener::Hit);
    r.Method("Named", &Listener::Named);
    r.Method("Plain", &Listener::Plain);
}

class MessageTest : public EngineTest {};

TEST_F(MessageTest, MessagesReachSelfChildrenOrParents) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root);
    GameObject* leaf = GameObject::Create("leaf", mid);
    auto* r = root->AddComponent<Listener>();
    auto* m = mid->AddComponent<Listener>();
    auto* l = leaf->AddComponent<Listener>();

    mid->SendMessage("Hit", 3);
    EXPECT_EQ(m->got, std::vector<std::string>{"hit 3"});
    // SendMessage stays on its own object: neither the parent nor the child hears it.
    EXPECT_TRUE(r->got.empty() && l->got.empty());

    root->BroadcastMessage("Plain");
    EXPECT_EQ(l->got, std::vector<std::string>{"plain"});
    leaf->SendMessageUpwards("Named", std::string("up"));
    EXPECT_EQ(r->got.back(), "named up");

    // A float argument reaches an int parameter; a string does not.
    mid->SendMessage("Hit", 2.0f);
    EXPECT_EQ(m->got.back(), "hit 2");
    mid->SendMessage("Hit", std::string("x"));
    // A string read as zero would have left "hit 0" as the last entry.
    EXPECT_EQ(m->got.back(), "hit 2");

    int before = Log::WarningCount();
    mid->SendMessage("Nobody", {}, SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(Log::WarningCount(), before);
    mid->SendMessage("Nobody");
    EXPECT_EQ(Log::WarningCount(), before + 1);
}

TEST_F(MessageTest, LayersByNameAndMasks) {
    Layers::Reset();
    Layers::SetName(8, "Player");
    GameObject* go = GameObject::Create("go");
    go->SetLayerByName("Player");
    EXPECT_EQ(go->layer, 8);
    go->SetLayerByName("Nope");
    EXPECT_EQ(go->layer, 8);
    // One bit per layer, 256 + 16 = 272; the unknown name adds no bit.
    EXPECT_EQ(Layers::GetMask({"Player", "Water", "Nope"}), (1u << 8) | (1u << 4));
    Layers::SetCollides(8, 4, false);
    // Set as (8, 4) and asked as (4, 8): a pair has no order.
    EXPECT_FALSE(Layers::Collides(4, 8));
    EXPECT_TRUE(Layers::Collides(8, 8));
    Layers::Reset();
}

TEST_F(MessageTest, TheGamesLayerNamesComeFromItsData) {
    // Fixture data names 3 and 9; a built-in layer, a number out of range and a non-number are refused.
    Layers::Reset();
    // Counted after the reset, so the three warnings expected below must come from the lookups.
    int before = Log::WarningCount();
    EXPECT_EQ(Layers::NameToLayer("Three"), 3);
    EXPECT_EQ(Layers::NameToLayer("Enemy"), 9);
    EXPECT_EQ(Layers::LayerToName(4), "Water");
    EXPECT_EQ(Layers::NameToLayer("NotFree"), -1);
    EXPECT_EQ(Layers::NameToLayer("TooHigh"), -1);
    EXPECT_EQ(Layers::NameToLayer("Bad"), -1);
    EXPECT_EQ(Log::WarningCount(), before + 3);
    // Names set in code stand over the data until the next reset, which reads the data again.
    Layers::SetName(9, "Mine");
    EXPECT_EQ(Layers::NameToLayer("Mine"), 9);
    // A layer holds one name, so the new one hides the name from the data.
    EXPECT_EQ(Layers::NameToLayer("Enemy"), -1);
    Layers::Reset();
    EXPECT_EQ(Layers::NameToLayer("Enemy"), 9);
    EXPECT_EQ(Layers::NameToLayer("Mine"), -1);
}
