#pragma once
// A rack of missile launchers (the helicopter's): one current launcher, switched and fired by
// the player's buttons while the rack is in use.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace Drakmor {

class WeaponLauncher;

class WeaponController : public engine::Component {
    SKY_COMPONENT(WeaponController, engine::Component)
public:
    bool _isActive = false;
    bool isPlayer = false;
    std::vector<std::string> TargetTag{"Enemy"};
    std::vector<engine::Ref<WeaponLauncher>> WeaponLists;
    int CurrentWeapon = 0;
    bool _showCrossHair = true;
    bool HideNoUse = false;

    bool isActive() const { return _isActive; }
    void SetIsActive(bool value);
    bool ShowCrosshair() const { return _showCrossHair; }
    void SetShowCrosshair(bool value);
    WeaponLauncher* GetCurrentWeapon() const;
    void LaunchWeapon(int index);
    void LaunchWeapon();
    void SwitchWeaponNext();
    void SwitchWeaponPrevious();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void CollectLaunchers();
    void MakeOnlyCurrentActive();
    // The new current launcher alone is on; with HideNoUse the others' renderers are hidden.
    void ShowOnlyCurrent();
};

}  // namespace Drakmor
