#pragma once
// The flow of the gameplay scene: which level is loaded at start, the mission call, mission
// start, stunt levels, mission pass and cancel, the restart after death, the rate-us check.
// No per-frame work: the scene start, the phone, the HUD, the level controller, the call
// timer and the player's death start everything.
//
// One level exists at a time. A level load that is asked for while another is under way is
// ignored; starting one level flow (mission start, cancel, completion) stops the others.
#include "core/Singleton.hpp"

#include <functional>
#include <string>

class GameController : public Singleton<GameController> {
    SKY_COMPONENT(GameController, Singleton<GameController>)
public:
    engine::RoutineHandle PostCancelMissionCoroutine;
    // Game seconds of the last accepted cancel.
    float lastTimeCancelMission = 0.f;
    engine::RoutineHandle PostDisconnectCallCoroutine;
    engine::RoutineHandle levelCompleteCoroutineReference;
    // A scene restart is under way; only a new scene (a new controller) clears it.
    bool isSceneLoadingCalled = false;

    // Real seconds the restart waits for the scene loader before reloading on its own.
    float sceneLoaderWaitTimeOut = 30.f;

    static constexpr float kCancelLockOut = 10.f;
    static constexpr const char* kStuntLevelPrefix = "StuntLevel";

    void Awake() override;
    void Start() override;

    void StartPhoneCalling();
    void CallIsAccepted_StartLevel();
    void RejectCall();
    void DisconnectCall();
    void StartStuntLevel();
    void CurrentLevelCompleted();
    void CancelMission();
    void RestartScene();
    void CheckForRateUs();
    // Starts loading the named level template; false when ignored (a load is under way).
    bool LoadLevelFromResourcesAndInstantiate(const std::string& assetName);
    void InitializePostProcessingVolume_WRTRam();
    void DestroyIntancedLevel();
    void DestroyAllLevelsInTheScene();

    // A level template is being read or built.
    bool IsLevelLoading() const { return levelLoadCoroutine.IsRunning(); }
    // A mission start, cancel or completion is on its way to its level.
    bool IsLevelFlowRunning() const;
    // The template name of the level this controller last created; empty once destroyed.
    const std::string& LoadedLevelName() const { return loadedLevelName; }

private:
    engine::Routine LoadLevelRoutine(std::string assetName);
    engine::Routine MissionStartRoutine();
    engine::Routine CancelMissionRoutine(bool missionsLeft, bool leavingSideLevel);
    engine::Routine LevelCompleteRoutine();
    engine::Routine RestartRoutine();
    engine::Routine GameTimeCall(float seconds, std::function<void()> fn);

    void ArmCallTimer(float minimum, float maximum);
    void Fade(float waitInBlack);
    void StopLevelFlows();
    void AfterGameTime(float seconds, std::function<void()> fn);
    void SetCallState(const char* state);
    void SetLoadedLevel(const std::string& name);
    static bool IsMissionIndex(int level);
    static int FirstOpenLevel();
    static void LiftDeathCap();

    engine::RoutineHandle levelLoadCoroutine;
    engine::RoutineHandle restartCoroutine;
    std::string loadedLevelName;
};
