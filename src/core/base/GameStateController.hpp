#pragma once
// The global game flags, constants and environment bounds that most subsystems read.
// No per-frame work; nothing here is saved.
#include "core/base/EnumsClass.hpp"
#include "core/base/Singleton.hpp"
#include "engine/Event.hpp"

#include <vector>

class GameStateController : public Singleton<GameStateController> {
    SKY_COMPONENT(GameStateController, Singleton<GameStateController>)
public:
    GameStateController();

    // Levels numbered below it are the opening story levels.
    int cutSceneLevelsToAutoStart = 1;
    int maxStuntLevelsInGame = 20;
    int maxRacingLevelsInGame = 20;
    EnvironmentType currentEnvironmentType = EnvironmentType::City;
    // Raised whenever CurrentMapType is set, also to the value it has.
    engine::Event<> onCurrentMapTypedChanged;
    // For designer wiring; nothing in the game raises it.
    engine::Event<> onTargetLockedEvent;
    bool canShootWeb = true;
    float lastClimbingStopTime = 0;
    bool IsInSlowMotionEffect = false;
    bool IsTimeScalePaused = false;
    CombatControllerType combatControllerType = CombatControllerType::SemiAutoFighting;
    std::vector<BoundPoints> boundPoints;
    bool isAiming = true;
    bool isTargetSetted = false;
    engine::Vector2 _lookInput{0, 0};
    bool isUsingMobilePhone = false;
    bool isCurrentlyInPub = false;
    bool isGoingIntoWater = false;
    GameModeType CurrentSelectedMode = GameModeType::OpenWorld;
    engine::Vector3 playerPositionBeforeStartingStuntMode{0, 0, 0};
    bool doShowAdsOnVehiclePickup = true;
    // Behind the property CurrentMapType.
    CurrentMapTypeEnum _currentMapType = CurrentMapTypeEnum::MiniMap;

    CurrentMapTypeEnum CurrentMapType() const { return _currentMapType; }
    void SetCurrentMapType(CurrentMapTypeEnum value);

    // The last entry of boundPoints whose environment is the current one; the previous
    // answer when none matches.
    BoundPoints GetBoundPoint();

    // Whether the engine's quality settings have shadows on; asked once, then remembered.
    bool DoShadowEnabled();
    // Whether the fader's loading panel is active in the scene.
    bool IsLoadingImageEnabled() const;

    void Start() override;

private:
    BoundPoints _boundPoint;
    bool doShadowEnabled = false;
    bool shadowStatusUpdated = false;
};
