/*
 * Fires a gun with two barrels and reloads it one barrel at a time. fire picks the side and calls
 * reload when the clip runs out; reload starts the shell ejection and then either the two-barrel
 * or the one-barrel routine. Both routines open with BeginReload and finish with EndReload.
 */
#include "weapons/Thumper.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(Thumper) {
    using T = Thumper;
    r.Field("reload2Sound", &T::reload2Sound);
    r.Field("ammoToReload", &T::ammoToReload);
    r.Field("smoothdamping", &T::smoothdamping);
    r.Field("reload2Anim", &T::reload2Anim);
    r.Field("muzzleLeft", &T::muzzleLeft);
    r.Field("muzzlesmokeleft", &T::muzzlesmokeleft);
    r.Field("muzzleRight", &T::muzzleRight);
    r.Field("muzzlesmokeright", &T::muzzlesmokeright);
    r.Field("clipShellLeft", &T::clipShellLeft);
    r.Field("clipShellRight", &T::clipShellRight);
}

void Thumper::Update() { ReferenceFrame(); }

void Thumper::fire() {
    // Asked once, before the shot, so the flash and the smoke come from the same barrel.
    const bool right = RightBarrel();
    ShootOnce(right ? muzzleRight : muzzleLeft, right ? muzzlesmokeright : muzzlesmokeleft);
    if (tempAmmo() <= 0) reload();
}

void Thumper::reload() {
    if (!MayReload()) return;
    ejectshell(shellejectdelay);
    // One bullet left reloads one barrel; any other clip reloads both.
    if (tempAmmo() == 1) {
        Note("reload started", {{"barrels", 1}, {"length", reload2Anim.length}});
        setreload2(reload2Anim.length);
        PlayOn(myAudioSource.get(), reload2Sound);
        SetAnimatorTrigger("ReloadOnce");
    } else {
        Note("reload started", {{"barrels", 2}, {"length", reloadAnim.length}});
        setreload(reloadAnim.length);
        PlayOn(myAudioSource.get(), reloadSound);
        SetAnimatorTrigger("ReloadAll");
    }
}

engine::RoutineHandle Thumper::ejectshell(float waitTime) {
    return StartCoroutine(EjectLooseShellsRoutine(waitTime, shellPos, pollShellIndex));
}

void Thumper::BeginReload() {
    SetCanSwitch(false);
    canaim = false;
    isreloading = true;
    SetAnimatorBool("isReloading", true);
}

engine::RoutineHandle Thumper::setreload(float waitTime) { return StartCoroutine(SetReloadRoutine(waitTime)); }

engine::Routine Thumper::SetReloadRoutine(float waitTime) {
    BeginReload();
    // The loads fall at 0.5 and 0.7 of waitTime and the end at 1.0: for 2 s that is 1 s, 1.4 s and
    // 2 s.
    co_await engine::WaitForSeconds(0.5f * waitTime);
    // What the load rule allows, one barrel at a time.
    int n = std::min(clipSize - tempAmmo(), totalAmmosInDB() - tempAmmo());
    // n is fixed before the first load, so the second check still counts both barrels. With
    // clipSize 2, an empty clip and a total of 5, n = min(2, 5) = 2; with a total of 1, n = 1 and
    // the second load is skipped.
    if (n >= 1) LoadByRule(1);
    co_await engine::WaitForSeconds(0.2f * waitTime);
    if (n >= 2) LoadByRule(1);
    Note("gun reloaded", {{"loaded", n < 0 ? 0 : std::min(n, 2)}});
    co_await engine::WaitForSeconds(0.3f * waitTime);
    EndReload();
}

engine::RoutineHandle Thumper::setreload2(float waitTime) { return StartCoroutine(SetReload2Routine(waitTime)); }

engine::Routine Thumper::SetReload2Routine(float waitTime) {
    BeginReload();
    co_await engine::WaitForSeconds(0.5f * waitTime);
    Note("gun reloaded", {{"loaded", LoadByRule(1)}});
    co_await engine::WaitForSeconds(0.5f * waitTime);
    EndReload();
}
