#pragma once
// The common mark of a vehicle's entry trigger; a vehicle carries one among its children.
#include "engine/Reflect.hpp"

class HandleTriggerTypeBase : public engine::Component {
    SKY_COMPONENT(HandleTriggerTypeBase, engine::Component)
};
