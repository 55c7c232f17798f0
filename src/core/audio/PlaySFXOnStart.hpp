#pragma once
// Plays the named sound at its position when it starts.
#include "engine/Reflect.hpp"

#include <string>

class PlaySFXOnStart : public engine::Component {
    SKY_COMPONENT(PlaySFXOnStart, engine::Component)
public:
    std::string sfx;
    void Start() override;
};
