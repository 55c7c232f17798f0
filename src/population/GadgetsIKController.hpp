#pragma once
// On the character's animated object: in the IK pass, the gadget the character rides now holds
// its hands and feet (the gadget sets itself here as it is switched on; one switched off is let
// go at the next pass).
#include "engine/Reflect.hpp"

class Gadget;

class GadgetsIKController : public engine::Component {
    SKY_COMPONENT(GadgetsIKController, engine::Component)
public:
    engine::Ref<Gadget> currentGadget;

    void OnAnimatorIK(int layerIndex) override;
};
