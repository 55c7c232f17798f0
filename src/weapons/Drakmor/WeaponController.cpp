/*
 * Keeps a list of the launchers below it and an index to the current one, and passes fire and
 * switch commands on to that launcher. LateUpdate turns the player's buttons into those commands,
 * while Update repeatedly marks the indexed launcher as the only one with OnActive set. The index
 * may be out of range, in which case firing does nothing.
 */
#include "weapons/Drakmor/WeaponController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/render/Renderer.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/WeaponLauncher.hpp"

#include <algorithm>

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(WeaponController) {
    using W = WeaponController;
    r.Field("isActive", &W::_isActive);
    r.Field("isPlayer", &W::isPlayer);
    r.Field("TargetTag", &W::TargetTag);
    r.Field("CurrentWeapon", &W::CurrentWeapon);
    r.Field("ShowCrosshair", &W::_showCrossHair);
    r.Field("HideNoUse", &W::HideNoUse);
    r.Method("SetIsActive", &W::SetIsActive);
    r.Method("SwitchWeaponNext", &W::SwitchWeaponNext);
    r.Method("SwitchWeaponPrevious", &W::SwitchWeaponPrevious);
    r.Method("LaunchWeapon", static_cast<void (W::*)()>(&W::LaunchWeapon));
}

// Inactive children are included, since launchers not in use may be switched off. The rack's own
// TargetTag replaces whatever each launcher had.
void WeaponController::CollectLaunchers() {
    WeaponLists.clear();
    for (WeaponLauncher* l : gameObject()->GetComponentsInChildren<WeaponLauncher>(true)) {
        l->TargetTag = TargetTag;
        WeaponLists.emplace_back(l);
    }
}

void WeaponController::Awake() { CollectLaunchers(); }
// Collecting again picks up launchers added since Awake, and the list is cleared first, so none
// appears twice.
void WeaponController::Start() { CollectLaunchers(); }

WeaponLauncher* WeaponController::GetCurrentWeapon() const {
    // Covers an empty list as well as a bad index, so callers only need the null check.
    if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int>(WeaponLists.size())) return nullptr;
    return WeaponLists[CurrentWeapon].get();
}

void WeaponController::SetIsActive(bool value) {
    _isActive = value;
    // The index is brought into range before it is compared below, otherwise no launcher would be
    // switched on. With three launchers an index of 5 becomes 2. When value is false every
    // launcher is switched off.
    if (value && !WeaponLists.empty())
        CurrentWeapon = std::clamp(CurrentWeapon, 0, static_cast<int>(WeaponLists.size()) - 1);
    for (size_t i = 0; i < WeaponLists.size(); ++i)
        if (WeaponLauncher* l = WeaponLists[i].get())
            l->gameObject()->SetActive(value && static_cast<int>(i) == CurrentWeapon);
}

void WeaponController::SetShowCrosshair(bool value) {
    _showCrossHair = value;
    for (auto& l : WeaponLists)
        if (WeaponLauncher* launcher = l.get()) launcher->ShowCrosshair = value;
}

// Setting the flags every frame lets a direct change of CurrentWeapon take effect without going
// through the switch methods.
void WeaponController::Update() { MakeOnlyCurrentActive(); }

void WeaponController::MakeOnlyCurrentActive() {
    for (size_t i = 0; i < WeaponLists.size(); ++i)
        if (WeaponLauncher* l = WeaponLists[i].get()) l->OnActive = static_cast<int>(i) == CurrentWeapon;
}

void WeaponController::ShowOnlyCurrent() {
    MakeOnlyCurrentActive();
    if (!HideNoUse) return;
    for (size_t i = 0; i < WeaponLists.size(); ++i)
        if (WeaponLauncher* l = WeaponLists[i].get())
            for (engine::Renderer* r : l->gameObject()->GetComponentsInChildren<engine::Renderer>(true))
                r->SetEnabled(static_cast<int>(i) == CurrentWeapon);
}

void WeaponController::LateUpdate() {
    if (!_isActive || !isPlayer) return;
    // The button is read as held, so this asks for a shot every frame and the launcher's own fire
    // timing decides which requests count. Firing comes before switching, so the shot leaves from
    // the launcher that was current when the frame began.
    if (engine::Input::GetButton("Fire")) LaunchWeapon();
    if (engine::Input::GetButtonDown("PreviousWeapon")) SwitchWeaponPrevious();
    if (engine::Input::GetButtonDown("NextWeapon")) SwitchWeaponNext();
}

void WeaponController::LaunchWeapon() {
    if (WeaponLauncher* l = GetCurrentWeapon()) l->Shoot(isPlayer);
}

void WeaponController::LaunchWeapon(int index) {
    // The index is kept after the shot, so this also changes the current launcher.
    CurrentWeapon = index;
    LaunchWeapon();
}

void WeaponController::SwitchWeaponNext() {
    const int n = static_cast<int>(WeaponLists.size());
    if (n == 0) return;
    // Wraps at the end: with three launchers, 2 is followed by 0.
    CurrentWeapon = CurrentWeapon + 1 >= n ? 0 : CurrentWeapon + 1;
    ShowOnlyCurrent();
}

void WeaponController::SwitchWeaponPrevious() {
    const int n = static_cast<int>(WeaponLists.size());
    if (n == 0) return;
    // Wraps at the start: with three launchers, 0 is followed by 2.
    CurrentWeapon = CurrentWeapon - 1 < 0 ? n - 1 : CurrentWeapon - 1;
    ShowOnlyCurrent();
}

}  // namespace Drakmor
