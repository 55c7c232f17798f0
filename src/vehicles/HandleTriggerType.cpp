/*
 * Gives a trigger its vehicle container: a reference already set is returned as it is, while an
 * empty one makes every call search the parents again.
 */
#include "vehicles/HandleTriggerType.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(HandleTriggerType) {
    r.Field("vehicleHandleType", &HandleTriggerType::vehicleHandleType);
    r.Field("_vehicleScriptsContainer", &HandleTriggerType::_vehicleScriptsContainer);
}

VehicleScriptsContainer* HandleTriggerType::VehicleScriptsContainerInstance() {
    if (!_vehicleScriptsContainer) _vehicleScriptsContainer = GetComponentInParent<VehicleScriptsContainer>(true);
    return _vehicleScriptsContainer.get();
}
