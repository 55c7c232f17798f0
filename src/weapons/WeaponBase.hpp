#pragma once
// An empty member of the gun family: no fields, no behaviour.
#include "engine/Reflect.hpp"

class WeaponBase : public engine::Component {
    SKY_COMPONENT(WeaponBase, engine::Component)
};
