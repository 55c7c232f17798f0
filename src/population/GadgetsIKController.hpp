#pragma once
// Hand and foot targets on a gadget: the gadget the character rides now, set by the gadget as
// it is switched on. The limb targets themselves come with the gadgets' posture.
#include "engine/Reflect.hpp"

class Gadget;

class GadgetsIKController : public engine::Component {
    SKY_COMPONENT(GadgetsIKController, engine::Component)
public:
    engine::Ref<Gadget> currentGadget;
};
