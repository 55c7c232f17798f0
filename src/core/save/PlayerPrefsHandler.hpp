#pragma once
// Typed access to every saved key of the game core, with its default, the cached level
// numbers, the change events of the gun in hand and the stored ammunition, and the
// game-wide names of tags, layers, animation parameters, sounds and the gameplay scene.
// Properties read as X() and write as SetX(value).
#include "core/base/EnumsClass.hpp"
#include "core/save/PlayerPrefsHandlerExtensions.hpp"
#include "engine/Event.hpp"

#include <string>

class PlayerPrefsHandler : public PlayerPrefsHandlerExtensions {
public:
    // Animation parameters and triggers.
    static inline const std::string isInCombatModeString = "IsInCombatMode";
    static inline const std::string isInShootingModeString = "IsInShootingMode";
    static inline const std::string aiBehaviourTypeString = "AIBehaviour";
    static inline const std::string shootString = "Shoot";
    static inline const std::string forwardString = "Forward";
    static inline const std::string turnString = "Turn";
    static inline const std::string crouchString = "Crouch";
    static inline const std::string onGroundString = "OnGround";
    static inline const std::string jumpString = "Jump";
    // Tags and layers.
    static inline const std::string playerTagString = "Player";
    static inline const std::string playerDetectionBigColliderTagString = "PlayerDetectionBigColliderTag";
    static inline const std::string playerLayerString = "Player";
    static inline const std::string enemyTagString = "Enemy";
    static inline const std::string companionTagString = "Companion";
    static inline const std::string wallTagString = "Wall";
    static inline const std::string wallLayerString = "Walls";
    static inline const std::string enemyLayerString = "Enemy";
    static inline const std::string vehicleTagString = "Vehicle";
    static inline const std::string drageableTagString = "Drageable";
    static inline const std::string vehicleLayerString = "Vehicle";
    static inline const std::string vehicleFrontColliderLayerString = "VehicleFrontCollider";
    static inline const std::string groundLayerString = "Environment";
    static inline const std::string groundLayerString1 = "Environment";
    static inline const std::string checkPointTriggerString = "CheckPoint";
    // Sound names.
    static inline const std::string footStepPublicSoundString = "FootStepPublic";
    static inline const std::string deathPublicSoundString = "DeathPublic";
    static inline const std::string deathPlayerSoundString = "PlayerDeath";
    // Saved keys used outside this class.
    static inline const std::string gernadesString = "Gernades";
    static inline const std::string healthKitsString = "HealthKits";
    // The gameplay scene.
    static inline const std::string gamePlaySceneName = "GamePlay";

    // Raised after CurrentSelectedGun changes.
    static inline engine::Event<> OnCurrentGunChangedCallBack;
    // Raised after every SetBackUpBullets.
    static inline engine::Event<> onBulletsUpdateInDataBase;

    // "currentGun": the gun in hand (1 on a fresh store; -1 back in close combat).
    // Setting the value it already has writes nothing and raises nothing.
    static int CurrentSelectedGun();
    static void SetCurrentSelectedGun(int gunId);
    // "currentGun" + slot: the gun of a weapon slot, seeded with the slot's default on first read.
    static int GetCurrentSelectedGun(int slot);
    static void SetCurrentSelectedGun(int slot, int gunId);
    static int GetCurrentSelectedGun(GunTypeInSelection slot) { return GetCurrentSelectedGun(static_cast<int>(slot)); }
    static void SetCurrentSelectedGun(GunTypeInSelection slot, int gunId) {
        SetCurrentSelectedGun(static_cast<int>(slot), gunId);
    }

    static int Grenades();
    static void SetGrenades(int value);
    // "ShowTouchControls": 1 shows the on-screen stick with a keyboard and mouse too (0, the
    // default: it shows once a finger touches the screen).
    static bool ShowTouchControls();
    static void SetShowTouchControls(bool show);
    static int HealthKits();
    static void SetHealthKits(int value);
    static int CurrentSelectedPlayer();
    static void SetCurrentSelectedPlayer(int value);
    static int CurrentSongIndex();
    static void SetCurrentSongIndex(int value);
    static int ShowAdsOnVehiclePickupToggleChangedCount();
    static void SetShowAdsOnVehiclePickupToggleChangedCount(int value);
    static int LevelUnlocked();
    static void SetLevelUnlocked(int value);

    static bool IsGunsWithZeroPriceAlreadyPurchased();
    static void SetIsGunsWithZeroPriceAlreadyPurchased(bool value);
    // "GunUnlocked" + id.
    static void UnlockGunWithID(int gunId);
    static bool IsGunUnlocked(int gunId);

    static bool IsOpenInventoryFeatureUnLocked();
    static void SetIsOpenInventoryFeatureUnLocked(bool value);
    static bool IsMobileFeatureUnLocked();
    static void SetIsMobileFeatureUnLocked(bool value);
    static bool IsMapFeatureUnLocked();
    static void SetIsMapFeatureUnLocked(bool value);
    static bool IsFlyingFeatureUnLocked();
    static void SetIsFlyingFeatureUnLocked(bool value);
    static bool IsRopeThrowFeatureUnLocked();
    static void SetIsRopeThrowFeatureUnLocked(bool value);

    // Stored ammunition under the bullet type's name. A type outside the table reads 0
    // and writes nothing; the change event is raised in every case.
    static int GetBackUpBullets(BulletType type);
    static void SetBackUpBullets(BulletType type, int count);
    static void IncreaseBackUpBullets(BulletType type, int count);
    static const char* BulletKey(BulletType type);  // null outside the table
    static int DefaultBackUpBullets(BulletType type);

    // "Message" + id.
    static bool GetMessageReadStatus(int messageId);
    static void SetMesssageReadStatus(int messageId, bool read);

    // Cached: the key is read once, then the cache answers; the setter writes both.
    static int CurrentLevel();
    static void SetCurrentLevel(int value);
    static int CurrentStuntLevel();
    static void SetCurrentStuntLevel(int value);
    static int CurrentRacingLevel();
    static void SetCurrentRacingLevel(int value);
    // Forgets the three caches (after the store was opened on another file).
    static void ClearLevelCaches();

    // Mixer volumes in dB.
    static float MasterVolume();
    static void SetMasterVolume(float value);
    static float VehiclesVolume();
    static void SetVehiclesVolume(float value);
    static float SFXVolume();
    static void SetSFXVolume(float value);
    static float EnvironmentSoundVolume();
    static void SetEnvironmentSoundVolume(float value);
    static float MusicVolume();
    static void SetMusicVolume(float value);
    static float FightingMusicVolume();
    static void SetFightingMusicVolume(float value);
    // Deletes the six volume keys, so they read as their defaults again.
    static void SetVolumesToDefault();

    // The player's graphics choices; -1 means none.
    static int TextureQualityOverride();
    static void SetTextureQualityOverride(int value);
    static int MasterQualitySettingsOverride();
    static void SetMasterQualitySettingsOverride(int value);
    static int MasterPostProcessingOverride();
    static void SetMasterPostProcessingOverride(int value);
    static int ScreenResolutionOverride();
    static void SetScreenResolutionOverride(int value);

    // Level caches: -1 until the key has been read.
    static inline int _currentLevel = -1;
    static inline int _currentStuntLevel = -1;
    static inline int _currentRacingLevel = -1;

private:
    static inline const std::string currentGunString = "currentGun";
    static inline const std::string currentSelectedPlayerString = "currentSelectedPlayer";
    static inline const std::string doShowAdsOnVehiclePickupToggleString = "doShowAdsOnVehiclePickupToggle";
};
