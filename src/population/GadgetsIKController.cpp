/*
 * Lets the gadget that Init stored in currentGadget pin the limbs during the IK pass, using the
 * Animator on this same object; an inactive gadget is dropped without pinning.
 */
#include "population/GadgetsIKController.hpp"

#include "engine/GameObject.hpp"
#include "engine/animation/Animator.hpp"
#include "population/Gadget.hpp"

SKY_DEFINE_COMPONENT(GadgetsIKController) { r.Field("currentGadget", &GadgetsIKController::currentGadget); }

void GadgetsIKController::OnAnimatorIK(int /*layerIndex*/) {
    Gadget* gadget = currentGadget.get();
    if (!gadget) return;
    if (!gadget->isActiveAndEnabled()) {
        currentGadget = nullptr;
        return;
    }
    if (engine::Animator* animator = GetComponent<engine::Animator>()) gadget->IKStep(*animator);
}
