/*
 * Builds the JSON that vehicle notes carry. Detail reads one vehicle's live components into an
 * object; Note calls it, puts the player's own object under "player", lays the caller's extra keys
 * on top and hands the result to the run report. The components looked up are optional, so a
 * missing one only leaves its keys out. Nothing is kept between calls.
 */
#include "vehicles/VehicleReport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerReport.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/VehicleControl.hpp"

namespace VehicleReport {

engine::Json Detail(const engine::GameObject* vehicle) {
    engine::Json d = engine::Json::object();
    if (!vehicle) return d;
    // The object passed in may be a part of the vehicle, so the registry is sought on it first and
    // then on its parents. The registry's object becomes the root that is reported; without one,
    // the given object is reported itself, with no status or health.
    const VehicleScriptsContainer* registry = vehicle->GetComponent<VehicleScriptsContainer>();
    if (!registry) registry = vehicle->GetComponentInParent<VehicleScriptsContainer>();
    const engine::GameObject* root = registry ? registry->gameObject() : vehicle;
    d["name"] = root->name;
    if (registry && registry->aIVehicle) d["status"] = engine::EnumToString(registry->aIVehicle->vehicleStatus);
    if (registry && registry->healthSystem) d["health"] = registry->healthSystem->CurrentHp;
    const engine::Vector3 at = root->transform()->position();
    d["position"] = {at.x, at.y, at.z};
    d["yaw"] = root->transform()->eulerAngles().y;
    // The control is looked up on the root only, and a root with neither kind gets no speed or
    // gear keys.
    if (auto* car = root->GetComponent<VehicleControl>()) {
        d["speed"] = car->speed;
        d["gear"] = car->currentGear;
    } else if (auto* bike = root->GetComponent<BikeControl>()) {
        d["speed"] = bike->speed;
        d["gear"] = bike->currentGear;
        d["wheelie"] = bike->Wheelie;
        d["crashed"] = bike->crash;
    }
    return d;
}

void Note(const std::string& what, const engine::GameObject* vehicle, const engine::Json& extra) {
    engine::Json d = Detail(vehicle);
    // The value for a null object stands in when there is no player registry, so the "player" key
    // is set either way.
    engine::Json player = PlayerReport::Detail(nullptr);
    if (PlayerCharacterScriptsContainer* registry = PlayerCharacterScriptsContainer::Instance())
        player = PlayerReport::Detail(registry->gameObject());
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
        player["mode"] = engine::EnumToString(scene->CurrentPlayer().State());
    d["player"] = player;
    // Extra keys go in last, so one named "speed" or "player" replaces the built-in value. An
    // extra that is not an object is ignored.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
    engine::Report::Note(what, d);
}

}  // namespace VehicleReport
