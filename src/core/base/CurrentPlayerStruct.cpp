/*
 * Switches which object the player controls and keeps the state, the state before it and the
 * camera rig in step. ChangeCurrentPlayer stores the transforms before it calls SetState, so
 * listeners of onStateChanged already read the new player.
 */
#include "core/base/CurrentPlayerStruct.hpp"

#include "core/camera/CM_CameraController.hpp"

SKY_DEFINE_RECORD(CurrentPlayerStruct) {
    using C = CurrentPlayerStruct;
    r.Field("onStateChanged", &C::onStateChanged);
    r.Field("onPlayerTransformChanged", &C::onPlayerTransformChanged);
    r.Field("_state", &C::_state);
    r.Field("_lastState", &C::_lastState);
    r.Field("_playerTransform", &C::_playerTransform);
    r.Field("_toLookAtTransform", &C::_toLookAtTransform);
}

void CurrentPlayerStruct::SetState(CurrentPlayerStateEnum value) {
    if (value == _state) return;
    // Saved before the overwrite and before the event: going from TPCombatMode to Driving,
    // listeners read Driving with TPCombatMode as the last state.
    _lastState = _state;
    _state = value;
    onStateChanged.Invoke();
}

void CurrentPlayerStruct::SetLastState(CurrentPlayerStateEnum value) {
    if (value != _lastState) _lastState = value;
}

void CurrentPlayerStruct::ChangeCurrentPlayer(engine::Transform* newPlayer, CurrentPlayerStateEnum newState,
                                              engine::Transform* lookAt) {
    _playerTransform = newPlayer;
    if (lookAt) {
        _toLookAtTransform = lookAt;
        if (auto* rig = CM_CameraController::Instance()) rig->SetLookAtTransform(lookAt, false);
    }
    if (newState != CurrentPlayerStateEnum::None) SetState(newState);
    // Comes after the state event, and it runs even when the state stayed the same.
    if (auto* rig = CM_CameraController::Instance()) rig->SetFollowTransform(_playerTransform.get(), true);
}
