/*
 * Feeds a rider's animator with speed, steering and ground contact, and pins its hands and feet to
 * the ridden object. Update works out a signed speed, derives limb weights from it and writes them
 * into the TwoWheelerHandReferences; OnAnimatorIK then reads the weights back from that same
 * object. A non-player rider looks up its references itself and is skipped while unseen, whereas
 * the player's must be set from outside. The cached BikeControl is dropped when Update finds the
 * references empty.
 */
#include "vehicles/CycleCharacterIKController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/Renderer.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/TwoWheelerHandReferences.hpp"

SKY_DEFINE_COMPONENT(CycleCharacterIKController) {
    using C = CycleCharacterIKController;
    r.Field("twoWheelerHandReferences", &C::twoWheelerHandReferences);
    r.Field("distanceFromFlayerController", &C::distanceFromFlayerController);
    r.Field("isPlayer", &C::isPlayer);
    r.Field("animator", &C::animator);
    r.Field("isIkActive", &C::isIkActive);
    r.Method("UpdateTwoWheelerType", &C::UpdateTwoWheelerType);
    r.Method("SetControlsToTwoWheeler", &C::SetControlsToTwoWheeler);
    r.Method("ResetTwoWheelerControls", &C::ResetTwoWheelerControls);
}

namespace {
using engine::AvatarIKGoal;
// Hashed at compile time, so the calls made every frame need no string hashing. The texts must
// match the animator's parameter names.
constexpr int kCycleSpeed = engine::Animator::StringToHash("CycleSpeed");
constexpr int kCycleSteer = engine::Animator::StringToHash("CycleSteer");
constexpr int kGrounded = engine::Animator::StringToHash("IsCycleGrounded");
}  // namespace

void CycleCharacterIKController::FindMissingReferences() {
    // Runs in Awake and again on every Update, so a rider placed under a vehicle later still finds
    // it. A reference that is already set is not searched for again.
    if (isPlayer) return;
    if (!twoWheelerHandReferences) twoWheelerHandReferences = GetComponentInParent<TwoWheelerHandReferences>(true);
    if (!distanceFromFlayerController) distanceFromFlayerController = GetComponentInParent<DistanceFromPlayerController>(true);
}

void CycleCharacterIKController::Awake() { FindMissingReferences(); }

void CycleCharacterIKController::Start() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

// Clearing the flag on both sides makes the next Update of a non-player rider send the vehicle
// type again, as the rider may have changed vehicles while disabled.
void CycleCharacterIKController::OnEnable() { isVehicleTypeSetted = false; }
void CycleCharacterIKController::OnDisable() { isVehicleTypeSetted = false; }

BikeControl* CycleCharacterIKController::BikeControlInstance() {
    if (!_bikeScript && twoWheelerHandReferences) _bikeScript = twoWheelerHandReferences->GetComponent<BikeControl>();
    return _bikeScript.get();
}

bool CycleCharacterIKController::RiderSeen() const {
    if (isPlayer) return true;
    const DistanceFromPlayerController* culling = distanceFromFlayerController.get();
    // A missing distance controller or body counts as unseen, so such a rider gets neither
    // animator values nor pinned limbs.
    const engine::Renderer* body = culling ? culling->myBody.get() : nullptr;
    return body && body->isVisible();
}

bool CycleCharacterIKController::ReferencesLive() const {
    return twoWheelerHandReferences && twoWheelerHandReferences->isActiveAndEnabled();
}

void CycleCharacterIKController::UpdateTwoWheelerType() {
    // Set before the checks, so Update calls this once per enabling, whatever the outcome.
    isVehicleTypeSetted = true;
    engine::Animator* a = animator ? animator.get() : GetComponent<engine::Animator>();
    if (!a || !twoWheelerHandReferences) return;
    // The enum's numeric value goes to the animator, so reordering HandReferencesType changes
    // which animation a kind selects.
    if (isPlayer) a->SetInteger("TwoWheelerType", static_cast<int>(twoWheelerHandReferences->handReferencesType));
    a->SetFloat("MotorBikeType", static_cast<float>(twoWheelerHandReferences->motorBikeType));
}

void CycleCharacterIKController::SetControlsToTwoWheeler() {
    engine::Animator* a = animator ? animator.get() : GetComponent<engine::Animator>();
    if (!a || !twoWheelerHandReferences) return;
    switch (twoWheelerHandReferences->handReferencesType) {
    case HandReferencesType::Cycle:
    case HandReferencesType::Skateboard:
    case HandReferencesType::SkateboardHover:
    case HandReferencesType::Hoverboard:
    case HandReferencesType::Scooter:
        a->SetBool("DriveCycle", true);
        break;
    // These kinds leave DriveCycle as it was and do not clear it; clearing is left to
    // ResetTwoWheelerControls.
    case HandReferencesType::Bike:
    case HandReferencesType::Horse:
        break;
    }
}

void CycleCharacterIKController::ResetTwoWheelerControls() {
    engine::Animator* a = animator ? animator.get() : GetComponent<engine::Animator>();
    if (!a) return;
    a->SetBool("DriveCycle", false);
    a->SetBool("DriveBike", false);
    // Zeroed so the next ride does not begin with the last one's speed, steering and ground
    // contact.
    a->SetFloat(kCycleSpeed, 0.f);
    a->SetFloat(kCycleSteer, 0.f);
    a->SetBool(kGrounded, false);
}

void CycleCharacterIKController::SettingCycleIKWeight() {
    TwoWheelerHandReferences* refs = twoWheelerHandReferences.get();
    if (!refs) return;
    const float s = _speed;
    // At speed -3 the right hand and both feet let go; at 0 just the left foot does; at 5 all
    // three hold. Exactly 1 or -1 falls into the last branch and holds too. The left hand's weight
    // is not touched here.
    if (s < -1.f) {
        refs->positionWeightRightHand = 0;
        refs->positionWeightLeftFoot = 0;
        refs->positionWeightRightFoot = 0;
    } else if (s > -1.f && s < 1.f) {
        refs->positionWeightRightHand = 1;
        refs->positionWeightLeftFoot = 0;
        refs->positionWeightRightFoot = 1;
    } else {
        refs->positionWeightRightHand = 1;
        refs->positionWeightLeftFoot = 1;
        refs->positionWeightRightFoot = 1;
    }
}

void CycleCharacterIKController::SettingSkateBoardIKWeight() {
    // The foot stays on at speed 0.5 and comes off at 4 or -4; exactly 1 or -1 already counts as
    // moving.
    if (TwoWheelerHandReferences* refs = twoWheelerHandReferences.get())
        refs->positionWeightRightFoot = _speed > -1.f && _speed < 1.f ? 1.f : 0.f;
}

void CycleCharacterIKController::Update() {
    if (!isPlayer) {
        FindMissingReferences();
        // Sent before the visibility check, so a rider that comes into view already has the right
        // type.
        if (!isVehicleTypeSetted && twoWheelerHandReferences) UpdateTwoWheelerType();
        if (!RiderSeen()) return;
    }
    // Without grip points there is nothing ridden; forgetting the BikeControl lets
    // BikeControlInstance look up the next vehicle's.
    if (!twoWheelerHandReferences) {
        _bikeScript = nullptr;
        return;
    }
    engine::Animator* a = animator.get();
    if (!ReferencesLive() || !a || !a->isActiveAndEnabled()) return;
    BikeControl* bike = BikeControlInstance();
    // A crash freezes the animator values and weights as they were, and OnAnimatorIK goes on using
    // those weights.
    if (!bike || bike->crash) return;
    // The sign carries the direction: speed 5 with Backward set becomes -5. The weight rules below
    // read _speed, so it must be set before them.
    _speed = bike->Backward ? -bike->speed : bike->speed;
    switch (twoWheelerHandReferences->handReferencesType) {
    case HandReferencesType::Skateboard:
        SettingSkateBoardIKWeight();
        break;
    case HandReferencesType::Cycle:
        SettingCycleIKWeight();
        break;
    // Other kinds keep the weights already stored in their references.
    default:
        break;
    }
    a->SetFloat(kCycleSpeed, _speed);
    a->SetFloat(kCycleSteer, bike->steer);
    a->SetBool(kGrounded, bike->grounded);
}

void CycleCharacterIKController::SetIKWeight(AvatarIKGoal goal, float value) {
    if (!animator) return;
    animator->SetIKPositionWeight(goal, value);
    animator->SetIKRotationWeight(goal, value);
}

void CycleCharacterIKController::SetIKTransform(AvatarIKGoal goal, const engine::Transform* target) {
    if (!animator || !target) return;
    animator->SetIKPosition(goal, target->position());
    animator->SetIKRotation(goal, target->rotation());
}

void CycleCharacterIKController::OnAnimatorIK(int /*layerIndex*/) {
    // isIkActive stops the pinning alone; Update keeps feeding the animator.
    if (!RiderSeen() || !ReferencesLive() || !isIkActive || !animator) return;
    const TwoWheelerHandReferences& refs = *twoWheelerHandReferences;
    const struct {
        AvatarIKGoal goal;
        float weight;
        const engine::Transform* target;
    } limbs[] = {{AvatarIKGoal::RightHand, refs.positionWeightRightHand, refs.rightHandPos.get()},
                 {AvatarIKGoal::LeftHand, refs.positionWeightLeftHand, refs.leftHandPos.get()},
                 {AvatarIKGoal::RightFoot, refs.positionWeightRightFoot, refs.rightFootPos.get()},
                 {AvatarIKGoal::LeftFoot, refs.positionWeightLeftFoot, refs.leftFootPos.get()}};
    for (const auto& limb : limbs) {
        SetIKWeight(limb.goal, limb.weight);
        SetIKTransform(limb.goal, limb.target);
    }
}
