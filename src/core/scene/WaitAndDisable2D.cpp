/*
 * Registers the subclass, which adds no fields of its own.
 */
#include "core/scene/WaitAndDisable2D.hpp"

SKY_DEFINE_COMPONENT(WaitAndDisable2D) {}
