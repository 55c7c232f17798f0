#pragma once
// Wakes a group of characters at once toward the player (bound to a scene or level event).
#include "engine/Reflect.hpp"

#include <vector>

class AIAdvanceController;

class AwakeAllChildsSenses : public engine::Component {
    SKY_COMPONENT(AwakeAllChildsSenses, engine::Component)
public:
    std::vector<engine::Ref<AIAdvanceController>> aiAdvanceControllers;

    void AwakeAllControllersSenses();
};
