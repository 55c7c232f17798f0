/*
 * Supplies the seat's rider names from the population's two-wheeler list, or null when no
 * population exists.
 */
#include "vehicles/BikeComponents.hpp"

#include "population/AIContoller.hpp"

SKY_DEFINE_COMPONENT(BikeComponents) {}

const std::vector<std::string>* BikeComponents::DriverNames() const {
    AIContoller* population = AIContoller::Instance();
    return population ? &population->twoWheelerDriverPrefabsStrings : nullptr;
}
