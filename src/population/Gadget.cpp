#include "population/Gadget.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "engine/animation/Animator.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/GadgetsIKController.hpp"

SKY_DEFINE_COMPONENT(Gadget) {
    r.Field("gadgetType", &Gadget::gadgetType);
    r.Field("aICharacterScriptsContainer", &Gadget::aICharacterScriptsContainer);
    r.Method("Init", &Gadget::Init);
}

void Gadget::OnEnable() { Init(); }

void Gadget::Init() {
    AICharacterScriptsContainer* rider = aICharacterScriptsContainer.get();
    if (!rider) rider = GetComponentInParent<AICharacterScriptsContainer>(true);
    if (!rider) return;
    if (engine::Animator* animator = rider->animator.get()) animator->SetBool("IsRidingOnGadget", true);
    if (GadgetsIKController* ik = rider->gadgetsIKController.get()) ik->currentGadget = this;
    if (AICharacterMovementController* walking = rider->aICharacterMovementController.get()) walking->DisableRootMotion();
}
