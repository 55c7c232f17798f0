/*
 * Adds up physics time while an accepted body stays in the volume and deals one lethal hit past
 * the limit. OnTriggerEnter resets the clock, OnTriggerStay advances it for colliders that Counts
 * accepts, and didLevelFailedCalled latches after the hit, so the camera release and the report
 * also happen once.
 */
#include "player/WaterDeathCollider.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "player/IVehicleDriver.hpp"
#include "player/PlayerReport.hpp"

SKY_DEFINE_COMPONENT(WaterDeathCollider) {
    r.Field("timeInCollision", &WaterDeathCollider::timeInCollision);
    r.Field("didLevelFailedCalled", &WaterDeathCollider::didLevelFailedCalled);
}

engine::GameObject* WaterDeathCollider::BodyObject(const engine::Collider* other) {
    engine::Rigidbody* body = other ? other->attachedRigidbody() : nullptr;
    return body ? body->gameObject() : nullptr;
}

bool WaterDeathCollider::Counts(const engine::Collider* other) {
    engine::GameObject* owner = BodyObject(other);
    if (!owner) return false;
    if (owner->CompareTag("Player")) return true;
    if (!owner->CompareTag("Vehicle")) return false;
    // The tag alone is not enough: a vehicle without the driver interface, or one that the player
    // is not driving, does not count.
    auto* driver = owner->GetComponent<IVehicleDriver>();
    return driver && driver->IsDrivenByPlayer();
}

void WaterDeathCollider::OnTriggerEnter(engine::Collider* /*other*/) { timeInCollision = 0.f; }

void WaterDeathCollider::OnTriggerStay(engine::Collider* other) {
    if (!Counts(other)) return;
    timeInCollision += engine::Time::fixedDeltaTime();
    // The limit itself is not yet deadly: with a 0.02 s step and one collider, about 150 steps
    // reach 3 s and the next one kills.
    if (timeInCollision <= kDeadlyTime || didLevelFailedCalled) return;
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    if (HealthSystem* health = p ? p->healthSystem.get() : nullptr) health->SubstractHealth(kDeadlyDamage, false);
    // Latched even if no health system was found.
    didLevelFailedCalled = true;
    if (CM_CameraController* rig = CM_CameraController::Instance()) {
        // The camera stays where it is and watches the player go under.
        rig->SetFollowTransform(nullptr, false);
        rig->UpdateCameraSettings();
    }
    PlayerReport::Note("player drowned", {{"water", gameObject()->name}, {"timeInWater", timeInCollision}});
}
