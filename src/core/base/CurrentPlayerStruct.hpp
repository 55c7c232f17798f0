#pragma once
// What the player controls now (the character, or the vehicle, helicopter or horse it
// rides), the camera's look-at target and the player's state with the state before it.
#include "core/base/EnumsClass.hpp"
#include "engine/Event.hpp"
#include "engine/Transform.hpp"

struct CurrentPlayerStruct {
    SKY_RECORD(CurrentPlayerStruct)
public:
    // Raised after every change of State.
    engine::Event<> onStateChanged;
    // For designer wiring; nothing in the game raises it.
    engine::Event<> onPlayerTransformChanged;

    CurrentPlayerStateEnum State() const { return _state; }
    // A different value moves the old state to LastState and raises onStateChanged;
    // an equal value changes nothing.
    void SetState(CurrentPlayerStateEnum value);
    CurrentPlayerStateEnum LastState() const { return _lastState; }
    void SetLastState(CurrentPlayerStateEnum value);
    engine::Transform* PlayerTransform() const { return _playerTransform.get(); }
    engine::Transform* ToLookAtTransform() const { return _toLookAtTransform.get(); }
    // True unless driving (the helicopter and the horse count as on foot).
    bool IsOnFoot() const { return _state != CurrentPlayerStateEnum::Driving; }

    // In order: the followed transform, the look-at target when one is given, the state
    // unless it is None, then the camera rig's follow target.
    void ChangeCurrentPlayer(engine::Transform* newPlayer, CurrentPlayerStateEnum newState,
                             engine::Transform* lookAt = nullptr);

    CurrentPlayerStateEnum _state = CurrentPlayerStateEnum::TPCombatMode;
    CurrentPlayerStateEnum _lastState = CurrentPlayerStateEnum::TPCombatMode;
    engine::Ref<engine::Transform> _playerTransform;
    engine::Ref<engine::Transform> _toLookAtTransform;
};
