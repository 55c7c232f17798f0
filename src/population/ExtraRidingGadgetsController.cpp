/*
 * Shows and hides a character's riding gadgets and sets the animator's IsRidingOnGadget flag to
 * match. When all are put away, each gadget is first tested by LeavesRideable, and one that passes
 * has its actual vehicle instantiated at its position before it is hidden. The test uses the
 * distance stored by the rider's DistanceFromPlayerController, which is as old as that component's
 * last tick.
 */
#include "population/ExtraRidingGadgetsController.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/render/Renderer.hpp"
#include "population/DistanceFromPlayerController.hpp"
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
            // A gadget that is already active gets no OnEnable from SetActive, so Init is called
            // directly to make it the rider's current gadget again.
            gadget->Init();
            gadget->gameObject()->SetActive(true);
        } else {
            gadget->gameObject()->SetActive(false);
        }
    }
}

// A missing template, mesh, rider or culling component means no. The limit is exclusive: 9.9 m
// passes, 10 m does not.
bool ExtraRidingGadgetsController::LeavesRideable(const Gadget& gadget) {
    if (!gadget.isActiveAndEnabled() || !gadget.referencePrefabForActualVehicle.IsSet()) return false;
    const engine::Renderer* mesh = gadget.meshBody.get();
    if (!mesh || !mesh->isVisible()) return false;
    const AICharacterScriptsContainer* rider = gadget.aICharacterScriptsContainer.get();
    if (!rider) rider = gadget.GetComponentInParent<AICharacterScriptsContainer>(true);
    const DistanceFromPlayerController* culling = rider ? rider->distanceFromPlayerController.get() : nullptr;
    return culling && culling->distanceFromPlayerValue < kLeaveRideableWithin;
}

void ExtraRidingGadgetsController::DisableAllGadgets() {
    for (auto& gadget : gadgets) {
        if (!gadget) continue;
        // This has to be asked before the gadget is switched off, because an inactive one fails
        // the test. For the same reason a repeated call leaves no second vehicle.
        if (LeavesRideable(*gadget)) {
            engine::Transform* at = gadget->transform();
            engine::GameObject* rideable =
                engine::Assets::Instantiate(gadget->referencePrefabForActualVehicle, at->position(), at->rotation());
            if (rideable)
                engine::Report::Note("rideable left", {{"rideable", rideable->name},
                                                       {"gadget", static_cast<int>(gadget->gadgetType)},
                                                       {"position", engine::Json::array({at->position().x, at->position().y,
                                                                                         at->position().z})}});
        }
        gadget->gameObject()->SetActive(false);
    }
    if (animator)
        animator->SetBool("IsRidingOnGadget", false);
    else
        engine::Log::Error(this, "animator is Null");
}
