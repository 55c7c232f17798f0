#pragma once
// Marks its object to survive scene loads when it is created.
#include "engine/Reflect.hpp"

class DontDestroyOnLoadInstance : public engine::Component {
    SKY_COMPONENT(DontDestroyOnLoadInstance, engine::Component)
public:
    void Awake() override;
};
