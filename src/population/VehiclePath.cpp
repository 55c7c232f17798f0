#include "population/VehiclePath.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(VehiclePath) {
    r.Field("firstNode", &VehiclePath::firstNode);
    r.Field("pathColor", &VehiclePath::pathColor);
}
