// The game flow's side of the news from below: each handler makes the call its raiser used to
// make on the flow (or the call timer), with the same look-up and the same null checks.
#include "core/base/GameSignals.hpp"
#include "core/flow/CallReceiverController.hpp"
#include "core/flow/GameController.hpp"
#include "core/flow/SceneLoader.hpp"
#include "engine/Runtime.hpp"
#include "engine/Log.hpp"

namespace {

// Looked up at each signal and not kept, because the handlers are connected before a controller
// need exist and may outlast one.
GameController* Flow() { return GameController::Instance(); }

// The lambda runs during static initialisation, which connects the handlers once per program run.
// The returned true merely gives the constant a value.
const bool connected = [] {
    GameSignals::RestartRequested().AddListener([](const engine::GameObject* about) {
        if (GameController* flow = Flow())
            flow->RestartScene();
        else
            engine::Log::Warning(about, "no game-flow controller in the scene; the player's death restarts nothing");
    });
    // The flag picks between entering and leaving the mode, so one signal serves both directions.
    GameSignals::ShootingModeRequested().AddListener([](bool on) {
        if (GameController* flow = Flow()) on ? flow->EnableShootingMode() : flow->DisableShootingMode();
    });
    GameSignals::SwimmingModeRequested().AddListener([](bool on) {
        if (GameController* flow = Flow()) on ? flow->EnableSwimmingMode() : flow->DisableSwimmingMode();
    });
    GameSignals::FlyingModeOffRequested().AddListener([] {
        if (GameController* flow = Flow()) flow->DisableFlyingMode();
    });
    // Hanging up is also what starts the mission, through DisconnectCall.
    GameSignals::CallHangUpRequested().AddListener([] {
        if (GameController* flow = Flow()) flow->DisconnectCall();
    });
    GameSignals::StuntLevelStartRequested().AddListener([] {
        if (GameController* flow = Flow()) flow->StartStuntLevel();
    });
    GameSignals::WebThrowRequested().AddListener([] {
        if (GameController* flow = Flow()) flow->ThrowWeb();
    });
    GameSignals::AdsOnVehiclePickupToggleRequested().AddListener([] {
        if (GameController* flow = Flow()) flow->AssignValueToDoShowAdsOnvehiclePickupToggle();
    });
    // True sets the caps of the device's memory tier; false sets them to zero and clears vehicles.
    GameSignals::PopulationCapsRequested().AddListener([](bool doPopulateCity) {
        if (GameController* flow = Flow()) flow->InitializePublicValueWRTRam(doPopulateCity);
    });
    // The flow loads the level saved at this moment and does not advance the number itself.
    GameSignals::LevelPassed().AddListener([] {
        if (GameController* flow = Flow()) flow->CurrentLevelCompleted();
    });
    // Static, so it works without a flow controller in the scene.
    GameSignals::PostProcessingVolumeRequested().AddListener(
        [](int index) { GameController::ActivatePostProcessingVolume(index); });
    // The answer comes back through the reference; without a call timer the asker's own initial
    // value stands.
    GameSignals::AirplaneModeAsked().AddListener([](bool& on) {
        if (CallReceiverController* timer = CallReceiverController::Instance()) on = timer->airplaneModeFlag;
    });
    // Sets the loader's wait to 1 and does not start a load itself.
    GameSignals::LoadingScreenSkipRequested().AddListener([] {
        if (SceneLoader* loader = engine::FindObjectOfType<SceneLoader>()) loader->waitTimeToLoad = 1.f;
    });
    // Accepting plays the mission's voice line; the level changes later, at the hang-up.
    GameSignals::CallAcceptRequested().AddListener([] {
        if (GameController* flow = Flow()) flow->CallIsAccepted_StartLevel();
    });
    // Rejecting arms the timer for another call.
    GameSignals::CallRejectRequested().AddListener([] {
        if (GameController* flow = Flow()) flow->RejectCall();
    });
    GameSignals::CheatCodeDialled().AddListener([](int64_t number) {
        if (GameController* flow = Flow()) flow->InstantiateOnCheatCode(number);
    });
    // The timer reads the flag when its delay runs out, so a change during the countdown still
    // counts for the pending call.
    GameSignals::AirplaneModeSet().AddListener([](bool on) {
        if (CallReceiverController* timer = CallReceiverController::Instance()) timer->airplaneModeFlag = on;
    });
    GameSignals::ExitGameRequested().AddListener([] {
        if (GameController* flow = Flow()) flow->ExitGameConfirmed();
    });
    return true;
}();

}  // namespace
