/*
 * Registers the shared base of the entry triggers, without any fields.
 */
#include "vehicles/HandleTriggerTypeBase.hpp"

SKY_DEFINE_COMPONENT(HandleTriggerTypeBase) {}
