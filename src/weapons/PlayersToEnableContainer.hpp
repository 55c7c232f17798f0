#pragma once
// The showroom's character models: only the player's current character is shown.
#include "engine/Reflect.hpp"

#include <vector>

class PlayersToEnableContainer : public engine::Component {
    SKY_COMPONENT(PlayersToEnableContainer, engine::Component)
public:
    std::vector<engine::Ref<engine::GameObject>> players;
    float delay = 0;

    void EnableCurrentPlayer();
    void DisableAllPlayers();
    void OnEnable() override;
};
