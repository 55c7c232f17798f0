/*
 * Registers the component type with no fields or methods of its own.
 */
#include "core/scene/TilingFloorTrigger.hpp"

SKY_DEFINE_COMPONENT(TilingFloorTrigger) {}
