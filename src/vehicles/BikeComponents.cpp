#include "vehicles/BikeComponents.hpp"

#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(BikeComponents) {
    r.Field("driverInstance", &BikeComponents::driverInstance);
    r.Field("driving", &BikeComponents::driving);
}
