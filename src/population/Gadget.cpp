/*
 * Connects a riding gadget to the character above it. Init runs on enabling and from
 * ExtraRidingGadgetsController; it sets the riding flag, stores the gadget in the rider's
 * GadgetsIKController and turns root motion off. From then on that controller calls IKStep in its
 * IK pass. Nothing here reverses Init: DisableAllGadgets clears the flag, and the IK controller
 * drops the gadget once it is inactive.
 */
#include "population/Gadget.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/Extensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/GadgetsIKController.hpp"
#include "vehicles/LimbPins.hpp"

SKY_DEFINE_COMPONENT(Gadget) {
    using G = Gadget;
    r.Field("gadgetType", &G::gadgetType);
    r.Field("meshBody", &G::meshBody);
    r.Field("aICharacterScriptsContainer", &G::aICharacterScriptsContainer);
    r.Field("referencePrefabForActualVehicle", &G::referencePrefabForActualVehicle);
    r.Field("positionWeightRightHand", &G::positionWeightRightHand);
    r.Field("positionWeightLeftHand", &G::positionWeightLeftHand);
    r.Field("positionWeightRightFoot", &G::positionWeightRightFoot);
    r.Field("positionWeightLeftFoot", &G::positionWeightLeftFoot);
    r.Field("rightHandPos", &G::rightHandPos);
    r.Field("leftHandPos", &G::leftHandPos);
    r.Field("rightFootPos", &G::rightFootPos);
    r.Field("leftFootPos", &G::leftFootPos);
    r.Method("Init", &G::Init);
    r.Method("FindAllMissingReferences", &G::FindAllMissingReferences);
}

void Gadget::OnEnable() { Init(); }

void Gadget::Init() {
    AICharacterScriptsContainer* rider = aICharacterScriptsContainer.get();
    // A rider found through the parents is used for this call only and not stored, so a gadget
    // moved under another character finds its new rider next time.
    if (!rider) rider = GetComponentInParent<AICharacterScriptsContainer>(true);
    if (!rider) return;
    if (engine::Animator* animator = rider->animator.get()) animator->SetBool("IsRidingOnGadget", true);
    // When several gadgets are initialised, the last one holds the limbs.
    if (GadgetsIKController* ik = rider->gadgetsIKController.get()) ik->currentGadget = this;
    if (AICharacterMovementController* walking = rider->aICharacterMovementController.get()) walking->DisableRootMotion();
}

void Gadget::FindAllMissingReferences() {
    if (!meshBody) meshBody = gameObject()->GetComponentInChildren<engine::MeshRenderer>(true);
    if (!aICharacterScriptsContainer) aICharacterScriptsContainer = GetComponentInParent<AICharacterScriptsContainer>(true);
    // Each slot is a reference to the member, so the assignment in the loop fills the gadget's own
    // field rather than a copy.
    const struct {
        engine::Ref<engine::Transform>& slot;
        const char* name;
    } grips[] = {{rightHandPos, "RightHand"}, {leftHandPos, "LeftHand"}, {rightFootPos, "RightFoot"}, {leftFootPos, "LeftFoot"}};
    for (const auto& grip : grips)
        if (!grip.slot) grip.slot = TransformExtensions::GetChildComponentWithName<engine::Transform>(transform(), grip.name);
}

void Gadget::IKStep(engine::Animator& animator) const {
    // Each entry ties a goal to its own weight and grip, and the order differs from the fields'
    // order. An unset grip goes in as a null pointer.
    PinLimbs(animator, {{engine::AvatarIKGoal::LeftHand, positionWeightLeftHand, leftHandPos.get()},
                        {engine::AvatarIKGoal::RightHand, positionWeightRightHand, rightHandPos.get()},
                        {engine::AvatarIKGoal::LeftFoot, positionWeightLeftFoot, leftFootPos.get()},
                        {engine::AvatarIKGoal::RightFoot, positionWeightRightFoot, rightFootPos.get()}});
}
