#pragma once
// A mission (or stunt) marker in the open world: walking into it offers the next mission with
// its reward and description, or the stunt run. It goes once every mission is done.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"

class LevelToStartPointInMap : public engine::Component {
    SKY_COMPONENT(LevelToStartPointInMap, engine::Component)
public:
    GameModeType levelModeType = GameModeType::OpenWorld;

    void Start() override;
    void ShowUI();
    void HideUI();
};
