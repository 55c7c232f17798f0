#pragma once
// Camera target settings of a character or vehicle.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"

class CM_CameraConfig : public engine::Component {
    SKY_COMPONENT(CM_CameraConfig, engine::Component)
public:
    // What the camera should follow and look at for this object.
    engine::Ref<engine::Transform> follow;
    engine::Ref<engine::Transform> lookAt;
    // The player state these settings are meant for; vehicles say Driving.
    CurrentPlayerStateEnum targetedPlayerState = CurrentPlayerStateEnum::TPCombatMode;
    engine::Vector3 offset{0, 0, 0};
    // Apply `offset` when this object becomes the camera's follow target; vehicles set it.
    bool forceOverrideValues = false;
};
