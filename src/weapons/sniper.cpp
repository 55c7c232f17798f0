/*
 * Adds a bolt cycle and a visible magazine to the shared gun behaviour. A reload runs two
 * coroutines side by side, one for the rounds and flags and one for the magazine, which agree only
 * because both use half of reloadAnim.
 */
#include "weapons/sniper.hpp"

#include "engine/audio/AudioSource.hpp"

SKY_DEFINE_COMPONENT(sniper) {
    using S = sniper;
    r.Field("ammoToReload", &S::ammoToReload);
    r.Field("smoothdamping", &S::smoothdamping);
    r.Field("ejectshellAnim", &S::ejectshellAnim);
    r.Field("clipShell", &S::clipShell);
}

void sniper::onstart() {
    if (!BeginSetUp()) return;
    // Shown again at set-up, as a reload cut short could have left it hidden.
    Show(clipShell, true);
    FinishSetUp();
}

void sniper::Update() { ReferenceFrame(); }

void sniper::fire() {
    setfire();
    if (tempAmmo() <= 0) reload();
}

// The bolt cycle (the ready sound) follows every round but the last.
engine::RoutineHandle sniper::setfire() {
    return StartCoroutine(ShotWithCycle(readySound, "bolt cycled", ejectshellAnim.length));
}

void sniper::reload() {
    if (!MayReload()) return;
    Note("reload started", {{"length", reloadAnim.length}});
    setreload();
    // The same half as the first wait in SetReloadRoutine, so the magazine returns as the rounds
    // are loaded.
    deactivateShell(0.5f * reloadAnim.length);
    PlayOn(myAudioSource.get(), reloadSound);
}

engine::RoutineHandle sniper::setreload() { return StartCoroutine(SetReloadRoutine()); }

engine::Routine sniper::SetReloadRoutine() {
    SetCanSwitch(false);
    isreloading = true;
    SetAnimatorBool("isReloading", true);
    PlayOn(myAudioSource.get(), reloadSound);
    SetAnimatorTrigger("Reload");
    canaim = false;
    co_await engine::WaitForSeconds(0.5f * reloadAnim.length);
    Note("gun reloaded", {{"loaded", LoadByRule()}});
    co_await engine::WaitForSeconds(0.5f * reloadAnim.length);
    PlayOn(myAudioSource.get(), readySound);
    // The bolt clip comes on top of the reload clip: with 3 seconds and 1 second, rounds load at
    // 1.5 and the reload ends at 4.
    co_await engine::WaitForSeconds(ejectshellAnim.length);
    EndReload();
}

engine::RoutineHandle sniper::deactivateShell(float waitTime) { return StartCoroutine(DeactivateShellRoutine(waitTime)); }

engine::Routine sniper::DeactivateShellRoutine(float waitTime) {
    Show(clipShell, false);
    co_await engine::WaitForSeconds(waitTime);
    Show(clipShell, true);
}
