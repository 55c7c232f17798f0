#pragma once
// Once the intro cut-scene object has gone, the quality level drops to 0 and the loading
// object shows; it acts once.
#include "engine/Reflect.hpp"

class GamePlayload : public engine::Component {
    SKY_COMPONENT(GamePlayload, engine::Component)
public:
    engine::Ref<engine::GameObject> CutSceneEnd;
    engine::Ref<engine::GameObject> loading;
    bool value = true;

    void Update() override;
};
