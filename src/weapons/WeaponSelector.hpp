#pragma once
// The player's gun rack: one object per gun (rack index = gun id - weaponStartingIndexAsZero),
// at most one active. It knows the owned guns, selects one on request (next, previous, an empty
// gun's Fire, the weapon wheel), shows and hides the current gun with the player's mode, saves
// it, and keeps the HUD's ammunition, grenade and health-kit texts current.
#include "core/base/EnumsClass.hpp"
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

class PlayerGunsBaseInformation;

class WeaponSelector : public engine::Component {
    SKY_COMPONENT(WeaponSelector, engine::Component)
public:
    int weaponStartingIndexAsZero = 18;
    int currentWeapon = 0;
    int previousWeapon = 0;
    engine::Event<> onGunChange;
    std::vector<engine::Ref<engine::Transform>> Weapons;
    std::vector<bool> HaveWeapons;
    float lastGrenade = 0;
    float selectInterval = 2;
    float nextselect = 2;
    bool canswitch = true;
    // Written by the player's modes: true hides the gun in hand, false shows it.
    bool hideweapons = false;
    bool oldhideweapons = false;

    static constexpr float kSelectDelay = 0.5f;
    static constexpr float kShowHideDelay = 0.15f;

    int grenade() const;
    void SetGrenade(int value);

    PlayerGunsBaseInformation* GetCurrentWeapon() const;
    PlayerGunsBaseInformation* GetWeaponByTypeForUIPurpose(GunTypeInSelection slot) const;
    void SelectWeapon_Func(int index);
    void RecheckHaveWeaponsList();
    void UpdateAmmoTextAndBar();
    void UpdateHealthUi();
    void UpdateGernadeUi();
    void showAIM(bool show);
    void playSwithSound();

    // The HUD text for a count and a clip size: the bullets of a partial clip, "/", full clips.
    static std::string AmmoText(int count, int clipSize);
    static float AmmoBarFill(int count, int clipSize);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool ValidIndex(int index) const { return index >= 0 && index < static_cast<int>(Weapons.size()); }
    PlayerGunsBaseInformation* GunAt(int index) const;
    bool Owned(int index) const;
    void SelectNext();
    void SelectPrevious();
    // Makes `next` current; a different gun plays the switch sound and starts its selection.
    void SwitchTo(int next);
    void StartSelect(int index);
    engine::Routine SelectRoutine(int index);
    engine::Routine HideRoutine(int index);
    engine::Routine ShowRoutine(int index);
    engine::ListenerId countsListener_{};
    bool listening_ = false;
};
