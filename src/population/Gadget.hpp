#pragma once
// One riding gadget under a character (skateboard, flying skateboard, hoverboard, scooter):
// switched on, it puts its rider in the riding pose and off root motion.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"

class AICharacterScriptsContainer;

class Gadget : public engine::Component {
    SKY_COMPONENT(Gadget, engine::Component)
public:
    GadgetType gadgetType = GadgetType::Skateboard;
    engine::Ref<AICharacterScriptsContainer> aICharacterScriptsContainer;

    void Init();
    void OnEnable() override;
};
