#pragma once
// Registers with its channel while enabled and answers a raise with its response.
#include "core/base/GameEvent.hpp"
#include "engine/Reflect.hpp"

class GameEventListener : public engine::Component {
    SKY_COMPONENT(GameEventListener, engine::Component)
public:
    engine::AssetRef<GameEvent> gameEvent;
    engine::Event<> response;

    void OnEnable() override;
    void OnDisable() override;
    void OnEventRaised();
};
