/*
 * Passes the component's start, enable and disable on to the radio singleton, looked up again on
 * each call because it may be absent; no state is kept here.
 */
#include "vehicles/VehicleControlsUiController.hpp"

#include "vehicles/SongsController.hpp"

SKY_DEFINE_COMPONENT(VehicleControlsUiController) {}

void VehicleControlsUiController::Start() {
    if (SongsController* radio = SongsController::Instance()) radio->PlaySong();
}

void VehicleControlsUiController::OnEnable() {
    if (SongsController* radio = SongsController::Instance()) radio->OnEnableCallBack();
}

void VehicleControlsUiController::OnDisable() {
    if (SongsController* radio = SongsController::Instance()) radio->OnDisableCallBack();
}
