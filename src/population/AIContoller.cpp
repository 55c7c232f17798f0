#include "population/AIContoller.hpp"

#include "core/GameObjectsContainer.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(AIContoller) {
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
}

void AIContoller::SetMaxHumanAndPublicValues(int maxTrafficVehicles, int maxPedestrians) {
    maxVehicles = maxTrafficVehicles;
    maxHumans = maxPedestrians;
}

float AIContoller::LightRadius() {
    AIContoller* manager = Instance();
    return manager ? manager->areaRadiusToDisableTrafficLightsWorking : AIContoller().areaRadiusToDisableTrafficLightsWorking;
}

bool AIContoller::PlayerWithin(const engine::Vector3& point, float radius) {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    engine::Transform* player = scene ? scene->CurrentPlayer().PlayerTransform() : nullptr;
    return player && engine::Distance(player->position(), point) <= radius;
}
