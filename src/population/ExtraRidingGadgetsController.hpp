#pragma once
// The riding gadgets of a non-player character: the brain switches one kind on for a
// wandering character and all of them off for any other behaviour. A gadget put away within
// 10 m of the player and in view leaves a rideable vehicle of its kind where it was.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"

#include <vector>

class Gadget;
namespace engine {
class Animator;
}

class ExtraRidingGadgetsController : public engine::Component {
    SKY_COMPONENT(ExtraRidingGadgetsController, engine::Component)
public:
    std::vector<engine::Ref<Gadget>> gadgets;
    engine::Ref<engine::Animator> animator;

    // Every gadget of that kind on (with the riding pose), every other off.
    void EnableGadget(GadgetType type);
    void DisableAllGadgets();
    // Whether putting this gadget away now leaves its rideable behind.
    static bool LeavesRideable(const Gadget& gadget);
    static constexpr float kLeaveRideableWithin = 10.f;
};
