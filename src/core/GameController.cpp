/*
 * Takes the gameplay scene from one level to the next: a screen fade, removal of the old
 * LevelController objects, then a template name for LoadLevelFromResourcesAndInstantiate. The
 * saved current level picks the template at start and after completion: a mission level below
 * FirstOpenLevel, else the generic level with a timer for the next call. That mission starts in
 * DisconnectCall, not when the call is accepted. Mission start, cancel and completion are
 * coroutines that replace one another, and they look the registry up again after their waits.
 * RestartScene works apart from them and reloads the whole scene.
 */
#include "core/GameController.hpp"

#include "core/CallReceiverController.hpp"
#include "core/CoroutineExtensions.hpp"
#include "core/FadeInOutController.hpp"
#include "core/GameObjectsContainer.hpp"
#include "core/GameStateController.hpp"
#include "core/PlayerCharacterScriptsContainer.hpp"
#include "core/PlayerPrefsHandler.hpp"
#include "core/SceneLoader.hpp"
#include "core/TimeManager.hpp"
#include "core/UIObjectsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/render/Volume.hpp"
#include "missions/LevelController.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"
#include "missions/RateUsPannelHandler.hpp"
#include "player/PlayerAdvanceController.hpp"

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
    r.Method("CurrentLevelCompleted", &G::CurrentLevelCompleted);
    r.Method("CancelMission", &G::CancelMission);
    r.Method("RestartScene", &G::RestartScene);
    r.Method("CheckForRateUs", &G::CheckForRateUs);
    r.Method("LoadLevelFromResourcesAndInstantiate", &G::LoadLevelFromResourcesAndInstantiate);
    r.Method("InitializePostProcessingVolume_WRTRam", &G::InitializePostProcessingVolume_WRTRam);
    r.Method("DestroyIntancedLevel", &G::DestroyIntancedLevel);
    r.Method("DestroyAllLevelsInTheScene", &G::DestroyAllLevelsInTheScene);
}

namespace {

PlayerAdvanceController* ModeController() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    return player ? player->playerAdvanceController.get() : nullptr;
}

GameObjectsContainer* Registry() { return GameObjectsContainer::Instance(); }

}  // namespace

// ---------------------------------------------------------------- helpers

int GameController::FirstOpenLevel() {
    GameStateController* state = GameStateController::Instance();
    return state ? state->cutSceneLevelsToAutoStart : 1;
}

// With 12 names in the registry, 0 to 11 pass while -1 and 12 fail. The answer is also false
// without a registry, so it covers both reasons for having no mission to load.
bool GameController::IsMissionIndex(int level) {
    GameObjectsContainer* registry = Registry();
    return registry && level >= 0 && level < static_cast<int>(registry->levelsPrefabsNameStrings.size());
}

// Leaves out the template load: a flow ends once it has asked for its level, while the load may
// run on. StartStuntLevel therefore checks IsLevelLoading as well.
bool GameController::IsLevelFlowRunning() const {
    return PostDisconnectCallCoroutine.IsRunning() || PostCancelMissionCoroutine.IsRunning() ||
           levelCompleteCoroutineReference.IsRunning();
}

// Callers run this before starting their own flow; in the other order it would stop the new one
// too. A template load under way is not in the list and carries on.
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
        engine::Report::Game()["callDelay"] = timer->timeDelayToStartCall;
    }
}

void GameController::Fade(float waitInBlack) {
    if (FadeInOutController* fader = FadeInOutController::Instance())
        fader->AutoFadeInOut(1.f, waitInBlack, true);
    else
        engine::Log::WarningOnce("flow-fader", "no screen fader in the scene; levels change in plain sight");
}

// Both parameters are taken by value because the coroutine keeps them in its own frame: the caller
// has returned by the time fn runs.
engine::Routine GameController::GameTimeCall(float seconds, std::function<void()> fn) {
    co_await engine::WaitForSeconds(seconds);
    fn();
}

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
    if (timeManager && timeManager->targetFrameRateAfterSlowMotion < 1.f)
        timeManager->targetFrameRateAfterSlowMotion = 1.f;
    GameStateController* state = GameStateController::Instance();
    // A pause can hold the scale below 1 as well, so a paused game is left alone. The fixed step
    // goes back to its base together with the scale.
    if (engine::Time::timeScale() < 1.f && !(state && state->IsTimeScalePaused)) {
        engine::Time::SetTimeScale(1.f);
        engine::Time::SetFixedDeltaTime(TimeManager::kBaseFixedStep);
    }
}

// ---------------------------------------------------------------- levels

bool GameController::LoadLevelFromResourcesAndInstantiate(const std::string& assetName) {
    if (levelLoadCoroutine.IsRunning()) {
        engine::Log::Info(this, "a level is already loading; ignored the request for " + assetName);
        engine::Report::Note("level load ignored", assetName);
        return false;
    }
    levelLoadCoroutine = StartCoroutine(LoadLevelRoutine(assetName));
    return true;
}

// The name is a copy because it is used again after the wait, when a caller's temporary such as
// "StuntLevel7" is gone.
engine::Routine GameController::LoadLevelRoutine(std::string assetName) {
    engine::Report::Note("level requested", assetName);
    engine::AssetRequestPtr request = engine::Assets::LoadTemplateAsync(assetName);
    co_await std::static_pointer_cast<engine::AsyncOperation>(request);
    // A missing asset has been reported by the engine; the scene stays without a level.
    if (!request->found) co_return;
    if (engine::Assets::Instantiate(assetName)) {
        SetLoadedLevel(assetName);
        engine::Report::Note("level loaded", assetName);
    }
}

void GameController::DestroyIntancedLevel() {
    if (LevelController* level = LevelController::Instance()) {
        engine::Destroy(level->gameObject());
        SetLoadedLevel("");
    }
}

void GameController::DestroyAllLevelsInTheScene() {
    bool any = false;
    for (LevelController* level : engine::FindObjectsOfType<LevelController>(true)) {
        // When DestroyIntancedLevel ran just before in the same frame, its level can still turn up
        // here. It is skipped so that it is not destroyed twice; its name has been cleared
        // already.
        if (level->gameObject()->IsDestroying()) continue;
        engine::Destroy(level->gameObject());
        any = true;
    }
    if (any) SetLoadedLevel("");
}

void GameController::InitializePostProcessingVolume_WRTRam() {
    GameObjectsContainer* registry = Registry();
    if (!registry) return;
    // Only the volume whose index equals the setting stays on: with three volumes and setting 1,
    // volumes 0 and 2 go off. A setting outside the list leaves none on.
    const int chosen = PlayerPrefsHandler::CurrentPostProcessingSettings();
    for (int i = 0; i < static_cast<int>(registry->postProcessingList.size()); ++i)
        if (engine::Volume* volume = registry->postProcessingList[i].get())
            volume->gameObject()->SetActive(i == chosen);
}

// ---------------------------------------------------------------- start-up

void GameController::Awake() {
    Singleton<GameController>::Awake();
    LiftDeathCap();
}

void GameController::Start() {
    InitializePostProcessingVolume_WRTRam();
    // TODO(device-tier): mobileMode of DeltaTimerPerformanceHandler = CurrentScriptQualitySettings.

    const int unlocked = PlayerPrefsHandler::LevelUnlocked();
    // Keeps the current level below the unlocked number: with 5 unlocked, a saved 5 becomes 4.
    // With 0 unlocked, the max gives 0 instead of -1.
    if (PlayerPrefsHandler::CurrentLevel() >= unlocked)
        PlayerPrefsHandler::SetCurrentLevel(std::max(0, unlocked - 1));

    const int level = PlayerPrefsHandler::CurrentLevel();
    GameObjectsContainer* registry = Registry();
    if (!registry) {
        engine::Log::Error(this, "no GameObjectsContainer in the scene; no level to load");
        return;
    }
    // From the threshold on, the generic level is loaded and the mission waits for a phone call.
    // Below it, the mission level is loaded straight away with no call timer. A level that fits
    // neither case loads nothing.
    if (level >= FirstOpenLevel()) {
        LoadLevelFromResourcesAndInstantiate(registry->genericLevelsPrefabString);
        ArmCallTimer(30.f, 90.f);
        Invoke("CheckForRateUs", 30.f);
    } else if (IsMissionIndex(level)) {
        LoadLevelFromResourcesAndInstantiate(registry->levelsPrefabsNameStrings[level]);
    }
}

// ---------------------------------------------------------------- the mission call

void GameController::StartPhoneCalling() {
    PlayerAdvanceController* mode = ModeController();
    if (!mode) return;
    mode->TakeMobileOutOfPocket();
    GameObjectsContainer* registry = Registry();
    if (MobilePhoneInterfaceController* phone = registry ? registry->mobilePhoneInterfaceController.get() : nullptr)
        phone->OpenPanel(MobileInterfacePanelType::IncomingCall);
    SetCallState("ringing");
}

// No level is loaded here, whatever the name says: the call is marked accepted and a voice object
// switched on, and DisconnectCall starts the mission later.
void GameController::CallIsAccepted_StartLevel() {
    if (PlayerAdvanceController* mode = ModeController()) mode->CallAccepted();
    SetCallState("accepted");
    GameObjectsContainer* registry = Registry();
    if (!registry) return;
    // An unlocked level of 4 gives index 0 and 6 gives index 2, while 3 gives -1 and no voice. An
    // index past the end of the list is silent too.
    const int line = PlayerPrefsHandler::LevelUnlocked() - 4;
    if (line >= 0 && line < static_cast<int>(registry->levelsVocalSoundList.size()))
        if (engine::GameObject* voice = registry->levelsVocalSoundList[line].get()) voice->SetActive(true);
}

void GameController::RejectCall() {
    // ArmCallTimer sets the state to "waiting", so "rejected" has to be written after it; in the
    // other order it would be overwritten at once.
    ArmCallTimer(60.f, 120.f);
    SetCallState("rejected");
}

void GameController::DisconnectCall() {
    Fade(10.f);
    if (PlayerAdvanceController* mode = ModeController()) mode->CallRejected();
    SetCallState("ended");
    StopLevelFlows();
    PostDisconnectCallCoroutine = StartCoroutine(MissionStartRoutine());
}

engine::Routine GameController::MissionStartRoutine() {
    // Read once before the waits, so the mission that loads is the one that was current when the
    // flow began. If it is not a mission index, the flow ends before anything is destroyed and the
    // present level stays.
    const int level = PlayerPrefsHandler::CurrentLevel();
    if (!IsMissionIndex(level)) co_return;
    engine::Report::Note("mission start", level);
    DestroyIntancedLevel();
    co_await engine::WaitForEndOfFrame();
    DestroyAllLevelsInTheScene();
    co_await engine::WaitForSeconds(1.f);
    if (GameObjectsContainer* registry = Registry())
        LoadLevelFromResourcesAndInstantiate(registry->levelsPrefabsNameStrings[level]);
}

// ---------------------------------------------------------------- stunts, pass, cancel

void GameController::StartStuntLevel() {
    // Unlike the mission flows, a stunt start gives way to what is in progress instead of stopping
    // it. Nothing has been changed yet at this point, so the press can simply be repeated.
    if (IsLevelLoading() || IsLevelFlowRunning()) {
        engine::Log::Info(this, "a level is already on its way; the stunt level waits for another press");
        engine::Report::Note("stunt start ignored");
        return;
    }
    GameStateController* state = GameStateController::Instance();
    GameObjectsContainer* registry = Registry();
    // Stored before the old level goes, because CancelMission puts the player back here when a
    // side level is left.
    if (state && registry)
        if (engine::Transform* player = registry->CurrentPlayer().PlayerTransform())
            state->playerPositionBeforeStartingStuntMode = player->position();

    Fade(10.f);
    if (PlayerAdvanceController* mode = ModeController()) mode->CallRejected();
    DestroyIntancedLevel();
    DestroyAllLevelsInTheScene();

    int n = PlayerPrefsHandler::CurrentStuntLevel();
    const int most = state ? state->maxStuntLevelsInGame : 20;
    // Past the last stunt level one is drawn at random: with most at 20, a saved 21 gives a number
    // from 1 to 20, as the upper bound of Range is exclusive. The saved number is not changed.
    if (n > most) n = engine::Random::Range(1, most + 1);
    LoadLevelFromResourcesAndInstantiate(kStuntLevelPrefix + std::to_string(n));
}

void GameController::CurrentLevelCompleted() {
    Fade(10.f);
    StopLevelFlows();
    levelCompleteCoroutineReference = StartCoroutine(LevelCompleteRoutine());
}

engine::Routine GameController::LevelCompleteRoutine() {
    // The old level goes once the loading panel hides it.
    while (GameStateController* state = GameStateController::Instance()) {
        // Without a fader the loading picture could stay away and the loop would never end, so
        // that case goes on at once. A scene without a GameStateController leaves through the loop
        // condition.
        if (state->IsLoadingImageEnabled() || !FadeInOutController::Instance()) break;
        co_await engine::WaitForFixedUpdate();
    }
    DestroyIntancedLevel();
    co_await engine::WaitForEndOfFrame();
    DestroyAllLevelsInTheScene();
    GameObjectsContainer* registry = Registry();
    if (!registry) co_return;
    const int level = PlayerPrefsHandler::CurrentLevel();
    if (level < FirstOpenLevel()) {
        if (IsMissionIndex(level)) LoadLevelFromResourcesAndInstantiate(registry->levelsPrefabsNameStrings[level]);
    } else {
        LoadLevelFromResourcesAndInstantiate(registry->genericLevelsPrefabString);
        ArmCallTimer(60.f, 120.f);
        Invoke("CheckForRateUs", 30.f);
    }
}

void GameController::CancelMission() {
    const float now = engine::Time::time();
    // After a cancel accepted at 18 seconds, one at 25 is ignored (7 is below 10) and one at 28
    // goes through. An ignored cancel does not move the stored time, so repeated presses cannot
    // prolong the lock-out.
    if (now - lastTimeCancelMission < kCancelLockOut) {
        engine::Report::Note("mission cancel ignored");
        return;
    }
    lastTimeCancelMission = now;
    engine::Report::Note("mission cancel");

    GameStateController* state = GameStateController::Instance();
    const bool sideLevel = state && state->CurrentSelectedMode != GameModeType::OpenWorld;
    if (sideLevel) {
        // The callback captures nothing and looks both objects up again, because either may be
        // gone a second later.
        AfterGameTime(1.f, [] {
            GameStateController* gs = GameStateController::Instance();
            GameObjectsContainer* registry = GameObjectsContainer::Instance();
            if (!gs || !registry) return;
            if (engine::Transform* player = registry->CurrentPlayer().PlayerTransform())
                player->SetPosition(gs->playerPositionBeforeStartingStuntMode);
        });
    }
    Fade(5.f);
    StopLevelFlows();
    PostCancelMissionCoroutine =
        StartCoroutine(CancelMissionRoutine(IsMissionIndex(PlayerPrefsHandler::CurrentLevel()), sideLevel));
}

engine::Routine GameController::CancelMissionRoutine(bool missionsLeft, bool leavingSideLevel) {
    // With every mission done only a stunt or racing level has somewhere to go back to.
    if (!missionsLeft && !leavingSideLevel) co_return;
    DestroyIntancedLevel();
    co_await engine::WaitForEndOfFrame();
    DestroyAllLevelsInTheScene();
    co_await engine::WaitForSeconds(1.f);
    if (GameObjectsContainer* registry = Registry())
        LoadLevelFromResourcesAndInstantiate(registry->genericLevelsPrefabString);
    // Leaving a stunt level with every mission done brings back the generic level but no further
    // call, as no mission is left to offer.
    if (missionsLeft) ArmCallTimer(60.f, 120.f);
}

// ---------------------------------------------------------------- restart and rate-us

void GameController::RestartScene() {
    if (!isSceneLoadingCalled) restartCoroutine = StartCoroutine(RestartRoutine());
    // TODO(vehicles): PauseRadio of the vehicle radio.
}

engine::Routine GameController::RestartRoutine() {
    isSceneLoadingCalled = true;
    engine::Report::Note("scene restart");
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* controls = ui->TouchControlsMainCanvas.get()) controls->SetActive(false);
    // TODO(radar): EnableSystem(false) of the radar system.
    if (FadeInOutController* fader = FadeInOutController::Instance()) fader->AutoFadeInOut(1.f, 20.f, true);

    // Counted in real time, since a lowered or paused time scale would stretch or stall a count in
    // game time. Started at 100 with the default 30, the wait gives up at 130.
    const float started = engine::Time::realtimeSinceStartup();
    while (true) {
        GameObjectsContainer* registry = Registry();
        SceneLoader* loader = registry ? registry->sceneLoader.get() : nullptr;
        // Looked up anew on each pass because the loader may become active late. This test
        // precedes the time-out, so an active loader is used even with a time-out of 0.
        if (loader && loader->gameObject()->activeInHierarchy()) {
            isSceneLoadingCalled = true;
            // The pause flag is cleared first because LiftDeathCap leaves a paused time scale
            // alone; otherwise the lowered scale would be carried into the reload.
            if (GameStateController* state = GameStateController::Instance()) state->IsTimeScalePaused = false;
            LiftDeathCap();
            loader->LoadScene();
            co_return;
        }
        if (engine::Time::realtimeSinceStartup() - started >= sceneLoaderWaitTimeOut) break;
        co_await engine::WaitForEndOfFrame();
    }
    engine::Log::Error(this, "the scene loader never became active; reloading the gameplay scene without it");
    if (GameStateController* state = GameStateController::Instance()) state->IsTimeScalePaused = false;
    LiftDeathCap();
    engine::SceneManager::LoadScene(PlayerPrefsHandler::gamePlaySceneName);
}

void GameController::CheckForRateUs() {
    // Invoke calls this well after it was scheduled, so the level and the rating are tested now,
    // when the panel would open.
    if (PlayerPrefsHandler::CurrentLevel() < FirstOpenLevel() || RateUsPannelHandler::IsUserRated()) return;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* panel = ui->rateUsPanel.get()) panel->SetActive(true);
}
