/*
 * Measures the player's distance from a target object and sorts it into a safe, warning or dead
 * zone, showing a panel outside the safe one. Zone changes go through SetZone, which reports them.
 * Once the zone is dead, a later update takes the player's health, detaches the camera and sets a
 * flag that keeps this from happening twice.
 */
#include "missions/PlayerZoneController.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "player/HealthSystem.hpp"

#include <exception>

SKY_DEFINE_COMPONENT(PlayerZoneController) {
    using T = PlayerZoneController;
    r.Field("targetObjectToGetDistanceFrom", &T::targetObjectToGetDistanceFrom);
    r.Field("warningDistance", &T::warningDistance);
    r.Field("deadZoneDistance", &T::deadZoneDistance);
    r.Field("distanceFromTarget", &T::distanceFromTarget);
    r.Field("currentZone", &T::currentZone);
    r.Field("isDeadEventCalled", &T::isDeadEventCalled);
}

namespace {
struct RegisterAreaZoneType {
    RegisterAreaZoneType() {
        using A = AreaZoneType;
        engine::RegisterEnum<A>({{"None", A::None}, {"Safe", A::Safe}, {"Warning", A::Warning}, {"Dead", A::Dead}});
    }
};
// Constructing this object during static initialisation registers the enum's names, so no other
// code has to call it.
const RegisterAreaZoneType registerAreaZoneType;

const char* ZoneName(AreaZoneType zone) {
    switch (zone) {
        case AreaZoneType::None: return "None";
        case AreaZoneType::Safe: return "Safe";
        case AreaZoneType::Warning: return "Warning";
        case AreaZoneType::Dead: return "Dead";
    }
    return "";
}

engine::GameObject* ZonePanel() {
    UIObjectsContainer* ui = UIObjectsContainer::HasInstance() ? UIObjectsContainer::Instance() : nullptr;
    return ui ? ui->gettingOutOfZonePanel.get() : nullptr;
}
}  // namespace

void PlayerZoneController::SetZone(AreaZoneType zone) {
    // Update calls this nearly every frame; returning on an unchanged zone keeps the report to one
    // note per change.
    if (zone == currentZone) return;
    currentZone = zone;
    engine::Report::Note("zone changed", {{"zone", ZoneName(zone)}, {"distance", distanceFromTarget}});
}

void PlayerZoneController::Update() {
    engine::GameObject* panel = ZonePanel();
    const bool hasUi = UIObjectsContainer::HasInstance();
    // currentZone still holds the last update's result here, so the panel goes off one update
    // after the player is back in the safe zone.
    if (((currentZone == AreaZoneType::None && hasUi) || currentZone == AreaZoneType::Safe) && panel &&
        panel->activeSelf())
        panel->SetActive(false);

    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    engine::GameObject* target = targetObjectToGetDistanceFrom.get();
    if (!player || !target) {
        SetZone(AreaZoneType::None);
        return;
    }
    if (currentZone != AreaZoneType::Dead) {
        // Stored before SetZone, which puts it in its note. It is not measured again while the
        // zone is dead, so the kill note below carries the distance that turned it dead.
        distanceFromTarget = engine::Distance(player->transform()->position(), target->transform()->position());
        // With the default limits of 700 and 900, a distance of 699 is safe, 700 to 900 inclusive
        // is a warning and 901 is dead.
        if (distanceFromTarget < warningDistance) {
            SetZone(AreaZoneType::Safe);
            return;
        }
        if (panel && !panel->activeSelf()) panel->SetActive(true);
        SetZone(distanceFromTarget > deadZoneDistance ? AreaZoneType::Dead : AreaZoneType::Warning);
        return;
    }
    if (isDeadEventCalled) return;
    // The frame after the zone turned dead.
    if (HealthSystem* health = player->healthSystem.get()) health->SubstractHealth(999999, false);
    if (CM_CameraController* rig = CM_CameraController::Instance()) {
        rig->SetFollowTransform(nullptr, false);
        rig->UpdateCameraSettings();
    }
    isDeadEventCalled = true;
    engine::Report::Note("zone killed player", {{"distance", distanceFromTarget}});
}

void PlayerZoneController::OnDisable() {
    try {
        // Update does not run while the component is disabled, so the panel has to be hidden here.
        // A standard exception ends as a warning and does not leave OnDisable.
        if (engine::GameObject* panel = ZonePanel()) panel->SetActive(false);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("zone panel: ") + e.what());
    }
}
