#pragma once
// Places a player character at its position when it is created: the globally chosen
// template when there is one, else its own default.
#include "engine/Reflect.hpp"

class PlayerSpawnPoint : public engine::Component {
    SKY_COMPONENT(PlayerSpawnPoint, engine::Component)
public:
    engine::TemplateRef defaultPlayerPrefab;

    void Awake() override;
    engine::GameObject* loadPlayer(const engine::TemplateRef& playerPrefab);
};
