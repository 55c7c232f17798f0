/*
 * Fires one shot per call, ejects a shell and asks for a reload when the magazine runs out. A
 * reload runs two coroutines side by side, one for state and ammunition and one for the visible
 * magazine, both timed from the reload animation's length.
 */
#include "weapons/GenericShooter.hpp"

#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(GenericShooter) {
    using G = GenericShooter;
    r.Field("speed", &G::speed);
    r.Field("clipShell", &G::clipShell);
}

void GenericShooter::OnEnable() {
    PlayerGunsBaseInformation::OnEnable();
    // A reload begun before the gun was disabled no longer counts as running.
    isreloading = false;
}

void GenericShooter::onstart() {
    if (!BeginSetUp()) return;
    Show(clipShell, true);
    FinishSetUp();
    ShowAim(true);
}

void GenericShooter::Update() { ReferenceFrame(); }

void GenericShooter::reload() {
    if (!MayReload()) return;
    Note("reload started", {{"length", reloadAnim.length}});
    SetAnimatorBool("isReloading", true);
    setreload(reloadAnim.length);
    deactivateShell(reloadAnim.length * 0.5f);
    PlayOn(myAudioSource.get(), reloadSound);
    SetAnimatorTrigger("Reload");
}

engine::RoutineHandle GenericShooter::setreload(float waitTime) { return StartCoroutine(SetReloadRoutine(waitTime)); }

engine::Routine GenericShooter::SetReloadRoutine(float waitTime) {
    SetCanSwitch(false);
    canaim = false;
    isreloading = true;
    // Rounds are loaded halfway: in a 2 second reload they count from 1 second, about when the
    // magazine reappears, and EndReload runs at 2 seconds.
    co_await engine::WaitForSeconds(0.5f * waitTime);
    Note("gun reloaded", {{"loaded", LoadByRule()}});
    co_await engine::WaitForSeconds(0.5f * waitTime);
    EndReload();
}

engine::RoutineHandle GenericShooter::deactivateShell(float waitTime) {
    return StartCoroutine(DeactivateShellRoutine(waitTime));
}

engine::Routine GenericShooter::DeactivateShellRoutine(float waitTime) {
    Show(clipShell, false);
    co_await engine::WaitForSeconds(waitTime);
    Show(clipShell, true);
}

void GenericShooter::fire() {
    ShootOnce(muzzle, muzzlesmoke);
    ejectshell(shellejectdelay);
    // Tested after the shot, so the last round asks for the reload without another trigger pull.
    if (tempAmmo() <= 0) reload();
}
