/*
 * Registers a component that exposes no fields or methods to reflection.
 */
#include "core/ChangeAnimatorSettingsInSplash.hpp"

SKY_DEFINE_COMPONENT(ChangeAnimatorSettingsInSplash) {}
