/*
 * Runs the game's level flow: picks the level from the saved progress, takes the player through
 * the mission call, and swaps levels on start, pass, cancel or side-level entry. Each swap fades
 * the screen, destroys the old level and goes through LoadLevel, which allows one load at a time.
 * Three stored coroutine handles keep one flow pending, since a newer mission, pass or cancel flow
 * stops the earlier one. The rest passes player modes, web throws, dialled vehicles, population
 * caps and ad settings on to their controllers, doing without those that are absent.
 */
#include "core/flow/GameController.hpp"


#include "core/base/CoroutineExtensions.hpp"
#include "core/base/Extensions.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/flow/CallReceiverController.hpp"
#include "core/flow/SceneLoader.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "core/settings/DeltaTimerPerformanceHandler.hpp"
#include "core/settings/HardCoreSystemSettingsController.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/Volume.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Toggle.hpp"
#include "missions/CheatsCodePrefabsContainer.hpp"
#include "missions/LevelController.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"
#include "missions/QuorvexSystem.hpp"
#include "missions/RateUsPannelHandler.hpp"
#include "player/Grappling.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitState.hpp"
#include "player/WallClimbingController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "services/ShowAdsController.hpp"
#include "vehicles/DriveVehicle.hpp"
#include "vehicles/SongsController.hpp"

#include <cstdlib>
#include <limits>
#include <vector>

SKY_DEFINE_COMPONENT(GameController) {
    using G = GameController;
    Singleton<G>::ReflectSingleton(r);
    r.Field("lastTimeCancelMission", &G::lastTimeCancelMission);
    r.Field("sceneLoaderWaitTimeOut", &G::sceneLoaderWaitTimeOut);
    r.Method("StartPhoneCalling", &G::StartPhoneCalling);
    r.Method("CallIsAccepted_StartLevel", &G::CallIsAccepted_StartLevel);
    r.Method("RejectCall", &G::RejectCall);
    r.Method("DisconnectCall", &G::DisconnectCall);
    r.Method("StartStuntLevel", &G::StartStuntLevel);
    r.Method("StartRacingLevel", &G::StartRacingLevel);
    r.Method("CurrentLevelCompleted", &G::CurrentLevelCompleted);
    r.Method("CancelMission", &G::CancelMission);
    r.Method("RestartScene", &G::RestartScene);
    // Start and LevelCompleteRoutine invoke this method by its string name, so a rename has to
    // cover those strings too.
    r.Method("CheckForRateUs", &G::CheckForRateUs);
    r.Method("LoadLevelFromResourcesAndInstantiate", &G::LoadLevelFromResourcesAndInstantiate);
    r.Method("InitializePostProcessingVolume_WRTRam", &G::InitializePostProcessingVolume_WRTRam);
    r.Method("DestroyIntancedLevel", &G::DestroyIntancedLevel);
    r.Method("DestroyAllLevelsInTheScene", &G::DestroyAllLevelsInTheScene);
    r.Method("EnableShootingMode", &G::EnableShootingMode);
    r.Method("DisableShootingMode", &G::DisableShootingMode);
    r.Method("EnableFlyingMode", &G::EnableFlyingMode);
    r.Method("DisableFlyingMode", &G::DisableFlyingMode);
    r.Method("EnableSwimmingMode", &G::EnableSwimmingMode);
    r.Method("DisableSwimmingMode", &G::DisableSwimmingMode);
    r.Method("SetCombatMovementType", &G::SetCombatMovementType);
    r.Method("ThrowWeb", &G::ThrowWeb);
    r.Method("InitializePublicValueWRTRam", &G::InitializePublicValueWRTRam);
    r.Method("ResetCurrentPlayerPosition", &G::ResetCurrentPlayerPosition);
    r.Method("AssignValueToDoShowAdsOnvehiclePickupToggle", &G::AssignValueToDoShowAdsOnvehiclePickupToggle);
    r.Method("ToggleAdsOnVehiclePickUp", &G::ToggleAdsOnVehiclePickUp);
    r.Method("ShowAdOnAdsSettingPanel", &G::ShowAdOnAdsSettingPanel);
    r.Method("ExitGameConfirmed", &G::ExitGameConfirmed);
}

namespace {

// Returns null without logging, for callers that can go on without the player; the mode buttons
// use ModeControllerFor, which reports the gap.
PlayerAdvanceController* ModeController() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    return player ? player->playerAdvanceController.get() : nullptr;
}

GameObjectsContainer* Registry() { return GameObjectsContainer::Instance(); }

}  // namespace

// ---------------------------------------------------------------- helpers

int GameController::FirstOpenLevel() {
    // Saved levels from this number on are played in the open world; lower ones load their mission
    // directly. Without a state controller the border is 1.
    GameStateController* state = GameStateController::Instance();
    return state ? state->cutSceneLevelsToAutoStart : 1;
}

// Guards the indexing of levelsPrefabsNameStrings. False also when there is no registry, so
// callers can treat both cases as having no mission.
bool GameController::IsMissionIndex(int level) {
    GameObjectsContainer* registry = Registry();
    return registry && level >= 0 && level < static_cast<int>(registry->levelsPrefabsNameStrings.size());
}

// Covers the three flows that lead up to a level load. The load itself has its own handle,
// levelLoadCoroutine.
bool GameController::IsLevelFlowRunning() const {
    return PostDisconnectCallCoroutine.IsRunning() || PostCancelMissionCoroutine.IsRunning() ||
           levelCompleteCoroutineReference.IsRunning();
}

// Leaves levelLoadCoroutine alone: a load that has already begun runs to its end.
void GameController::StopLevelFlows() {
    // Only one level comes next: the latest flow decides which.
    for (engine::RoutineHandle* h :
         {&PostDisconnectCallCoroutine, &PostCancelMissionCoroutine, &levelCompleteCoroutineReference})
        if (h->IsRunning()) StopCoroutine(*h);
}

void GameController::ArmCallTimer(float minimum, float maximum) {
    if (CallReceiverController* timer = CallReceiverController::Instance()) {
        timer->StartCounterToReceiveCall(minimum, maximum);
        SetCallState("waiting");
        // The delay was drawn inside StartCounterToReceiveCall, so it can be reported only after
        // that call.
        engine::Report::Game()["callDelay"] = timer->timeDelayToStartCall;
    }
}

// The fade starts here and is not awaited; callers time their own steps. Without a fader the level
// change still goes ahead.
void GameController::Fade(float waitInBlack) {
    if (FadeInOutController* fader = FadeInOutController::Instance())
        fader->AutoFadeInOut(1.f, waitInBlack, true);
    else
        engine::Log::WarningOnce("flow-fader", "no screen fader in the scene; levels change in plain sight");
}

// The function is taken by value so that the coroutine keeps its own copy; a reference could
// dangle once the caller has returned.
engine::Routine GameController::GameTimeCall(float seconds, std::function<void()> fn) {
    co_await engine::WaitForSeconds(seconds);
    fn();
}

// Prefers the shared coroutine host and falls back to a routine on this controller when the scene
// has none.
void GameController::AfterGameTime(float seconds, std::function<void()> fn) {
    if (CoroutineExtensions* host = CoroutineExtensions::Instance())
        host->ReturnEventAfterTime(seconds, std::move(fn));
    else
        StartCoroutine(GameTimeCall(seconds, std::move(fn)));
}

void GameController::SetCallState(const char* state) {
    engine::Report::Game()["call"] = state;
    engine::Report::Note(std::string("call ") + state);
}

void GameController::SetLoadedLevel(const std::string& name) {
    loadedLevelName = name;
    engine::Report::Game()["loadedLevel"] = name;
}

void GameController::LiftDeathCap() {
    // The player's death caps the time scale for the dying scene only.
    TimeManager* timeManager = TimeManager::Instance();
    // Raised only when below 1, so a higher target set elsewhere is kept.
    if (timeManager && timeManager->targetFrameRateAfterSlowMotion < 1.f)
        timeManager->targetFrameRateAfterSlowMotion = 1.f;
    GameStateController* state = GameStateController::Instance();
    // A paused game keeps its scale, since lifting it here would end the pause. Callers that mean
    // to leave the pause clear IsTimeScalePaused first.
    if (engine::Time::timeScale() < 1.f && !(state && state->IsTimeScalePaused)) {
        engine::Time::SetTimeScale(1.f);
        // The physics step goes back together with the scale, so that the two stay matched.
        engine::Time::SetFixedDeltaTime(TimeManager::kBaseFixedStep);
    }
}

// ---------------------------------------------------------------- levels

bool GameController::LoadLevelFromResourcesAndInstantiate(const std::string& assetName) {
    // No move to the spawn point: the player stays where the scene has put it.
    return LoadLevel(assetName, false);
}

// A request made during a load is dropped, not queued, and false tells the caller so. True means
// only that loading has begun; a missing asset shows up later, inside the routine.
bool GameController::LoadLevel(const std::string& assetName, bool onSpawnPoint) {
    if (levelLoadCoroutine.IsRunning()) {
        engine::Log::Info(this, "a level is already loading; ignored the request for " + assetName);
        engine::Report::Note("level load ignored", assetName);
        return false;
    }
    levelLoadCoroutine = StartCoroutine(LoadLevelRoutine(assetName, onSpawnPoint));
    return true;
}

// The name is passed by value because the routine goes on after the caller's string may be gone.
engine::Routine GameController::LoadLevelRoutine(std::string assetName, bool onSpawnPoint) {
    engine::Report::Note("level requested", assetName);
    engine::AssetRequestPtr request = engine::Assets::LoadTemplateAsync(assetName);
    // Awaited through its base type, while request keeps the full type so that found can be read
    // afterwards.
    co_await std::static_pointer_cast<engine::AsyncOperation>(request);
    // A missing asset has been reported by the engine; the scene stays without a level.
    if (!request->found) co_return;
    engine::GameObject* level = engine::Assets::Instantiate(assetName);
    if (!level) co_return;
    // Recorded only once the level exists, so a failed load leaves the earlier name untouched.
    SetLoadedLevel(assetName);
    engine::Report::Note("level loaded", assetName);
    // The level it replaced took the ground away: left where it fell, the player would drop
    // through the new one for ever.
    engine::Transform* spawn = onSpawnPoint ? level->transform()->FindDeep("SpawnPoint") : nullptr;
    // Fetched after the wait, because the controlled player may have changed while the asset was
    // loading.
    GameObjectsContainer* registry = Registry();
    engine::Transform* player = registry ? registry->CurrentPlayer().PlayerTransform() : nullptr;
    // A level without a SpawnPoint, or a scene without a player, counts as loaded all the same;
    // just the move is left out.
    if (spawn && player) {
        TransformExtensions::PlacePlayer(player, spawn->position());
        PlayerReport::NoteAbout("player placed", player->gameObject(), {{"level", assetName}});
    }
}

// Removes the one level the singleton knows; DestroyAllLevelsInTheScene takes care of the others.
void GameController::DestroyIntancedLevel() {
    if (LevelController* level = LevelController::Instance()) {
        engine::Destroy(level->gameObject());
        SetLoadedLevel("");
    }
}

void GameController::DestroyAllLevelsInTheScene() {
    bool any = false;
    for (LevelController* level : engine::FindObjectsOfType<LevelController>(true)) {
        // Levels already on their way out are skipped, so a sweep right after DestroyIntancedLevel
        // does not destroy them twice.
        if (level->gameObject()->IsDestroying()) continue;
        engine::Destroy(level->gameObject());
        any = true;
    }
    // The recorded name stays when nothing was destroyed here.
    if (any) SetLoadedLevel("");
}

void GameController::InitializePostProcessingVolume_WRTRam() {
    GameObjectsContainer* registry = Registry();
    if (!registry || registry->postProcessingList.empty()) return;
    // The memory tier supplies the default for a player with no usable saved choice.
    const int tierDefault =
        HardCoreSystemSettingsController::RowFor(HardCoreSystemSettingsController::GetCurrentRamType()).postProcessing;
    ActivatePostProcessingVolume(PlayerPrefsHandler::GetSavedIndex(
        "PostProcessingSettings", 0, registry->postProcessingList.size(), tierDefault));
}

// Switches one volume on and the others off: with three volumes and index 1, entries 0 and 2 go
// dark. An index outside the list turns all of them off.
void GameController::ActivatePostProcessingVolume(int index) {
    GameObjectsContainer* registry = Registry();
    if (!registry) return;
    for (int i = 0; i < static_cast<int>(registry->postProcessingList.size()); ++i)
        if (engine::Volume* volume = registry->postProcessingList[i].get())
            volume->gameObject()->SetActive(i == index);
}

// ---------------------------------------------------------------- start-up

void GameController::Awake() {
    Singleton<GameController>::Awake();
    // The time scale is global and outlives a scene, so a scene entered after a death would
    // otherwise begin in slow motion.
    LiftDeathCap();
}

// Order matters: the saved level and the unlocked count are mended first, and only then is the
// level read to choose what to load.
void GameController::Start() {
    InitializePostProcessingVolume_WRTRam();
    if (DeltaTimerPerformanceHandler* intervals = DeltaTimerPerformanceHandler::Instance()) {
        // Without a list of tiers the intervals keep their defaults whatever is saved.
        const int tierDefault =
            HardCoreSystemSettingsController::RowFor(HardCoreSystemSettingsController::GetCurrentRamType())
                .scriptQuality;
        intervals->SetQualitySetting(intervals->currentQuality.empty()
                                         ? PlayerPrefsHandler::CurrentScriptQualitySettings()
                                         : PlayerPrefsHandler::GetSavedIndex("CurrentScriptQualitySettings", 0,
                                                                             intervals->currentQuality.size(),
                                                                             tierDefault));
    }

    // The level picks a template by index: a negative one (a damaged or foreign store) would
    // leave the scene without any level, so it reads as the first.
    const int saved = PlayerPrefsHandler::GetSavedIndex("CurrentLevel", 0, std::numeric_limits<int>::max(), 0);
    // Written back only when mending changed it, which spares the store a needless write.
    if (saved != PlayerPrefsHandler::CurrentLevel()) PlayerPrefsHandler::SetCurrentLevel(saved);
    // A damaged count of unlocked levels (none, or negative) keeps the level the player is on,
    // and is saved mended so that later readers agree.
    const int unlocked =
        PlayerPrefsHandler::GetSavedNumber("LevelUnlocked", 1, 1, std::numeric_limits<int>::max(), saved + 1);
    // Compares with the raw stored number. For example, a stored count of 0 with saved level 6 is
    // mended to 7, so level 6 remains open.
    if (engine::PrefStore::Global().GetInt("LevelUnlocked", 1) != unlocked)
        PlayerPrefsHandler::SetLevelUnlocked(unlocked);
    // Levels count from 0 and unlocked is a count, so the highest open level is unlocked - 1. With
    // 3 unlocked, a saved level 5 becomes 2.
    if (PlayerPrefsHandler::CurrentLevel() >= unlocked)
        PlayerPrefsHandler::SetCurrentLevel(std::max(0, unlocked - 1));

    const int level = PlayerPrefsHandler::CurrentLevel();
    GameObjectsContainer* registry = Registry();
    if (!registry) {
        engine::Log::Error(this, "no GameObjectsContainer in the scene; no level to load");
        return;
    }
    // Tested before the mission list, because an open-world level number can also be a valid
    // mission index; that mission then starts through a phone call.
    if (level >= FirstOpenLevel()) {
        LoadLevelFromResourcesAndInstantiate(registry->genericLevelsPrefabString);
        // The first call comes after 30 to 90 seconds; rejecting, passing or cancelling arms a
        // longer delay of 60 to 120.
        ArmCallTimer(30.f, 90.f);
        Invoke("CheckForRateUs", 30.f);
    } else if (IsMissionIndex(level)) {
        LoadLevelFromResourcesAndInstantiate(registry->levelsPrefabsNameStrings[level]);
    }
}

// ---------------------------------------------------------------- the mission call

void GameController::StartPhoneCalling() {
    PlayerAdvanceController* mode = ModeController();
    // Without the player's mode controller nothing rings, and the reported call state keeps its
    // old value.
    if (!mode) return;
    // The phone is taken out first, then its incoming-call panel is opened.
    mode->TakeMobileOutOfPocket();
    GameObjectsContainer* registry = Registry();
    if (MobilePhoneInterfaceController* phone = registry ? registry->mobilePhoneInterfaceController.get() : nullptr)
        phone->OpenPanel(MobileInterfacePanelType::IncomingCall);
    SetCallState("ringing");
}

void GameController::CallIsAccepted_StartLevel() {
    if (PlayerAdvanceController* mode = ModeController()) mode->CallAccepted();
    SetCallState("accepted");
    GameObjectsContainer* registry = Registry();
    if (!registry) return;
    // The voice lines begin with the fourth unlocked level: 4 gives entry 0 and 6 gives entry 2.
    // Smaller counts come out negative and play nothing.
    const int line = PlayerPrefsHandler::LevelUnlocked() - 4;
    if (line >= 0 && line < static_cast<int>(registry->levelsVocalSoundList.size()))
        if (engine::GameObject* voice = registry->levelsVocalSoundList[line].get()) voice->SetActive(true);
}

void GameController::RejectCall() {
    ArmCallTimer(60.f, 120.f);
    // Must follow ArmCallTimer, which reports "waiting"; in this order the report ends on
    // "rejected".
    SetCallState("rejected");
}

// Ends the talk and starts the mission: the fade hides the scene while MissionStartRoutine swaps
// the levels.
void GameController::DisconnectCall() {
    Fade(10.f);
    if (PlayerAdvanceController* mode = ModeController()) mode->CallRejected();
    SetCallState("ended");
    // Stops the older flow before its handle is overwritten; afterwards nothing could stop it, and
    // two flows would each load a level.
    StopLevelFlows();
    PostDisconnectCallCoroutine = StartCoroutine(MissionStartRoutine());
}

engine::Routine GameController::MissionStartRoutine() {
    // Read once, before the waits, so a change of the saved level during them does not alter which
    // mission starts.
    const int level = PlayerPrefsHandler::CurrentLevel();
    // With no mission at this index the routine ends before destroying anything, so the present
    // level stays.
    if (!IsMissionIndex(level)) co_return;
    engine::Report::Note("mission start", level);
    DestroyIntancedLevel();
    // Lets the frame finish before the sweep, which then looks for levels other than the one the
    // singleton named.
    co_await engine::WaitForEndOfFrame();
    DestroyAllLevelsInTheScene();
    co_await engine::WaitForSeconds(1.f);
    // True places the player at the mission's spawn point once the level exists.
    if (GameObjectsContainer* registry = Registry()) LoadLevel(registry->levelsPrefabsNameStrings[level], true);
}

// ---------------------------------------------------------------- stunts, pass, cancel

void GameController::StartStuntLevel() { StartSideLevel(GameModeType::Stunt); }

void GameController::StartRacingLevel() { StartSideLevel(GameModeType::Racing); }

// Shared by stunt and racing levels, which differ in the saved number, the upper limit and the
// asset prefix. It does not change CurrentSelectedMode itself.
void GameController::StartSideLevel(GameModeType mode) {
    const bool racing = mode == GameModeType::Racing;
    // Checked before anything is destroyed: LoadLevel would refuse a second request, and a pending
    // flow would later remove the side level and load its own.
    if (IsLevelLoading() || IsLevelFlowRunning()) {
        engine::Log::Info(this, racing ? "a level is already on its way; the racing level waits for another press"
                                       : "a level is already on its way; the stunt level waits for another press");
        engine::Report::Note(racing ? "racing start ignored" : "stunt start ignored");
        return;
    }
    GameStateController* state = GameStateController::Instance();
    GameObjectsContainer* registry = Registry();
    // Started from inside a stunt or racing level, the way back stays the city's: the spot in
    // the level being left means nothing once it is gone.
    if (state && registry && state->CurrentSelectedMode == GameModeType::OpenWorld)
        if (engine::Transform* player = registry->CurrentPlayer().PlayerTransform())
            state->playerPositionBeforeStartingStuntMode = player->position();

    Fade(10.f);
    // Puts away a phone call that may be open, by the same call as a hang-up, but without starting
    // the mission.
    if (PlayerAdvanceController* mode = ModeController()) mode->CallRejected();
    DestroyIntancedLevel();
    DestroyAllLevelsInTheScene();

    int n = racing ? PlayerPrefsHandler::CurrentRacingLevel() : PlayerPrefsHandler::CurrentStuntLevel();
    // Without a state controller 20 levels are assumed for either kind.
    const int most = state ? (racing ? state->maxRacingLevelsInGame : state->maxStuntLevelsInGame) : 20;
    // Past the last level one of them at random; a saved number below 1 (a damaged store)
    // starts at the first.
    if (n > most) n = engine::Random::Range(1, most + 1);
    // Runs after the random pick, so it also catches a saved 0 or a negative number, which the
    // upper limit lets through.
    if (n < 1) n = 1;
    // The asset name is the prefix with the number appended, so level 3 ends in "3".
    LoadLevel((racing ? kRacingLevelPrefix : kStuntLevelPrefix) + std::to_string(n), true);
}

// Takes the saved level as it stands; whoever reports the pass has to have advanced the number
// before the routine reads it.
void GameController::CurrentLevelCompleted() {
    Fade(10.f);
    StopLevelFlows();
    levelCompleteCoroutineReference = StartCoroutine(LevelCompleteRoutine());
}

engine::Routine GameController::LevelCompleteRoutine() {
    // The old level goes once the loading panel hides it.
    while (GameStateController* state = GameStateController::Instance()) {
        // Without a fader no loading panel is on its way, so the wait ends at once instead of
        // holding the level change for ever. The loop also ends when there is no state controller.
        if (state->IsLoadingImageEnabled() || !FadeInOutController::Instance()) break;
        co_await engine::WaitForFixedUpdate();
    }
    DestroyIntancedLevel();
    co_await engine::WaitForEndOfFrame();
    DestroyAllLevelsInTheScene();
    GameObjectsContainer* registry = Registry();
    if (!registry) co_return;
    // Read after the wait, so progress saved while the screen was fading is included.
    const int level = PlayerPrefsHandler::CurrentLevel();
    if (level < FirstOpenLevel()) {
        // Before the open world the next mission follows directly, without a call. If the index
        // has no mission, nothing is loaded.
        if (IsMissionIndex(level)) LoadLevel(registry->levelsPrefabsNameStrings[level], true);
    } else {
        LoadLevel(registry->genericLevelsPrefabString, true);
        // Back in the open world, the next mission waits for a new call.
        ArmCallTimer(60.f, 120.f);
        Invoke("CheckForRateUs", 30.f);
    }
}

void GameController::CancelMission() {
    const float now = engine::Time::time();
    // Cancels within kCancelLockOut seconds of the last accepted one are dropped. A dropped press
    // does not move the stored time, so repeated pressing does not lengthen the lock.
    if (now - lastTimeCancelMission < kCancelLockOut) {
        engine::Report::Note("mission cancel ignored");
        return;
    }
    lastTimeCancelMission = now;
    engine::Report::Note("mission cancel");

    GameStateController* state = GameStateController::Instance();
    // Taken now and handed to the routine, because the mode may have changed by the time the waits
    // are over.
    const bool sideLevel = state && state->CurrentSelectedMode != GameModeType::OpenWorld;
    if (sideLevel) {
        // Takes the player back to the spot stored by StartSideLevel. The routine below therefore
        // loads the city without using its spawn point, which would move the player again.
        AfterGameTime(1.f, &TransformExtensions::PlacePlayerBackFromSideLevel);
    }
    Fade(5.f);
    StopLevelFlows();
    PostCancelMissionCoroutine =
        StartCoroutine(CancelMissionRoutine(IsMissionIndex(PlayerPrefsHandler::CurrentLevel()), sideLevel));
}

engine::Routine GameController::CancelMissionRoutine(bool missionsLeft, bool leavingSideLevel) {
    // With every mission done only a stunt or racing level has somewhere to go back to.
    if (!missionsLeft && !leavingSideLevel) co_return;
    // Same steps as a mission start: destroy, let the frame end, sweep up the rest, wait a second,
    // load.
    DestroyIntancedLevel();
    co_await engine::WaitForEndOfFrame();
    DestroyAllLevelsInTheScene();
    co_await engine::WaitForSeconds(1.f);
    // Back from a stunt or racing level the player is put where it was before.
    if (GameObjectsContainer* registry = Registry()) LoadLevel(registry->genericLevelsPrefabString, !leavingSideLevel);
    // Once every mission is done there is nothing left to call about, so the timer stays off.
    if (missionsLeft) ArmCallTimer(60.f, 120.f);
}

// ---------------------------------------------------------------- restart and rate-us

void GameController::RestartScene() {
    // The flag lets one restart through, however often the player's death is reported. The radio
    // below is paused on every call.
    if (!isSceneLoadingCalled) restartCoroutine = StartCoroutine(RestartRoutine());
    if (SongsController* radio = SongsController::Instance()) radio->PauseRadio();
}

engine::Routine GameController::RestartRoutine() {
    isSceneLoadingCalled = true;
    engine::Report::Note("scene restart");
    // Touch controls and radar go off first, so the player cannot act on a scene that is about to
    // be replaced.
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* controls = ui->TouchControlsMainCanvas.get()) controls->SetActive(false);
    if (QuorvexSystem* radar = QuorvexSystem::Instance()) radar->EnableSystem(false);
    if (FadeInOutController* fader = FadeInOutController::Instance()) fader->AutoFadeInOut(1.f, 20.f, true);

    // Real time, because the slow motion after a death would stretch the time-out.
    const float started = engine::Time::realtimeSinceStartup();
    while (true) {
        // Looked up on every pass: the loader may appear or become active while the routine waits.
        GameObjectsContainer* registry = Registry();
        SceneLoader* loader = registry ? registry->sceneLoader.get() : nullptr;
        if (loader && loader->gameObject()->activeInHierarchy()) {
            isSceneLoadingCalled = true;
            // Cleared before LiftDeathCap, which leaves a paused time scale as it is; the other
            // order could carry the pause into the new scene.
            if (GameStateController* state = GameStateController::Instance()) state->IsTimeScalePaused = false;
            LiftDeathCap();
            loader->LoadScene();
            co_return;
        }
        // Tested after the loader, so a loader that is ready gets used even when the time-out is
        // zero.
        if (engine::Time::realtimeSinceStartup() - started >= sceneLoaderWaitTimeOut) break;
        co_await engine::WaitForEndOfFrame();
    }
    engine::Log::Error(this, "the scene loader never became active; reloading the gameplay scene without it");
    if (GameStateController* state = GameStateController::Instance()) state->IsTimeScalePaused = false;
    LiftDeathCap();
    // The fallback skips the loader and its waiting time, which is better than leaving the player
    // in a scene that has ended.
    engine::SceneManager::LoadScene(PlayerPrefsHandler::gamePlaySceneName);
}

void GameController::CheckForRateUs() {
    // Checked when the delayed call arrives, not when it was scheduled, since the level or the
    // rating may have changed in those 30 seconds.
    if (PlayerPrefsHandler::CurrentLevel() < FirstOpenLevel() || RateUsPannelHandler::IsUserRated()) return;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* panel = ui->rateUsPanel.get()) panel->SetActive(true);
}

// ---------------------------------------------------------------- player-facing operations

namespace {

constexpr const char* kNoPlayer = "Player Transform is Null";
constexpr const char* kNoModeController = "PlayerAdvanceController Transform is Null";

// The mode controller for a mode button; logs which part is missing.
PlayerAdvanceController* ModeControllerFor(const GameController* flow, bool needsRegistry) {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    // needsRegistry affects only the message: either way a missing container gives null, but with
    // false it is logged as a missing mode controller.
    if (needsRegistry && !player) {
        engine::Log::Error(flow, kNoPlayer);
        return nullptr;
    }
    PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr;
    if (!mode) engine::Log::Error(flow, kNoModeController);
    return mode;
}

// Turns the player towards the camera's aim point, as every web throw does.
void FaceAimPoint(PlayerAdvanceController* mode) {
    // Does nothing without a camera rig or an aim point, so a throw still goes on, in the
    // direction the player already faces.
    CM_CameraController* rig = CM_CameraController::Instance();
    if (engine::Transform* aim = rig ? rig->cameraShootingPoint.get() : nullptr)
        mode->TurnToTargetDirection(aim, true, 10.f);
}

void SetThrowWebTrigger(PlayerCharacterScriptsContainer* player) {
    if (engine::Animator* animator = player->animator.get()) animator->SetTrigger("ThrowWeb");
}

// Without the rebuilt rotation's z; a degenerate result keeps the rotation it came from.
engine::Quaternion WithoutZ(const engine::Quaternion& q) {
    // Setting z to 0 breaks the unit length, hence the division below: (w 0.8, z 0.6) becomes
    // (0.8, 0), then the identity. A half turn about z has w = 0, leaving length 0, so the old
    // rotation is returned.
    engine::Quaternion out(q.w, q.x, q.y, 0.f);
    const float length = glm::length(out);
    if (!std::isfinite(length) || length < 1e-4f) return q;
    return out / length;
}

int DigitCount(int64_t value) {
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and negating
    // it as signed would overflow.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Starts at 1, so 0 counts as one digit; -1234 counts as four, the sign left out.
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

PlayerCharacterScriptsContainer* GameController::PCSCInstance() { return PlayerCharacterScriptsContainer::Instance(); }

void GameController::EnableShootingMode() {
    if (PlayerAdvanceController* mode = ModeControllerFor(this, true)) mode->EnableShootingMode();
}

void GameController::DisableShootingMode() {
    if (PlayerAdvanceController* mode = ModeControllerFor(this, true)) mode->DisableShootingMode();
}

void GameController::EnableFlyingMode() {
    if (PlayerAdvanceController* mode = ModeControllerFor(this, false)) mode->EnableFlyingMode();
}

void GameController::DisableFlyingMode() {
    if (PlayerAdvanceController* mode = ModeControllerFor(this, false)) mode->DisableFlyingMode();
}

void GameController::EnableSwimmingMode() {
    // Set before the mode changes, and even when no mode controller exists, so the state shows the
    // water in either case.
    if (GameStateController* state = GameStateController::Instance()) state->isGoingIntoWater = true;
    if (PlayerAdvanceController* mode = ModeControllerFor(this, false)) mode->EnableSwimmingMode();
}

void GameController::DisableSwimmingMode() {
    // Mirrors EnableSwimmingMode: the flag is cleared whether or not the mode can be left.
    if (GameStateController* state = GameStateController::Instance()) state->isGoingIntoWater = false;
    if (PlayerAdvanceController* mode = ModeControllerFor(this, false)) mode->DisableSwimmingMode();
}

void GameController::SetCombatMovementType() {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    engine::Dropdown* dropdown = ui ? ui->combatMovementTypeDropDown.get() : nullptr;
    GameStateController* state = GameStateController::Instance();
    if (!dropdown || !state) return;
    // Only the two fighting styles exist; anything else keeps the current one.
    if (dropdown->value == 0 || dropdown->value == 1)
        state->combatControllerType = static_cast<CombatControllerType>(dropdown->value);
}

void GameController::ThrowWeb() {
    PlayerCharacterScriptsContainer* player = PCSCInstance();
    PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr;
    // The target is whatever the mode controller currently records as hit; with none the throw is
    // dropped without a message.
    engine::Transform* hit = mode ? mode->currentlyHittedTransform.get() : nullptr;
    if (!hit) return;
    GameStateController* state = GameStateController::Instance();
    // The tag decides the kind of throw: a wall leads to climbing, a vehicle, enemy or draggable
    // object gets pulled, and other tags do nothing.
    const std::string& tag = hit->tag();
    if (tag == "Wall") {
        if (state) state->lastClimbingStopTime = engine::Time::time();
        WallClimbingController* climbing = player->wallClimbingController.get();
        if (!climbing) return;
        // Both values are copied before the check, so a rejected wall still leaves its hit point
        // and normal in the climbing controller.
        climbing->hittedNormal = mode->hittedNormal;
        climbing->hittedPosition = mode->hittedPosition;
        if (!WallClimbingController::CheckNormals(climbing->hittedNormal)) return;
        UnitState* unit = player->unitState.get();
        if (unit && unit->currentState == UNITSTATE::Climbing) {
            // From the wall the throw goes at once, without the animation.
            climbing->ResetClimbingControlInBetween();
            // Follows the climbing reset, so the web is thrown after the wall controls have been
            // cleared.
            if (Grappling* web = player->grapplingComponent.get()) web->ThrowWeb();
            FaceAimPoint(mode);
        } else {
            FaceAimPoint(mode);
            // Here the web is not thrown directly; the trigger starts the animation once the
            // player has been turned.
            SetThrowWebTrigger(player);
        }
    } else if (tag == "Vehicle" || tag == "Enemy" || tag == "Drageable") {
        if (state) state->lastClimbingStopTime = engine::Time::time();
        // Copied into the drag fields, so that a later hit changing hittedNormal and
        // hittedPosition does not alter this throw's target.
        mode->dragableHittedNormal = mode->hittedNormal;
        mode->dragableHittedPosition = mode->hittedPosition;
        FaceAimPoint(mode);
        SetThrowWebTrigger(player);
    }
}

void GameController::SetPlayerCharacterAtRunTime(engine::Transform* character) {
    if (!character) return;
    // Showing the mode's panel may enable another character (one nested in the HUD by bad
    // scene data), which would set the player again from inside this call without end.
    if (settingPlayer_) {
        engine::Log::Warning(this, "a character enabled while the controlled player is set is not made the player: " +
                                       character->gameObject()->name);
        return;
    }
    settingPlayer_ = true;
    // The destructor clears the flag on every way out, an exception included; a flag left set
    // would block all later player changes.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{settingPlayer_};
    CM_CameraConfig* config = character->GetComponent<CM_CameraConfig>();
    // A character without a config is taken as a walking one in combat mode, with no separate
    // look-at target.
    const CurrentPlayerStateEnum state = config ? config->targetedPlayerState : CurrentPlayerStateEnum::TPCombatMode;
    engine::Transform* lookAt = config ? config->lookAt.get() : nullptr;
    // The player is changed first, so that the camera and mode calls below already find the new
    // character in the registry.
    if (GameObjectsContainer* registry = Registry()) registry->CurrentPlayer().ChangeCurrentPlayer(character, state, lookAt);
    if (CM_CameraController* rig = CM_CameraController::Instance()) rig->SetCurrentCameraState(CameraState::TPSimpleCamera);
    DisableShootingMode();
    if (PlayerAdvanceController* mode = ModeController()) mode->UpdateLayers();
}

// ---------------------------------------------------------------- vehicles by dialled numbers

int64_t GameController::GetKeyAfterFormula(int64_t value, int numberOfDigits) {
    // Adds up the leading digits and subtracts 1: 1234 with two digits gives 1 + 2 - 1 = 2. A
    // minus sign uses up one of the places and adds nothing.
    const std::string text = std::to_string(value);
    int64_t key = -1;
    // Clamped at both ends: a negative count reads no digits and a large one stops at the end of
    // the text, so the key is -1 at least.
    const int n = std::min<int>(std::max(numberOfDigits, 0), static_cast<int>(text.size()));
    for (int i = 0; i < n; ++i)
        if (text[i] >= '0' && text[i] <= '9') key += text[i] - '0';
    return key;
}

// The length of the number chooses the list and its leading digits the entry. On false the outputs
// are not to be used; besides a missing container, that means an unlisted length or an empty list.
bool GameController::PickCheatCodeAsset(int64_t dialledNumber, std::string& assetName, bool& isHelicopter) {
    CheatsCodePrefabsContainer* codes = CheatsCodePrefabsContainer::Instance();
    if (!codes) return false;
    const int digits = DigitCount(dialledNumber);
    const std::vector<std::string>* list = nullptr;
    switch (digits) {
        case 4: list = &codes->carPrefabsStrings; break;
        case 5: list = &codes->bikesPrefabsStrings; break;
        case 6: list = &codes->cyclePrefabsStrings; break;
        case 7: list = &codes->gadgetPrefabsStrings; break;
        case 8: list = &codes->heliCopterPrefabsStrings; break;
        default: return false;
    }
    if (list->empty()) {
        engine::Log::Warning("no vehicles listed for dialled numbers of " + std::to_string(digits) + " digits");
        return false;
    }
    const int64_t count = static_cast<int64_t>(list->size());
    // The last two digits do not count: 1234 and 1299 both give key 2, which in a list of five is
    // entry 2.
    const int64_t key = GetKeyAfterFormula(dialledNumber, digits - 2);
    // Never a negative entry, whatever the key.
    assetName = (*list)[static_cast<size_t>(((key % count) + count) % count)];
    isHelicopter = digits == 8;
    return true;
}

void GameController::InstantiateOnCheatCode(int64_t dialledNumber) { StartCoroutine(CheatCodeRoutine(dialledNumber)); }

engine::Routine GameController::CheatCodeRoutine(int64_t dialledNumber) {
    // The player is looked up after this wait, so the vehicle appears where the player stands
    // then, not where the number was dialled.
    co_await engine::WaitForSeconds(4.f);
    GameObjectsContainer* registry = Registry();
    engine::Transform* player = registry ? registry->CurrentPlayer().PlayerTransform() : nullptr;
    if (!player) co_return;
    std::string assetName;
    bool helicopter = false;
    if (!PickCheatCodeAsset(dialledNumber, assetName, helicopter)) co_return;
    const engine::Vector3 forward = player->forward();
    engine::Vector3 position = player->position() + forward * 4.f + engine::Vector3(0, 2, 0);
    // Added to the offset above, so a helicopter appears 14 units ahead and 14 up, against 4 and 2
    // for the others.
    if (helicopter) position += forward * 10.f + engine::Vector3(0, 12, 0);
    LoadVehiclesFromResourcesAndInstantiate(assetName, position, player->rotation());
}

void GameController::LoadVehiclesFromResourcesAndInstantiate(const std::string& assetName,
                                                             const engine::Vector3& position,
                                                             const engine::Quaternion& rotation) {
    StartCoroutine(LoadVehicleRoutine(assetName, position, rotation));
}

// All three arguments are copies, since the routine outlives CheatCodeRoutine's local name and
// position.
engine::Routine GameController::LoadVehicleRoutine(std::string assetName, engine::Vector3 position,
                                                   engine::Quaternion rotation) {
    engine::AssetRequestPtr request = engine::Assets::LoadTemplateAsync(assetName);
    co_await std::static_pointer_cast<engine::AsyncOperation>(request);
    // A missing asset has been reported by the engine.
    if (!request->found) co_return;
    if (engine::Assets::Instantiate(assetName, position, rotation))
        engine::Report::Note("vehicle spawned", {{"asset", assetName}, {"position", {position.x, position.y, position.z}}});
}

// ---------------------------------------------------------------- population caps

int GameController::CurrentRamTier() { return static_cast<int>(HardCoreSystemSettingsController::GetCurrentRamType()); }

// Sets the limits for the memory tier or empties the streets. The return inside the first branch
// keeps the despawning below for the second.
void GameController::InitializePublicValueWRTRam(bool doPopulateCity) {
    AIContoller* population = AIContoller::Instance();
    if (!population) {
        engine::Log::WarningOnce("flow-population", "no population manager in the scene; no limits set");
        return;
    }
    if (doPopulateCity) {
        const int tier = CurrentRamTier();
        const auto [vehicles, pedestrians] = HardCoreSystemSettingsController::PopulationLimitsFor(tier);
        population->SetMaxHumanAndPublicValues(vehicles, pedestrians);
        engine::Report::Note("population capped", {{"tier", HardCoreSystemSettingsController::TierName(static_cast<RamType>(tier))},
                                                   {"vehicles", vehicles},
                                                   {"pedestrians", pedestrians}});
        return;
    }
    population->SetMaxHumanAndPublicValues(0, 0);
    // Over a copy: a despawn may take its vehicle out of the list, which would skip the next
    // entry (and with it the stop at a vehicle without culling).
    const std::vector<engine::Ref<engine::GameObject>> vehicles = population->vehicleInstancedList;
    for (const engine::Ref<engine::GameObject>& entry : vehicles) {
        engine::GameObject* vehicle = entry.get();
        // The copied references do not promise living objects: an entry that has become null is
        // skipped and the sweep goes on.
        if (!vehicle) continue;
        auto* culling = vehicle->GetComponent<DistanceFromPlayerController>();
        auto* driver = vehicle->GetComponent<AIVehicle>();
        // Ends the whole sweep, not just this entry, so vehicles listed after it stay.
        if (!culling || !driver) break;
        // The vehicle the player drives is spared, or it would vanish from under the player.
        if (driver->vehicleStatus != VehicleStatus::Player) culling->DisableAICharacter(false);
    }
}

// ---------------------------------------------------------------- the rest

void GameController::PlayerStartWithVehicle(engine::GameObject* vehicle) {
    PlayerCharacterScriptsContainer* player = PCSCInstance();
    if (DriveVehicle* drive = player ? player->driveVehicle.get() : nullptr) drive->PlayerStartWithVehicle(vehicle);
}

void GameController::ResetCurrentPlayerPosition() {
    GameObjectsContainer* registry = Registry();
    engine::Transform* player = registry ? registry->CurrentPlayer().PlayerTransform() : nullptr;
    if (!player) return;
    // Lifted by 2 units before the rotation is corrected, to give a stuck or overturned player
    // room above the ground.
    player->SetPosition(player->position() + engine::Vector3(0, 2, 0));
    player->SetRotation(WithoutZ(player->rotation()));
}

void GameController::AssignValueToDoShowAdsOnvehiclePickupToggle() {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    engine::Toggle* toggle = ui ? ui->doShowAdsOnVehiclePickupToggle.get() : nullptr;
    GameStateController* state = GameStateController::Instance();
    // Without a notice: the toggle's own change handler flips the setting.
    if (toggle && state) toggle->SetIsOnWithoutNotify(state->doShowAdsOnVehiclePickup);
}

// Moves the last-shown time back by more than the delay, so the interval counts as over: with a
// delay of 60 it goes back 61 seconds.
void GameController::ForceInterstitial() {
    ShowAdsController* ads = ShowAdsController::Instance();
    if (!ads) return;
    ads->lastTimeInterstitialAdCalled -= ads->interstitialAdDelayTime + 1.f;
    ads->ShowInterstitialAd(!ads->isAdmobLimited, false);
}

void GameController::ToggleAdsOnVehiclePickUp() {
    // Comes before the state check, so the ad is requested even when there is no setting to flip.
    ForceInterstitial();
    GameStateController* state = GameStateController::Instance();
    if (!state) return;
    state->doShowAdsOnVehiclePickup = !state->doShowAdsOnVehiclePickup;
    // Tested after the flip, so the saved count grows when the option is switched off and not when
    // it is switched on.
    if (!state->doShowAdsOnVehiclePickup)
        PlayerPrefsHandler::SetShowAdsOnVehiclePickupToggleChangedCount(
            PlayerPrefsHandler::ShowAdsOnVehiclePickupToggleChangedCount() + 1);
}

void GameController::ShowAdOnAdsSettingPanel() { ForceInterstitial(); }

void GameController::ExitGameConfirmed() {
    // Noted before quitting, so that the report can still take the entry.
    engine::Report::Note("exit");
    engine::Runtime::Get().Quit();
}
