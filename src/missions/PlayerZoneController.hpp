#pragma once
// The playable area of a mission: past the warning distance from its centre the player is
// told to turn back, past the dead-zone distance the player dies (once, for good).
#include "engine/Reflect.hpp"

#include <cstdint>

enum class AreaZoneType : int32_t { None = 0, Safe = 1, Warning = 2, Dead = 3 };

class PlayerZoneController : public engine::Component {
    SKY_COMPONENT(PlayerZoneController, engine::Component)
public:
    engine::Ref<engine::GameObject> targetObjectToGetDistanceFrom;
    float warningDistance = 700.f;
    float deadZoneDistance = 900.f;
    float distanceFromTarget = 0.f;
    AreaZoneType currentZone = AreaZoneType::None;
    bool isDeadEventCalled = false;

    void Update() override;
    void OnDisable() override;

private:
    void SetZone(AreaZoneType zone);
};
