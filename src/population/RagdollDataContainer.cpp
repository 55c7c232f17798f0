#include "population/RagdollDataContainer.hpp"

SKY_DEFINE_COMPONENT(RagdollDataContainer) {}
