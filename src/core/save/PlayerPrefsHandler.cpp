/*
 * Maps typed getters and setters onto string keys of the global store, with the getters supplying
 * the value an absent key reads as. Three level numbers pass through static caches, where -1
 * stands for not read yet; the other values are fetched from the store on every call. The gun and
 * ammunition setters raise their static events after the store write, so a listener that reads
 * back gets the new value. Writing a slot's gun also makes it the gun in hand.
 */
#include "core/save/PlayerPrefsHandler.hpp"

#include "engine/PrefStore.hpp"

#include <limits>

namespace {
engine::PrefStore& S() { return engine::PrefStore::Global(); }

// Indexed by the numeric value of BulletType, in step with kBulletDefaults, so both tables must
// follow the order of the enum. These strings are the saved keys: renaming one leaves the count
// under the old name unread.
constexpr const char* kBulletKeys[kBulletTypeCount] = {"_5p56mm", "_7p62mm",       "_9mm",    "_12Gauge",
                                                       "_RPG",    "_FlameThrower", "_MoloTV", "_Remoter"};
constexpr int kBulletDefaults[kBulletTypeCount] = {100, 80, 150, 60, 10, 600, 10, 10};
// Default gun of each weapon slot: OneHanded, Pistol, TwoHanded, RPG.
constexpr int kSlotDefaultGun[4] = {0, 17, 18, 30};

// Gives -1 for a value outside the tables, so callers must test the sign before indexing.
int BulletIndex(BulletType type) {
    int i = static_cast<int>(type);
    return (i >= 0 && i < kBulletTypeCount) ? i : -1;
}

// The store is asked only while the cache holds -1. With no saved key, the first CurrentStuntLevel
// call caches the default 1, and later calls return it without a store read.
int CachedLevel(int& cache, const char* key, int def) {
    if (cache == -1) cache = S().GetInt(key, def);
    return cache;
}
// The cache has to change with the store, since CachedLevel would otherwise go on returning the
// number it read first.
void WriteLevel(int& cache, const char* key, int value) {
    cache = value;
    S().SetInt(key, value);
}
}  // namespace

int PlayerPrefsHandler::CurrentSelectedGun() { return S().GetInt(currentGunString, 1); }

// The comparison sees the default too: on a fresh store the current gun reads 1, so setting 1
// returns early and the key stays absent.
void PlayerPrefsHandler::SetCurrentSelectedGun(int gunId) {
    if (gunId == CurrentSelectedGun()) return;
    S().SetInt(currentGunString, gunId);
    OnCurrentGunChangedCallBack.Invoke();
}

// Seeding goes through the slot setter, so a first read can also change the gun in hand and raise
// its event. On a fresh store, reading slot 1 saves 17 under "currentGun1" and then replaces the
// current gun 1 with 17. A slot outside 0 to 3 is not seeded and reads 0 unless its key exists.
int PlayerPrefsHandler::GetCurrentSelectedGun(int slot) {
    std::string key = currentGunString + std::to_string(slot);
    if (!S().HasKey(key) && slot >= 0 && slot < 4) SetCurrentSelectedGun(slot, kSlotDefaultGun[slot]);
    return S().GetInt(key, 0);
}

// The slot key is written first, so a listener of the gun event finds both values up to date. It
// is written even when the gun is already in hand, in which case no event follows.
void PlayerPrefsHandler::SetCurrentSelectedGun(int slot, int gunId) {
    S().SetInt(currentGunString + std::to_string(slot), gunId);
    SetCurrentSelectedGun(gunId);
}

int PlayerPrefsHandler::Grenades() { return S().GetInt(gernadesString, 3); }
void PlayerPrefsHandler::SetGrenades(int value) { S().SetInt(gernadesString, value); }
// Exactly 1 counts as true here, unlike GetBool, which accepts any non-zero value.
bool PlayerPrefsHandler::ShowTouchControls() { return S().GetInt("ShowTouchControls", 0) == 1; }
void PlayerPrefsHandler::SetShowTouchControls(bool show) { S().SetInt("ShowTouchControls", show ? 1 : 0); }
int PlayerPrefsHandler::HealthKits() { return S().GetInt(healthKitsString, 2); }
void PlayerPrefsHandler::SetHealthKits(int value) { S().SetInt(healthKitsString, value); }
int PlayerPrefsHandler::CurrentSelectedPlayer() { return S().GetInt(currentSelectedPlayerString, 1); }
void PlayerPrefsHandler::SetCurrentSelectedPlayer(int value) { S().SetInt(currentSelectedPlayerString, value); }
int PlayerPrefsHandler::CurrentSongIndex() { return S().GetInt("CurrentSongIndex", 0); }
void PlayerPrefsHandler::SetCurrentSongIndex(int value) { S().SetInt("CurrentSongIndex", value); }
int PlayerPrefsHandler::ShowAdsOnVehiclePickupToggleChangedCount() {
    return S().GetInt(doShowAdsOnVehiclePickupToggleString, 0);
}
void PlayerPrefsHandler::SetShowAdsOnVehiclePickupToggleChangedCount(int value) {
    S().SetInt(doShowAdsOnVehiclePickupToggleString, value);
}
// The range is enforced on reading, not in the setter: a saved 0 reads as 1 with a warning, a
// saved 12 reads as 12.
int PlayerPrefsHandler::LevelUnlocked() {
    return GetSavedNumber("LevelUnlocked", 1, 1, std::numeric_limits<int>::max(), 1);
}
void PlayerPrefsHandler::SetLevelUnlocked(int value) { S().SetInt("LevelUnlocked", value); }

bool PlayerPrefsHandler::IsGunsWithZeroPriceAlreadyPurchased() {
    return GetBool("IsGunsWithZeroPriceAlreadyPurchased");
}
void PlayerPrefsHandler::SetIsGunsWithZeroPriceAlreadyPurchased(bool value) {
    SetBool("IsGunsWithZeroPriceAlreadyPurchased", value);
}
// The id becomes part of the key: unlocking gun 17 writes 1 under "GunUnlocked17". A gun whose key
// is absent reads as locked.
void PlayerPrefsHandler::UnlockGunWithID(int gunId) { SetBool("GunUnlocked" + std::to_string(gunId), true); }
bool PlayerPrefsHandler::IsGunUnlocked(int gunId) { return GetBool("GunUnlocked" + std::to_string(gunId)); }

// The getter and setter of a feature flag spell its key separately, so a renamed key must be
// changed in both.
bool PlayerPrefsHandler::IsOpenInventoryFeatureUnLocked() { return GetBool("IsOpenInventoryFeatureUnLocked"); }
void PlayerPrefsHandler::SetIsOpenInventoryFeatureUnLocked(bool v) { SetBool("IsOpenInventoryFeatureUnLocked", v); }
bool PlayerPrefsHandler::IsMobileFeatureUnLocked() { return GetBool("IsMobileFeatureUnLocked"); }
void PlayerPrefsHandler::SetIsMobileFeatureUnLocked(bool v) { SetBool("IsMobileFeatureUnLocked", v); }
bool PlayerPrefsHandler::IsMapFeatureUnLocked() { return GetBool("IsMapFeatureUnLocked"); }
void PlayerPrefsHandler::SetIsMapFeatureUnLocked(bool v) { SetBool("IsMapFeatureUnLocked", v); }
bool PlayerPrefsHandler::IsFlyingFeatureUnLocked() { return GetBool("IsFlyingFeatureUnLocked"); }
void PlayerPrefsHandler::SetIsFlyingFeatureUnLocked(bool v) { SetBool("IsFlyingFeatureUnLocked", v); }
bool PlayerPrefsHandler::IsRopeThrowFeatureUnLocked() { return GetBool("IsRopeThrowFeatureUnLocked"); }
void PlayerPrefsHandler::SetIsRopeThrowFeatureUnLocked(bool v) { SetBool("IsRopeThrowFeatureUnLocked", v); }

const char* PlayerPrefsHandler::BulletKey(BulletType type) {
    int i = BulletIndex(type);
    return i < 0 ? nullptr : kBulletKeys[i];
}

int PlayerPrefsHandler::DefaultBackUpBullets(BulletType type) {
    int i = BulletIndex(type);
    return i < 0 ? 0 : kBulletDefaults[i];
}

// The index is checked before either table is touched. For index 2 with nothing saved, the key is
// "_9mm" and the result 150.
int PlayerPrefsHandler::GetBackUpBullets(BulletType type) {
    int i = BulletIndex(type);
    if (i < 0) return 0;
    return S().GetInt(kBulletKeys[i], kBulletDefaults[i]);
}

void PlayerPrefsHandler::SetBackUpBullets(BulletType type, int count) {
    int i = BulletIndex(type);
    if (i >= 0) S().SetInt(kBulletKeys[i], count);
    onBulletsUpdateInDataBase.Invoke();
}

// The default counts as stock already held: adding 30 to index 0 on a fresh store saves 100 + 30 =
// 130. A negative count takes bullets away.
void PlayerPrefsHandler::IncreaseBackUpBullets(BulletType type, int count) {
    SetBackUpBullets(type, count + GetBackUpBullets(type));
}

bool PlayerPrefsHandler::GetMessageReadStatus(int messageId) { return GetBool("Message" + std::to_string(messageId)); }
void PlayerPrefsHandler::SetMesssageReadStatus(int messageId, bool read) {
    SetBool("Message" + std::to_string(messageId), read);
}

// An absent key reads as 0 here but as 1 for the stunt and racing levels. Once cached, a key
// changed directly in the store goes unnoticed until ClearLevelCaches runs.
int PlayerPrefsHandler::CurrentLevel() { return CachedLevel(_currentLevel, "CurrentLevel", 0); }
void PlayerPrefsHandler::SetCurrentLevel(int value) { WriteLevel(_currentLevel, "CurrentLevel", value); }
int PlayerPrefsHandler::CurrentStuntLevel() { return CachedLevel(_currentStuntLevel, "CurrentStuntLevel", 1); }
void PlayerPrefsHandler::SetCurrentStuntLevel(int value) { WriteLevel(_currentStuntLevel, "CurrentStuntLevel", value); }
int PlayerPrefsHandler::CurrentRacingLevel() { return CachedLevel(_currentRacingLevel, "CurrentRacingLevel", 1); }
void PlayerPrefsHandler::SetCurrentRacingLevel(int value) {
    WriteLevel(_currentRacingLevel, "CurrentRacingLevel", value);
}
void PlayerPrefsHandler::ClearLevelCaches() {
    _currentLevel = -1;
    _currentStuntLevel = -1;
    _currentRacingLevel = -1;
}

// On the decibel scale 0 leaves the level unchanged and negative values lower it; -20 is a tenth
// of the amplitude. The setters store the value without clamping it.
float PlayerPrefsHandler::MasterVolume() { return S().GetFloat("MasterVolume", 0.f); }
void PlayerPrefsHandler::SetMasterVolume(float v) { S().SetFloat("MasterVolume", v); }
float PlayerPrefsHandler::VehiclesVolume() { return S().GetFloat("VehiclesVolume", -11.f); }
void PlayerPrefsHandler::SetVehiclesVolume(float v) { S().SetFloat("VehiclesVolume", v); }
float PlayerPrefsHandler::SFXVolume() { return S().GetFloat("SFXVolume", 0.f); }
void PlayerPrefsHandler::SetSFXVolume(float v) { S().SetFloat("SFXVolume", v); }
float PlayerPrefsHandler::EnvironmentSoundVolume() { return S().GetFloat("EnvironmentSoundVolume", -34.f); }
void PlayerPrefsHandler::SetEnvironmentSoundVolume(float v) { S().SetFloat("EnvironmentSoundVolume", v); }
float PlayerPrefsHandler::MusicVolume() { return S().GetFloat("MusicVolume", -10.f); }
void PlayerPrefsHandler::SetMusicVolume(float v) { S().SetFloat("MusicVolume", v); }
float PlayerPrefsHandler::FightingMusicVolume() { return S().GetFloat("FightingMusicVolume", -20.f); }
void PlayerPrefsHandler::SetFightingMusicVolume(float v) { S().SetFloat("FightingMusicVolume", v); }

// Deleting the keys keeps the default figures in one place, the getters above. A new volume key
// must join this list to be reset with the others.
void PlayerPrefsHandler::SetVolumesToDefault() {
    for (const char* key : {"MasterVolume", "VehiclesVolume", "SFXVolume", "EnvironmentSoundVolume", "MusicVolume",
                            "FightingMusicVolume"})
        S().DeleteKey(key);
}

// With -1 as the default of these overrides, 0 remains usable as a real choice.
int PlayerPrefsHandler::TextureQualityOverride() { return S().GetInt("TextureQualityOverride", -1); }
void PlayerPrefsHandler::SetTextureQualityOverride(int v) { S().SetInt("TextureQualityOverride", v); }
int PlayerPrefsHandler::MasterQualitySettingsOverride() { return S().GetInt("MasterQualitySettingsOverride", -1); }
void PlayerPrefsHandler::SetMasterQualitySettingsOverride(int v) { S().SetInt("MasterQualitySettingsOverride", v); }
int PlayerPrefsHandler::MasterPostProcessingOverride() { return S().GetInt("MasterPostProcessingOverride", -1); }
void PlayerPrefsHandler::SetMasterPostProcessingOverride(int v) { S().SetInt("MasterPostProcessingOverride", v); }
int PlayerPrefsHandler::ScreenResolutionOverride() { return S().GetInt("ScreenResolutionOverride", -1); }
void PlayerPrefsHandler::SetScreenResolutionOverride(int v) { S().SetInt("ScreenResolutionOverride", v); }
