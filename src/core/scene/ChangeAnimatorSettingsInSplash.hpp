#pragma once
// Carried by the splash scene's animator object; it has no behaviour.
#include "engine/Reflect.hpp"

class ChangeAnimatorSettingsInSplash : public engine::Component {
    SKY_COMPONENT(ChangeAnimatorSettingsInSplash, engine::Component)
};
