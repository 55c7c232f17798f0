/*
 * Holds a seated character's limbs at its seat and turns a cycle's crank and pedals. In the IK
 * pass the first component hands four goals, with their weights and targets, to PinLimbs. Start
 * looks up just the animator, so limb targets must be assigned or filled through
 * FindAllMissingReferences beforehand. Padel works apart from it: each physics step it reads speed
 * and gear from its BikeControl, converts them to an angle and applies that to the parts.
 */
#include "vehicles/CharactersSittingIKsController.hpp"

#include "core/base/Extensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/LimbPins.hpp"

SKY_DEFINE_COMPONENT(CharactersSittingIKsController) {
    using C = CharactersSittingIKsController;
    r.Field("referenceIKPositionsContainer", &C::referenceIKPositionsContainer);
    r.Field("positionWeightRightHand", &C::positionWeightRightHand);
    r.Field("positionWeightLeftHand", &C::positionWeightLeftHand);
    r.Field("positionWeightRightFoot", &C::positionWeightRightFoot);
    r.Field("positionWeightLeftFoot", &C::positionWeightLeftFoot);
    r.Field("rightHandPos", &C::rightHandPos);
    r.Field("leftHandPos", &C::leftHandPos);
    r.Field("rightFootPos", &C::rightFootPos);
    r.Field("leftFootPos", &C::leftFootPos);
    r.Field("animator", &C::animator);
    r.Method("FindAllMissingReferences", &C::FindAllMissingReferences);
}

SKY_DEFINE_COMPONENT(Padel) {
    r.Field("BikeControlInstance", &Padel::BikeControlInstance);
    r.Field("pedalLeft", &Padel::pedalLeft);
    r.Field("pedalRight", &Padel::pedalRight);
}

void CharactersSittingIKsController::FindAllMissingReferences() {
    if (engine::Transform* container = referenceIKPositionsContainer.get()) {
        const struct {
            engine::Ref<engine::Transform>& slot;
            const char* name;
        } targets[] = {{rightHandPos, "RightHand"}, {leftHandPos, "LeftHand"}, {rightFootPos, "RightFoot"}, {leftFootPos, "LeftFoot"}};
        // Slots that are already filled keep their targets, so hand-placed points survive a second
        // call.
        for (const auto& target : targets)
            if (!target.slot)
                target.slot = TransformExtensions::GetChildComponentWithNameContains<engine::Transform>(container, target.name);
    }
    if (!animator) animator = GetComponent<engine::Animator>();
}

void CharactersSittingIKsController::Start() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

void CharactersSittingIKsController::OnAnimatorIK(int /*layerIndex*/) {
    engine::Animator* a = animator.get();
    if (!a) return;
    // All four limbs go in on every pass; an unset slot is passed as a null target with its weight
    // unchanged.
    PinLimbs(*a, {{engine::AvatarIKGoal::LeftHand, positionWeightLeftHand, leftHandPos.get()},
                  {engine::AvatarIKGoal::RightHand, positionWeightRightHand, rightHandPos.get()},
                  {engine::AvatarIKGoal::LeftFoot, positionWeightLeftFoot, leftFootPos.get()},
                  {engine::AvatarIKGoal::RightFoot, positionWeightRightFoot, rightFootPos.get()}});
}

float Padel::StepDegrees(float speed, int gear) {
    // Speed 12 gives 2 degrees in gear 1 and -6 degrees in gear 0, since every gear below 1 counts
    // as reverse.
    if (speed <= 0) return 0;
    return gear >= 1 ? speed / 6.f : -0.5f * speed;
}

void Padel::FixedUpdate() {
    BikeControl* bike = BikeControlInstance.get();
    if (!bike) return;
    const float degrees = StepDegrees(bike->speed, bike->currentGear);
    // The exact comparison works because StepDegrees returns a plain 0 at rest.
    if (degrees == 0) return;
    const engine::Quaternion turn = engine::AngleAxis(degrees, engine::Vec3::right);
    // Multiplying on the right turns a part about its own x axis, on top of the rotation it
    // already has, so the steps add up. The crank and both pedals get the same angle, and an unset
    // pedal is passed over.
    for (engine::Transform* part : {transform(), pedalRight.get(), pedalLeft.get()})
        if (part) part->SetLocalRotation(part->localRotation() * turn);
}
