#pragma once
// Hand and foot targets of a two-wheeler or gadget.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class TwoWheelerHandReferences : public engine::Component {
    SKY_COMPONENT(TwoWheelerHandReferences, engine::Component)
};
