#include "population/AIContoller.hpp"

SKY_DEFINE_COMPONENT(AIContoller) {
    Singleton<AIContoller>::ReflectSingleton(r);
    r.Field("maxVehicles", &AIContoller::maxVehicles);
    r.Field("maxHumans", &AIContoller::maxHumans);
    r.Field("totalNumberOfAICharacterLayers", &AIContoller::totalNumberOfAICharacterLayers);
    r.Field("vehicleInstancedList", &AIContoller::vehicleInstancedList);
}

void AIContoller::SetMaxHumanAndPublicValues(int maxTrafficVehicles, int maxPedestrians) {
    maxVehicles = maxTrafficVehicles;
    maxHumans = maxPedestrians;
}
