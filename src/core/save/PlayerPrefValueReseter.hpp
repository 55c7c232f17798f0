#pragma once
// Deletes one saved key when it is enabled (a designer's reset switch in a scene).
#include "engine/Reflect.hpp"

#include <string>

class PlayerPrefValueReseter : public engine::Component {
    SKY_COMPONENT(PlayerPrefValueReseter, engine::Component)
public:
    std::string playerPrefsKeyToReset;

    void OnEnable() override;
};
