/*
 * Holds the limits and distances that govern how many people and vehicles populate the scene, and
 * answers a few questions derived from them. It is a singleton whose values are published by name
 * for data to fill, and SetMaxHumanAndPublicValues can replace the two main limits at run time.
 * The gangster limits are computed from maxHumans on demand, so they follow such a change without
 * further calls.
 */
#include "population/AIContoller.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(AIContoller) {
    // Registers what the singleton base contributes, ahead of this class's own fields.
    Singleton<AIContoller>::ReflectSingleton(r);
    r.Field("maxVehicles", &AIContoller::maxVehicles);
    r.Field("maxHumans", &AIContoller::maxHumans);
    r.Field("totalNumberOfAICharacterLayers", &AIContoller::totalNumberOfAICharacterLayers);
    r.Field("vehicleInstancedList", &AIContoller::vehicleInstancedList);
    r.Field("areaRadiusToDisableTrafficLightsWorking", &AIContoller::areaRadiusToDisableTrafficLightsWorking);
    r.Field("distanceToStopAIExtras", &AIContoller::distanceToStopAIExtras);
    r.Field("distanceToStopCollisionExtras", &AIContoller::distanceToStopCollisionExtras);
    r.Field("humansPrefabsStrings", &AIContoller::humansPrefabsStrings);
    r.Field("twoWheelerDriverPrefabsStrings", &AIContoller::twoWheelerDriverPrefabsStrings);
    r.Field("maxGangstersInPublicPercentage", &AIContoller::maxGangstersInPublicPercentage);
    r.Field("maxGangstersShooterInPublicPercentage", &AIContoller::maxGangstersShooterInPublicPercentage);
    r.Field("vehicleTrafficRangeMinDistance", &AIContoller::vehicleTrafficRangeMinDistance);
    r.Field("vehicleTrafficRangeMaxDistance", &AIContoller::vehicleTrafficRangeMaxDistance);
    r.Field("areaRadiusToGenerateHumanTrafficMin", &AIContoller::areaRadiusToGenerateHumanTrafficMin);
    r.Field("areaRadiusToGeneratePoliceVehicleTraffic", &AIContoller::areaRadiusToGeneratePoliceVehicleTraffic);
    r.Field("policeVehicleTrafficRangeMinDistance", &AIContoller::policeVehicleTrafficRangeMinDistance);
    r.Field("policeVehicleTrafficRangeMaxDistance", &AIContoller::policeVehicleTrafficRangeMaxDistance);
    r.Field("areaRadiusToGeneratePoliceMenTrafficMin", &AIContoller::areaRadiusToGeneratePoliceMenTrafficMin);
    r.Field("areaRadiusToGeneratePoliceMenTrafficMax", &AIContoller::areaRadiusToGeneratePoliceMenTrafficMax);
    r.Field("vehiclesPrefabsStrings", &AIContoller::vehiclesPrefabsStrings);
    r.Field("humansInstancedList", &AIContoller::humansInstancedList);
    r.Field("CurrentInstantiatedHumansCount", &AIContoller::CurrentInstantiatedHumansCount);
    r.Field("CurrentInstantiatedVehiclesCount", &AIContoller::CurrentInstantiatedVehiclesCount);
    r.Field("distanceToAlertOthersSenses", &AIContoller::distanceToAlertOthersSenses);
    r.Field("policeMenSightDistance", &AIContoller::policeMenSightDistance);
    r.Field("totalAICharacterStyles", &AIContoller::totalAICharacterStyles);
    r.Field("areaRadiusToGenerateHumanTrafficMax", &AIContoller::areaRadiusToGenerateHumanTrafficMax);
    r.Field("areaRadiusToDisableHumanTraffic", &AIContoller::areaRadiusToDisableHumanTraffic);
    r.Field("areaRadiusToDisablePoliceMenTraffic", &AIContoller::areaRadiusToDisablePoliceMenTraffic);
    r.Field("areaRadiusToDisableVehicleTraffic", &AIContoller::areaRadiusToDisableVehicleTraffic);
    r.Field("areaRadiusToDisablePoliceVehicleTraffic", &AIContoller::areaRadiusToDisablePoliceVehicleTraffic);
    r.Field("currentHumans", &AIContoller::currentHumans);
    r.Field("currentVehicles", &AIContoller::currentVehicles);
}

// Just stores the limits, with no clamping and no change to the current counts or lists. Callers
// must pass sensible values, since a negative maxPedestrians would make the derived gangster
// limits negative too.
void AIContoller::SetMaxHumanAndPublicValues(int maxTrafficVehicles, int maxPedestrians) {
    maxVehicles = maxTrafficVehicles;
    maxHumans = maxPedestrians;
}

float AIContoller::LightRadius() {
    AIContoller* manager = Instance();
    // With no instance in the scene, a temporary object supplies the default member value, so
    // callers get a usable radius and the default is kept in one place.
    return manager ? manager->areaRadiusToDisableTrafficLightsWorking : AIContoller().areaRadiusToDisableTrafficLightsWorking;
}

bool AIContoller::PlayerWithin(const engine::Vector3& point, float radius) {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    // A missing scene container or player gives null, and the answer is then false whatever the
    // radius. A point exactly at the radius counts as within.
    engine::Transform* player = scene ? scene->CurrentPlayer().PlayerTransform() : nullptr;
    return player && engine::Distance(player->position(), point) <= radius;
}

int AIContoller::maxGangstersInPublic() const {
    // The percentage is a whole number out of 100, and the cast drops the fraction: 25 humans at
    // 10 percent give 2.5, so 2. Small populations can end at none, as 9 humans at 10 percent do.
    return static_cast<int>(static_cast<float>(maxHumans * maxGangstersInPublicPercentage) / 100.f);
}

int AIContoller::maxGangstersShooterInPublic() const {
    // The share is taken from maxHumans, not from the gangster limit above, so the two percentages
    // are independent and nothing here keeps shooters below gangsters. It rounds down in the same
    // way: 30 humans at 5 percent give 1.
    return static_cast<int>(static_cast<float>(maxHumans * maxGangstersShooterInPublicPercentage) / 100.f);
}
