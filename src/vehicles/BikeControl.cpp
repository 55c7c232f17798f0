#include "vehicles/BikeControl.hpp"

#include "core/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "vehicles/BikeComponents.hpp"

SKY_DEFINE_COMPONENT(BikeControl) {
    r.Field("crashed", &BikeControl::crashed);
    r.Method("Crashed", &BikeControl::Crashed);
}

void BikeControl::Crashed() {
    crashed = true;
    if (auto* registry = GetComponentInParent<VehicleScriptsContainer>())
        if (BikeComponents* parts = registry->twoWheeler.bikeComponents.get()) parts->driving = false;
}
