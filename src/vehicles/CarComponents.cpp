#include "vehicles/CarComponents.hpp"

#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(CarComponents) {
    r.Field("driverInstance", &CarComponents::driverInstance);
    r.Field("driving", &CarComponents::driving);
}
