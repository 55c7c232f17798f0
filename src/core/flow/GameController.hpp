#pragma once
// The flow of the gameplay scene: which level is loaded at start, the mission call, mission
// start, stunt and racing levels, mission pass and cancel, the restart after death, the rate-us check.
// No per-frame work: the scene start, the phone, the HUD, the level controller, the call
// timer and the player's death start everything.
//
// One level exists at a time. A level load that is asked for while another is under way is
// ignored; starting one level flow (mission start, cancel, completion) stops the others.
#include "core/base/EnumsClass.hpp"
#include "core/base/Singleton.hpp"

#include "engine/Math.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class PlayerCharacterScriptsContainer;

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
    static constexpr const char* kRacingLevelPrefix = "RacingLevel";

    void Awake() override;
    void Start() override;

    void StartPhoneCalling();
    void CallIsAccepted_StartLevel();
    void RejectCall();
    void DisconnectCall();
    void StartStuntLevel();
    // As the stunt start, with "RacingLevel" and the saved racing level.
    void StartRacingLevel();
    void CurrentLevelCompleted();
    void CancelMission();
    void RestartScene();
    void CheckForRateUs();
    // Starts loading the named level template; false when ignored (a load is under way).
    bool LoadLevelFromResourcesAndInstantiate(const std::string& assetName);
    // Of the scene's post-processing volumes exactly the one at the index is active.
    static void ActivatePostProcessingVolume(int index);
    void InitializePostProcessingVolume_WRTRam();
    void DestroyIntancedLevel();
    void DestroyAllLevelsInTheScene();

    // A level template is being read or built.
    bool IsLevelLoading() const { return levelLoadCoroutine.IsRunning(); }
    // A mission start, cancel or completion is on its way to its level.
    bool IsLevelFlowRunning() const;
    // The template name of the level this controller last created; empty once destroyed.
    const std::string& LoadedLevelName() const { return loadedLevelName; }

    // ---- player-facing operations: buttons, settings and other subsystems

    // Mode buttons, forwarded to the player's mode controller.
    void EnableShootingMode();
    void DisableShootingMode();
    void EnableFlyingMode();
    void DisableFlyingMode();
    void EnableSwimmingMode();
    void DisableSwimmingMode();
    // The HUD's combat-movement dropdown: 0 SemiAutoFighting, 1 StrafeFighting.
    void SetCombatMovementType();
    // The web button: at what the web aim hits ("Wall", "Vehicle", "Enemy", "Drageable").
    void ThrowWeb();
    // Makes the character the controlled player, starting in close combat.
    void SetPlayerCharacterAtRunTime(engine::Transform* character);
    static PlayerCharacterScriptsContainer* PCSCInstance();

    // A vehicle by a dialled number, 4 s of game time later in front of the player: the
    // digit count picks the kind (4 car, 5 bike, 6 cycle, 7 gadget, 8 helicopter), the digits
    // the entry. Other lengths and empty lists spawn nothing.
    void InstantiateOnCheatCode(int64_t dialledNumber);
    // -1 plus the digits of the first `numberOfDigits` characters of the value's decimal text.
    static int64_t GetKeyAfterFormula(int64_t value, int numberOfDigits);
    // The asset list and entry a dialled number picks; false when it picks nothing.
    static bool PickCheatCodeAsset(int64_t dialledNumber, std::string& assetName, bool& isHelicopter);
    void LoadVehiclesFromResourcesAndInstantiate(const std::string& assetName, const engine::Vector3& position,
                                                 const engine::Quaternion& rotation);

    // Population limits by the device's memory tier (0 _2GB ... 5 _12GB); false empties the
    // city but for the vehicle the player drives.
    void InitializePublicValueWRTRam(bool doPopulateCity);
    // The memory tier of the saved "MobileRam" (MB).
    static int CurrentRamTier();

    void PlayerStartWithVehicle(engine::GameObject* vehicle);
    // The stuck-player reset: 2 up, roll dropped.
    void ResetCurrentPlayerPosition();
    void AssignValueToDoShowAdsOnvehiclePickupToggle();
    void ToggleAdsOnVehiclePickUp();
    void ShowAdOnAdsSettingPanel();
    void ExitGameConfirmed();

private:
    bool settingPlayer_ = false;
    // The stunt or racing start: the player's place kept, the level of the saved number.
    void StartSideLevel(GameModeType mode);
    engine::Routine CheatCodeRoutine(int64_t dialledNumber);
    engine::Routine LoadVehicleRoutine(std::string assetName, engine::Vector3 position, engine::Quaternion rotation);
    void ForceInterstitial();

    // A level that replaces another puts the player on its "SpawnPoint": the old ground is gone.
    bool LoadLevel(const std::string& assetName, bool onSpawnPoint);
    engine::Routine LoadLevelRoutine(std::string assetName, bool onSpawnPoint);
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
