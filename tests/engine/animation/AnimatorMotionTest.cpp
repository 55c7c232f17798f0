/*
 * Checks how an Animator moves its object: root motion, the OnAnimatorMove and OnAnimatorIK hooks,
 * and bone lookup. The tests make a fighter, start a state, run a fixed number of frames and
 * compare the result with speed times time, at 60 frames to the second. HalfMover and HandPlacer
 * sit on the same object as the Animator, reach it through GetComponent, and keep what they saw
 * for the test to read. They also write to the shared journal, which gives the order of the hooks.
 */
#include "AnimationTestSupport.hpp"

#include "engine/Transform.hpp"

using namespace engine;
using namespace animtest;

namespace {

// Takes the root motion over and applies half of it.
class HalfMover : public Component {
    SKY_COMPONENT(HalfMover, Component)
public:
    std::vector<Vector3> deltas;
    void OnAnimatorMove() override {
        auto* a = GetComponent<Animator>();
        // One entry per call, so the size of the list tells how often the hook ran.
        deltas.push_back(a->deltaPosition());
        // The delta is already turned into world space, so it is added to the position without
        // applying the object's rotation again.
        transform()->SetPosition(transform()->position() + a->deltaPosition() * 0.5f);
        Journal().push_back("move");
    }
};
SKY_DEFINE_COMPONENT(HalfMover) {}

// Places goals in the IK pass and notes what it saw.
class HandPlacer : public Component {
    SKY_COMPONENT(HandPlacer, Component)
public:
    std::vector<int> layers;
    std::vector<std::string> statesSeen;
    void OnAnimatorIK(int layer) override {
        auto* a = GetComponent<Animator>();
        layers.push_back(layer);
        // Reads layer 0 whichever layer the pass is for, as the test follows the base layer's
        // state.
        statesSeen.push_back(std::string(a->GetCurrentAnimatorStateInfo(0).name));
        Journal().push_back("ik " + std::to_string(layer));
        a->SetIKPosition(AvatarIKGoal::LeftHand, Vector3(1, 2, 3));
        a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.7f);
        a->SetIKRotation(AvatarIKGoal::RightFoot, Euler(0, 90, 0));
        a->SetIKRotationWeight(AvatarIKGoal::RightFoot, 0.25f);
        a->SetIKHintPosition(AvatarIKHint::LeftElbow, Vector3(-1, 1, 0));
        // The weight goes to another hint than the position above, and 3 lies above the top of the
        // range so that the read back shows the clamp to 1.
        a->SetIKHintPositionWeight(AvatarIKHint::RightKnee, 3.f);
        a->SetLookAtPosition(Vector3(0, 2, 5));
        a->SetLookAtWeight(0.8f);
    }
};
SKY_DEFINE_COMPONENT(HandPlacer) {}

// Compares each axis by itself. The default tolerance leaves room for the rounding that builds up
// over 60 added frames.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 2e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

class AnimatorMotionTest : public AnimationTest {};

TEST_F(AnimatorMotionTest, RootMotionMovesAndTurnsTheObjectInItsOwnFrame) {
    struct Case {
        const char* name;
        float yaw;
        bool apply;
        Vector3 expected;
    };
    // Run covers 2 units per second along the object's own z, so 60 frames give (0, 0, 2), and a
    // yaw of 90 turns that into (2, 0, 0).
    const Case cases[] = {
        {"forward", 0, true, {0, 0, 2}},
        {"facing +x", 90, true, {2, 0, 0}},
        {"root motion off", 0, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* a = MakeFighter(c.name);
        a->transform()->SetRotation(Euler(0, c.yaw, 0));
        a->applyRootMotion = c.apply;
        // Keeps the fighter in Run: with the bool off, the controller's transition would take it
        // back to Idle during the 60 frames.
        a->SetBool("Run", true);
        a->Play("Run");
        Frames(60);
        ExpectNear(a->transform()->position(), c.expected);
        // The frame's motion is reported either way.
        ExpectNear(a->deltaPosition(), Euler(0, c.yaw, 0) * Vector3(0, 0, 2.f / 60.f), 1e-4f);
        ExpectNear(a->velocity(), Euler(0, c.yaw, 0) * Vector3(0, 0, 2.f), 1e-3f);
        Destroy(a->gameObject());
        Frames(1);
    }

    // The opposite case: this clip turns the object by 90 degrees in a second and must not shift
    // it.
    Animator* turner = MakeFighter("turner");
    turner->applyRootMotion = true;
    turner->Play("Turn");
    Frames(60);
    EXPECT_NEAR(turner->transform()->eulerAngles().y, 90.f, 0.1f);
    ExpectNear(turner->transform()->position(), Vector3(0));
}

TEST_F(AnimatorMotionTest, RootMotionScalesWithSpeedAndBlendsWithLayerWeight) {
    Animator* a = MakeFighter();
    a->applyRootMotion = true;
    a->SetBool("Run", true);
    a->Play("Run");
    a->speed = 0.5f;
    Frames(60);
    // 2 units per second at half speed for one second gives 1.
    ExpectNear(a->transform()->position(), Vector3(0, 0, 1));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.f, 0.02f);  // Run is 0.5 s

    // The upper layer's strafe overrides half of the base layer's run.
    a->speed = 1.f;
    // Back to the origin, so that the second distance is measured on its own.
    a->transform()->SetPosition(Vector3(0));
    a->Play("Strafe");
    a->SetLayerWeight(1, 0.5f);
    Frames(60);
    // At weight 0.5 the override leaves half of Run's (0, 0, 2), which is z = 1, and the strafe's
    // half adds x = 1. After one second the position equals the velocity.
    ExpectNear(a->velocity(), Vector3(1, 0, 1));
    ExpectNear(a->transform()->position(), Vector3(1, 0, 1));
}

TEST_F(AnimatorMotionTest, AnOnAnimatorMoveHookTakesTheDeltaInsteadOfTheAnimator) {
    Animator* a = MakeFighter();
    auto* mover = a->gameObject()->AddComponent<HalfMover>();
    a->applyRootMotion = true;
    a->SetBool("Run", true);
    a->Play("Run");
    Frames(60);
    // One call per frame, no more and no fewer. It is an assert because back() below needs a
    // filled list.
    ASSERT_EQ(mover->deltas.size(), 60u);
    ExpectNear(mover->deltas.back(), Vector3(0, 0, 2.f / 60.f), 1e-4f);
    // Half of 2 units. If the animator applied the motion as well as the hook, z would reach 3.
    ExpectNear(a->transform()->position(), Vector3(0, 0, 1));

    // With the hook switched off the animator moves the object itself again.
    mover->SetEnabled(false);
    Frames(30);
    // Half a second at the full 2 units per second adds 1 to the 1 already covered; a hook still
    // at work would stop at 1.5.
    ExpectNear(a->transform()->position(), Vector3(0, 0, 2));
}

TEST_F(AnimatorMotionTest, IKHookRunsPerIKLayerAfterTheStateUpdateAndGoalsStay) {
    Animator* a = MakeFighter();
    auto* hands = a->gameObject()->AddComponent<HandPlacer>();
    // Added after HandPlacer, so "move" coming before "ik" below cannot be a result of the order
    // in which the components were added.
    a->gameObject()->AddComponent<HalfMover>();
    Frames(1);
    a->SetBool("Run", true);
    Frames(1);
    // Base and UpperBody have the IK pass, Face does not.
    EXPECT_EQ(hands->layers, (std::vector<int>{0, 1, 0, 1}));
    // The pass sees this frame's state: Run was entered before it.
    EXPECT_EQ(hands->statesSeen.back(), "Run");
    // Root motion first, then the IK layers.
    std::vector<std::string> order;
    // State hooks and clip events share the journal, so only the two kinds under test are picked
    // out; rfind at position 0 is a prefix test.
    for (auto& s : Journal())
        if (s == "move" || s.rfind("ik ", 0) == 0) order.push_back(s);
    EXPECT_EQ(order, (std::vector<std::string>{"move", "ik 0", "ik 1", "move", "ik 0", "ik 1"}));

    ExpectNear(a->GetIKPosition(AvatarIKGoal::LeftHand), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.7f);
    // A goal nobody has set keeps weight 0.
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.f);
    EXPECT_NEAR(EulerAngles(a->GetIKRotation(AvatarIKGoal::RightFoot)).y, 90.f, 1e-3f);
    EXPECT_FLOAT_EQ(a->GetIKRotationWeight(AvatarIKGoal::RightFoot), 0.25f);
    ExpectNear(a->GetIKHintPosition(AvatarIKHint::LeftElbow), Vector3(-1, 1, 0));
    EXPECT_FLOAT_EQ(a->GetIKHintPositionWeight(AvatarIKHint::RightKnee), 1.f);  // clamped
    ExpectNear(a->lookAtPosition(), Vector3(0, 2, 5));
    EXPECT_FLOAT_EQ(a->lookAtWeight(), 0.8f);

    // A disabled animator runs no pass.
    a->SetEnabled(false);
    Frames(2);
    // Still the 4 entries from two frames with two IK layers each.
    EXPECT_EQ(hands->layers.size(), 4u);
}

TEST_F(AnimatorMotionTest, ATemplateAnimatorLoadsItsControllerAndFindsBones) {
    GameObject* go = Assets::Instantiate("Brawler");
    ASSERT_NE(go, nullptr);
    auto* a = go->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isInitialized());
    EXPECT_TRUE(a->applyRootMotion);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    // Mapped by the controller, by the conventional name, or missing (logged once).
    Transform* hand = a->GetBoneTransform(HumanBodyBones::RightHand);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->gameObject()->name, "Hand.R");
    Transform* head = a->GetBoneTransform(HumanBodyBones::Head);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->gameObject()->name, "Head");
    EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::LeftFoot), nullptr);
    EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::LeftFoot), nullptr);
    // Two failed lookups of the same bone leave one warning, and the count also shows that loading
    // the template logged none.
    EXPECT_EQ(Log::WarningCount(), 1);

    // Clip events reach the template's receiver; root motion from data moves it.
    a->SetBool("Run", true);
    // The test never sets applyRootMotion itself, so the distance covered depends on the flag read
    // from the template.
    Frames(31);
    EXPECT_GT(go->transform()->position().z, 0.9f);
    EXPECT_FALSE(Journal().empty());
}
