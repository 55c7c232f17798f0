// The shared records of a vehicle's parts (declared with the shared enumerations), reflected here
// where the part types are known.
#include "core/base/EnumsClass.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/VehicleControl.hpp"

SKY_DEFINE_RECORD(FourWheeler) {
    r.Field("vehicleControl", &FourWheeler::vehicleControl);
    r.Field("carComponents", &FourWheeler::carComponents);
}

SKY_DEFINE_RECORD(TwoWheeler) {
    r.Field("bikeControl", &TwoWheeler::bikeControl);
    r.Field("bikeComponents", &TwoWheeler::bikeComponents);
}
