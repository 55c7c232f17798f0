/*
 * Runs the launcher as a cycle of firing, delayed release and reload. Update reads the input and
 * calls fire, which spends the rocket and schedules InstantiateProjectile; that releases the
 * missile and calls reload once the clip is empty. SetReloadRoutine then refills the clip over the
 * length of the reload animation. isShooting covers the time from press to release and isreloading
 * the time of the routine, and Update starts no launch while either is set.
 */
#include "weapons/RPG.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "weapons/Drakmor/WeaponLauncher.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(RPG) {
    using R = RPG;
    r.Field("isPlayer", &R::isPlayer);
    r.Field("normalposition", &R::normalposition);
    r.Field("aimposition", &R::aimposition);
    r.Field("retractPos", &R::retractPos);
    r.Field("aimFOV", &R::aimFOV);
    r.Field("normalFOV", &R::normalFOV);
    r.Field("weaponnormalFOV", &R::weaponnormalFOV);
    r.Field("weaponaimFOV", &R::weaponaimFOV);
    r.Field("speed", &R::speed);
    r.Field("myAudioSource", &R::myAudioSource);
    r.Field("fireAudioSource", &R::fireAudioSource);
    r.Field("emptySound", &R::emptySound);
    r.Field("fireSound", &R::fireSound);
    r.Field("readySound", &R::readySound);
    r.Field("reloadSound", &R::reloadSound);
    r.Field("ammoToReload", &R::ammoToReload);
    r.Field("rocket", &R::rocket);
    r.Field("muzzle", &R::muzzle);
    r.Field("muzzlesmoke", &R::muzzlesmoke);
    r.Field("fireAnim", &R::fireAnim);
    r.Field("fireAnimSpeed", &R::fireAnimSpeed);
    r.Field("reloadAnim", &R::reloadAnim);
    r.Field("readyAnim", &R::readyAnim);
    r.Field("hideAnim", &R::hideAnim);
    r.Field("canaim", &R::canaim);
    r.Field("canfire", &R::canfire);
    r.Field("canreload", &R::canreload);
    r.Field("_weaponLauncher", &R::_weaponLauncher);
    r.Field("animator", &R::animator);
    r.Method("doNormal", &R::doNormal);
    r.Method("reload", &R::reload);
    r.Method("fire", &R::fire);
    // fire and OnDisable name this method by string in Invoke and CancelInvoke, so a rename has to
    // reach all three places.
    r.Method("InstantiateProjectile", &R::InstantiateProjectile);
}

// Looks the launcher up on first use and keeps the reference. With none among the children it
// returns null, which InstantiateProjectile only notes.
Drakmor::WeaponLauncher* RPG::weaponLauncher() {
    if (!_weaponLauncher) _weaponLauncher = GetComponentInChildren<Drakmor::WeaponLauncher>(true);
    // The launcher's rockets are the RPG's count: its own shots never run out and refuse one.
    if (Drakmor::WeaponLauncher* launcher = _weaponLauncher.get()) launcher->InfinityAmmo = true;
    return _weaponLauncher.get();
}

void RPG::Awake() {
    PlayerGunsBaseInformation::Awake();
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!myAudioSource) {
        myAudioSource = gameObject()->AddComponent<engine::AudioSource>();
        myAudioSource->playOnAwake = false;
    }
}

void RPG::OnEnable() {
    PlayerGunsBaseInformation::OnEnable();
    isreloading = false;
    // A launch cut off by putting the launcher away must not keep it from firing or reloading
    // when it is shown again.
    isShooting = false;
}

void RPG::OnDisable() {
    // No release from a launcher that has been put away.
    CancelInvoke("InstantiateProjectile");
}

void RPG::Start() { onstart(); }

void RPG::onstart() {
    if (engine::AudioSource* s = myAudioSource.get()) s->Stop();
    ShowAim(false);
    // While a reload runs, the rocket model and canaim belong to SetReloadRoutine, so the rest of
    // the setup is left out.
    if (isreloading) return;
    Show(rocket, true);
    PlayOn(myAudioSource.get(), readySound);
    canaim = true;
    canfire = true;
}

void RPG::Update() {
    // 1.
    if (engine::Input::GetButton("Reload") && tempAmmo() != clipSize && totalAmmosInDB() >= 1) reload();
    // 2.
    canfire = !PlayerRuns() || engine::Input::GetButton("Fire");
    // 3.
    if (tempAmmo() <= 0 && !isShooting) {
        if (totalAmmosInDB() > 0) {
            reload();
        } else {
            canfire = false;
            // With nothing left to load, canreload stays off while the trigger is held and comes
            // back on here once it is let go.
            canreload = false;
            if (engine::Input::GetButton("Fire1") || engine::Input::GetAxis("Fire1") > kHeldAxis)
                ClickWhenIdle(myAudioSource.get(), emptySound);
            else
                canreload = true;
        }
    }
    // 4.
    if (isreloading || !canfire || isShooting) {
        ShowAim(false);
        return;
    }
    // 5. Never a launch from an empty clip.
    if (engine::Time::time() > lastFireTime + fireAnimSpeed * engine::Time::deltaTime() + fireAnim.length) {
        // The gap between launches is the fire animation plus a small share of the frame: with an
        // animation of 1 s and frames of 0.02 s, 1 + 1.1 * 0.02 = 1.022 s after lastFireTime.
        ShowAim(true);
        if (FireHeld() && tempAmmo() > 0) fire();
    }
}

void RPG::fire() {
    // Keeps Update from taking the emptied clip as a reason to reload during the 0.8 s before the
    // release.
    isShooting = true;
    Invoke("InstantiateProjectile", kReleaseDelay);
    GlobalAudioPlayer::PlayGunSoundAtPosition(fireSound, transform()->position());
    if (engine::Animator* a = animator.get()) a->SetTrigger("Fire");
    lastFireTime = engine::Time::time();
    SpendOne();
    Note("rocket fired");
}

void RPG::InstantiateProjectile() {
    Show(rocket, false);
    if (Drakmor::WeaponLauncher* launcher = weaponLauncher())
        launcher->Shoot(isPlayer);
    else
        Note("no missile launcher");
    // A launch cancelled by OnDisable never gets here; if rockets remain, the empty-clip step of
    // Update starts the reload once the launcher is shown again.
    if (tempAmmo() <= 0) reload();
    isShooting = false;
}

void RPG::reload() {
    if (!canreload || isreloading || !gameObject()->activeInHierarchy()) return;
    AnnounceReload(animator.get(), myAudioSource.get(), reloadSound, reloadAnim.length);
    setreload(reloadAnim.length);
    lastReloadTime = engine::Time::time();
}

engine::RoutineHandle RPG::setreload(float waitTime) { return StartCoroutine(SetReloadRoutine(waitTime)); }

engine::Routine RPG::SetReloadRoutine(float w) {
    SetCanSwitch(false);
    isreloading = true;
    canaim = false;
    // The two waits add up to w: for w = 2 s the rocket appears and the clip is filled at 0.4 s,
    // and aiming and switching come back 1.6 s later, at 2 s.
    co_await engine::WaitForSeconds(0.2f * w);
    Show(rocket, true);
    // Sets the clip rather than adding to it, capped by both the clip size and the stock: min(1,
    // 5) = 1.
    SetTempAmmo(std::min(clipSize, totalAmmosInDB()));
    Note("gun reloaded");
    co_await engine::WaitForSeconds(0.8f * w);
    isreloading = false;
    canaim = true;
    SetCanSwitch(true);
    if (engine::Animator* a = animator.get()) a->SetBool("isReloading", false);
}
