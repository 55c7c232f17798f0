#pragma once
// Carried by floor tiles of the close-combat framework's levels; it has no behaviour.
#include "engine/Reflect.hpp"

class TilingFloorTrigger : public engine::Component {
    SKY_COMPONENT(TilingFloorTrigger, engine::Component)
};
