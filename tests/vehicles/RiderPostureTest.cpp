// The rider's posture on the shipped two-wheelers: the weight rules of a cycle and a skateboard
// by signed speed, the kind sent to the animations, and hands and feet pinned to the grip points
// in the IK pass while the posture's IK is on.
#include "vehicles/VehicleTestSupport.hpp"

#include "engine/animation/Animator.hpp"
#include "vehicles/CharactersSittingIKsController.hpp"
#include "vehicles/CycleCharacterIKController.hpp"
#include "vehicles/TwoWheelerHandReferences.hpp"

namespace {

using engine::AvatarIKGoal;
using engine::GameObject;

// Puts a rider with the player's animator on a shipped vehicle's grip points. The posture code
// writes its weights into the vehicle's TwoWheelerHandReferences, so the tests read them there,
// and read the animator for what the IK pass did with them.
class RiderPostureTest : public VehicleTest {
protected:
    // The grips belong to the spawned vehicle and are only borrowed. They are set before the first
    // frame runs, so the posture already has them when it starts.
    CycleCharacterIKController* Rider(TwoWheelerHandReferences* grips) {
        GameObject* go = GameObject::Create("Rider");
        auto* animator = go->AddComponent<engine::Animator>();
        animator->controller = "PlayerAnimator";
        auto* posture = go->AddComponent<CycleCharacterIKController>();
        posture->isPlayer = true;
        posture->twoWheelerHandReferences = grips;
        Frames(1);
        return posture;
    }
};

TEST_F(RiderPostureTest, CycleAndSkateboardWeightsFollowTheSignedSpeed) {
    GameObject* cycle = Spawn("Cycle", {0, 0.1f, 0});
    auto* grips = cycle->GetComponent<TwoWheelerHandReferences>();
    ASSERT_NE(grips, nullptr);
    CycleCharacterIKController* posture = Rider(grips);
    struct Row {
        float speed;
        // Each limb is expected fully pinned (1) or free (0). Below 1 either way the cycle's left
        // foot is free, at exactly 1 or -1 both feet are pinned, and by -3 all three limbs listed
        // are free.
        float rightHand, leftFoot, rightFoot, skateRightFoot;
    } rows[] = {{0.5f, 1, 0, 1, 1}, {1.f, 1, 1, 1, 0}, {5.f, 1, 1, 1, 0}, {-1.f, 1, 1, 1, 0}, {-0.5f, 1, 0, 1, 1},
                {-3.f, 0, 0, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        // A value that is neither 0 nor 1 shows up a write of either weight to the left hand. It
        // is set again for each row, so one row cannot hide another's change.
        grips->positionWeightLeftHand = 0.3f;
        posture->_speed = row.speed;
        // Called directly, with no frame stepped in between, so nothing else can replace the speed
        // just set.
        posture->SettingCycleIKWeight();
        EXPECT_EQ(grips->positionWeightRightHand, row.rightHand);
        EXPECT_EQ(grips->positionWeightLeftFoot, row.leftFoot);
        EXPECT_EQ(grips->positionWeightRightFoot, row.rightFoot);
        EXPECT_EQ(grips->positionWeightLeftHand, 0.3f) << "the left hand is never changed";
        // Runs on the same grips right after the cycle rule. At speed 5 the right foot goes from 1
        // to 0, which proves that the skateboard rule writes its own value; where both expect the
        // same number the row could not tell.
        posture->SettingSkateBoardIKWeight();
        EXPECT_EQ(grips->positionWeightRightFoot, row.skateRightFoot);
    }
}

TEST_F(RiderPostureTest, TheKindGoesToTheAnimationsAndTheLimbsArePinnedWhileTheIKIsOn) {
    GameObject* bike = Spawn("Motorbike", {0, 0.1f, 0});
    auto* grips = bike->GetComponent<TwoWheelerHandReferences>();
    ASSERT_NE(grips, nullptr);
    EXPECT_EQ(grips->handReferencesType, HandReferencesType::Bike);
    CycleCharacterIKController* posture = Rider(grips);
    engine::Animator* animator = posture->GetComponent<engine::Animator>();
    // Called for a vehicle of type Bike, so the cycle's animation flag has to stay off.
    posture->SetControlsToTwoWheeler();
    EXPECT_FALSE(animator->GetBool("DriveCycle")) << "a motorbike keeps its own animations";
    posture->UpdateTwoWheelerType();
    // The vehicle's kind reaches the animator as a number; 1 is the one expected for Bike.
    EXPECT_EQ(animator->GetInteger("TwoWheelerType"), 1);
    posture->isIkActive = true;
    // Gives the IK pass time to run with the flag on; the goals must then match the grip points
    // exactly.
    Frames(2);
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::RightHand), grips->rightHandPos->position());
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::LeftFoot), grips->leftFootPos->position());
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1.f);
    posture->isIkActive = false;
    // The animator may keep its last goal after the IK is switched off. Moving the grip by a metre
    // tells a goal that is still followed from one that is merely left over, which would otherwise
    // still be equal.
    grips->rightHandPos->SetPosition(grips->rightHandPos->position() + engine::Vector3(0, 1, 0));
    Frames(2);
    EXPECT_NE(animator->GetIKPosition(AvatarIKGoal::RightHand), grips->rightHandPos->position()) << "IK off";
    posture->ResetTwoWheelerControls();
    EXPECT_FALSE(animator->GetBool("IsCycleGrounded"));
}

}  // namespace

namespace {

// Gears 1 and 3 give the same step, so only the direction counts, not the number. Gears 0 and -1
// both turn the pedals backward, and a speed of 0 or less in a forward gear gives no turn at all.
TEST_F(RiderPostureTest, ACyclesPedalsTurnWithItsSpeedBackwardInReverse) {
    const struct {
        float speed;
        int gear;
        float degrees;
    } rows[] = {{12, 1, 2}, {12, 3, 2}, {12, 0, -6}, {12, -1, -6}, {0, 2, 0}, {-4, 1, 0}};
    // StepDegrees is static and takes all it needs as arguments, so the rule is checked without a
    // cycle in the scene.
    for (const auto& row : rows) EXPECT_FLOAT_EQ(Padel::StepDegrees(row.speed, row.gear), row.degrees) << row.speed;
    GameObject* cycle = Spawn("Cycle", {0, 0.1f, 0});
    Frames(1);
    ASSERT_NE(cycle->GetComponentInChildren<Padel>(), nullptr) << "the shipped cycle turns its cranks";
}

TEST_F(RiderPostureTest, ASeatedCharacterWithoutALeftFootPointKeepsThatFootFree) {
    GameObject* seat = GameObject::Create("Seat");
    // The points are found by these names, and the left foot's is left out on purpose. The other
    // three share one offset, which is set after parenting so that it counts from the seat.
    for (const char* name : {"RightHandPoint", "LeftHandPoint", "RightFootPoint"}) {
        GameObject* point = GameObject::Create(name);
        point->transform()->SetParent(seat->transform());
        point->transform()->SetLocalPosition({0.1f, 0.2f, 0.3f});
    }
    GameObject* go = GameObject::Create("Passenger");
    auto* animator = go->AddComponent<engine::Animator>();
    animator->controller = "PlayerAnimator";
    auto* sitting = go->AddComponent<CharactersSittingIKsController>();
    sitting->referenceIKPositionsContainer = seat->transform();
    // Fills in the points from the children of the container and the animator from the character's
    // own object. A point that does not exist must stay null without stopping the search for the
    // rest.
    sitting->FindAllMissingReferences();
    EXPECT_NE(sitting->rightHandPos.get(), nullptr);
    EXPECT_EQ(sitting->leftFootPos.get(), nullptr);
    EXPECT_EQ(sitting->animator.get(), animator);
    Frames(2);
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 1.f);
    EXPECT_EQ(animator->GetIKPosition(AvatarIKGoal::RightFoot), sitting->rightFootPos->position());
    // A null point must give weight 0. With weight 1 the foot would be pulled to a goal that
    // nobody has set.
    EXPECT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0.f) << "left to the animation";
}

}  // namespace
