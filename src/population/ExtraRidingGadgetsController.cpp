#include "population/ExtraRidingGadgetsController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/animation/Animator.hpp"
#include "population/Gadget.hpp"

SKY_DEFINE_COMPONENT(ExtraRidingGadgetsController) {
    using E = ExtraRidingGadgetsController;
    r.Field("gadgets", &E::gadgets);
    r.Field("animator", &E::animator);
    r.Method("DisableAllGadgets", &E::DisableAllGadgets);
}

void ExtraRidingGadgetsController::EnableGadget(GadgetType type) {
    for (auto& gadget : gadgets) {
        if (!gadget) continue;
        if (gadget->gadgetType == type) {
            if (animator) animator->SetBool("IsRidingOnGadget", true);
            gadget->Init();
            gadget->gameObject()->SetActive(true);
        } else {
            gadget->gameObject()->SetActive(false);
        }
    }
}

void ExtraRidingGadgetsController::DisableAllGadgets() {
    for (auto& gadget : gadgets)
        if (gadget) gadget->gameObject()->SetActive(false);
    if (animator)
        animator->SetBool("IsRidingOnGadget", false);
    else
        engine::Log::Error(this, "animator is Null");
}
