/*
 * Turns bodies entering and leaving a water trigger into swimming requests, vehicle exits and
 * scene events. Both checks resolve the collider to its rigidbody's object through
 * WaterDeathCollider::BodyObject and then branch on that object's tag. The player's own body
 * switches swimming on and off, while a vehicle matters only if the player drives or flies it.
 */
#include "player/WaterAreaColliderController.hpp"

#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/IHelicopter.hpp"
#include "player/IVehicleDriver.hpp"
#include "player/PlayerReport.hpp"
#include "player/PlayerSwimmingController.hpp"
#include "player/WaterDeathCollider.hpp"

SKY_DEFINE_COMPONENT(WaterAreaColliderController) {
    r.Field("onTriggerEnterEvent", &WaterAreaColliderController::onTriggerEnterEvent);
    r.Field("onTriggerExitEvent", &WaterAreaColliderController::onTriggerExitEvent);
}

namespace {

void SetGoingIntoWater(bool value) {
    if (GameStateController* state = GameStateController::Instance()) state->isGoingIntoWater = value;
}

void PlayerGetsOut() {
    if (InputsHandler* hub = InputsHandler::Instance()) hub->GetOutVehicle();
}

}  // namespace

void WaterAreaColliderController::CheckTriggerEnter(engine::Collider* other) {
    engine::GameObject* owner = WaterDeathCollider::BodyObject(other);
    // A collider without an attached rigidbody gives null here, so fixed scenery touching the
    // volume raises nothing.
    if (!owner) return;
    if (owner->CompareTag("Player")) {
        SetGoingIntoWater(true);
        // Listeners called during this Invoke run before waterCollider below points at this
        // volume.
        GameSignals::SwimmingModeRequested().Invoke(true);
        if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
            if (PlayerSwimmingController* swimming = p->playerSwimmingController.get())
                swimming->waterCollider = GetComponent<engine::Collider>();
        PlayerReport::Note("water entered", {{"water", gameObject()->name}});
        onTriggerEnterEvent.Invoke();
    } else if (owner->CompareTag("Vehicle")) {
        // A car the player drives, then the helicopter: each one the player sits in says so.
        if (auto* driver = owner->GetComponent<IVehicleDriver>(); driver && driver->IsDrivenByPlayer()) {
            SetGoingIntoWater(true);
            PlayerGetsOut();
            onTriggerEnterEvent.Invoke();
        }
        // Asked independently of the driver check, so an object with both components can pass both
        // and raise the event twice.
        if (auto* copter = owner->GetComponent<IHelicopter>(); copter && copter->IsFlownByPlayer()) {
            SetGoingIntoWater(true);
            PlayerGetsOut();
            onTriggerEnterEvent.Invoke();
        }
    }
}

void WaterAreaColliderController::CheckTriggerExit(engine::Collider* other) {
    engine::GameObject* owner = WaterDeathCollider::BodyObject(other);
    if (!owner) return;
    if (owner->CompareTag("Player")) {
        GameSignals::SwimmingModeRequested().Invoke(false);
        PlayerReport::Note("water left", {{"water", gameObject()->name}});
        onTriggerExitEvent.Invoke();
    } else if (owner->CompareTag("Vehicle")) {
        if (auto* driver = owner->GetComponent<IVehicleDriver>(); driver && driver->IsDrivenByPlayer()) {
            // Cleared only if the player still drives the vehicle as it leaves; a car the player
            // has already got out of does not touch the flag.
            SetGoingIntoWater(false);
            onTriggerExitEvent.Invoke();
        }
    }
}
