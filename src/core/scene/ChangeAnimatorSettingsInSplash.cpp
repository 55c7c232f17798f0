/*
 * Defines the component with an empty registration: no fields and no methods.
 */
#include "core/scene/ChangeAnimatorSettingsInSplash.hpp"

SKY_DEFINE_COMPONENT(ChangeAnimatorSettingsInSplash) {}
