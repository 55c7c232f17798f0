/*
 * Adds a pump and a repeating reload to the shared gun behaviour. ReferenceFrame drives the frame,
 * setfire hands the shot and its pump to ShotWithCycle, and the reload coroutine loads in rounds
 * until the tube or the reserve sets the limit.
 */
#include "weapons/shotgun.hpp"

#include "engine/Time.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(shotgun) {
    using S = shotgun;
    r.Field("speed", &S::speed);
    r.Field("handshell", &S::handshell);
    r.Field("pumpSound", &S::pumpSound);
    r.Field("reloadonceSound", &S::reloadonceSound);
    r.Field("reloadlastSound", &S::reloadlastSound);
    r.Field("toreloadAnim", &S::toreloadAnim);
    r.Field("reloadonceAnim", &S::reloadonceAnim);
    r.Field("reloadlastAnim", &S::reloadlastAnim);
    r.Field("pumpAnim", &S::pumpAnim);
}

// At speed 1, a frame of 0.02 seconds and a fire clip of 0.5 give 0.52.
float shotgun::FireInterval() const { return speed * engine::Time::deltaTime() + fireAnim.length; }

void shotgun::onstart() {
    Show(handshell, false);
    HitscanGun::onstart();
}

void shotgun::Update() { ReferenceFrame(); }

void shotgun::fire() {
    setfire();
    if (tempAmmo() <= 0) reload();
}

// The last shell is fired without a pump.
engine::RoutineHandle shotgun::setfire() { return StartCoroutine(ShotWithCycle(pumpSound, "gun pumped", pumpAnim.length)); }

void shotgun::reload() {
    if (!MayReload()) return;
    Note("reload started", {{"length", toreloadAnim.length}});
    setreload();
}

engine::RoutineHandle shotgun::setreload() { return StartCoroutine(SetReloadRoutine()); }

engine::Routine shotgun::SetReloadRoutine() {
    isreloading = true;
    canaim = false;
    SetCanSwitch(false);
    SetAnimatorBool("isReloading", true);
    SetAnimatorTrigger("Reload");
    co_await engine::WaitForSeconds(toreloadAnim.length);
    // The total includes what is loaded: with 3 loaded and 5 in total, 2 are in reserve. The loop
    // relies on LoadByRule raising the loaded count to come to an end.
    while (tempAmmo() < clipSize && totalAmmosInDB() - tempAmmo() > 0) {
        PlayOn(myAudioSource.get(), reloadonceSound);
        Show(handshell, true);
        co_await engine::WaitForSeconds(0.4f * reloadonceAnim.length);
        Note("shells loaded", {{"loaded", LoadByRule(kShellsAtOnce)}});
        Show(handshell, false);
        // Together with the wait above this makes one whole clip: of 1 second, the shell is in the
        // hand for 0.4.
        co_await engine::WaitForSeconds(0.6f * reloadonceAnim.length);
    }
    PlayOn(myAudioSource.get(), reloadlastSound);
    SetAnimatorTrigger("ReloadLastAnim");
    ejectshell(1.5f * shellejectdelay);
    co_await engine::WaitForSeconds(reloadlastAnim.length);
    Note("gun reloaded");
    EndReload();
}
