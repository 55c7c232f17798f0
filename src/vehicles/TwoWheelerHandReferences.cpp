#include "vehicles/TwoWheelerHandReferences.hpp"

SKY_DEFINE_COMPONENT(TwoWheelerHandReferences) {}
