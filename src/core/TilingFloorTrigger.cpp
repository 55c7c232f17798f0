/*
 * Gives the component an empty reflection body, without named members.
 */
#include "core/TilingFloorTrigger.hpp"

SKY_DEFINE_COMPONENT(TilingFloorTrigger) {}
