/*
 * Runs the machine gun on the shared steps of its base class and adds two things of its own: a
 * visible belt that follows the last loaded bullets, and a choice between a short and a long
 * reload. A shot that empties the clip starts the reload itself; the reload coroutine then changes
 * the count partway through the chosen animation.
 */
#include "weapons/machinegun.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"

SKY_DEFINE_COMPONENT(machinegun) {
    using M = machinegun;
    r.Field("reload2Sound", &M::reload2Sound);
    r.Field("bullet1", &M::bullet1);
    r.Field("bullet2", &M::bullet2);
    r.Field("bullet3", &M::bullet3);
    r.Field("bullet4", &M::bullet4);
    r.Field("bullet5", &M::bullet5);
    r.Field("bullet6", &M::bullet6);
    r.Field("bullet7", &M::bullet7);
    r.Field("bullet8", &M::bullet8);
    r.Field("nextbullet", &M::nextbullet);
    r.Field("smoothdamping", &M::smoothdamping);
    r.Field("reload2Anim", &M::reload2Anim);
}

void machinegun::Update() {
    ManualReloadStep();
    GrenadeStep();
    ReadinessStep();
    // Comes before the firing step, so that nextbullet is already picked from the current count
    // when a shot goes off.
    ShowBelt();
    EmptyClipStep();
    FireTimingStep();
}

void machinegun::ShowBelt() {
    const TransformRef* belt[8] = {&bullet1, &bullet2, &bullet3, &bullet4, &bullet5, &bullet6, &bullet7, &bullet8};
    const int loaded = tempAmmo();
    if (loaded >= 8) {
        for (auto* b : belt) Show(*b, true);
        // With a full-looking belt no single bullet stands for the next shot, so fire is left
        // without one to hide.
        nextbullet.Reset();
        return;
    }
    if (loaded == 7) return;
    // With n loaded (0..6): bullets n+2..8 hidden, bullet n+1 blinks during a shot.
    const int shown = loaded < 0 ? 0 : loaded;
    // With 3 loaded, belt[4] to belt[7] (bullet5 to bullet8) are hidden and nextbullet becomes
    // belt[3], which is bullet4.
    for (int i = shown + 1; i < 8; ++i) Show(*belt[i], false);
    // At 0 the loop begins with bullet2, so bullet1 needs its own call.
    if (shown == 0) Show(*belt[0], false);
    nextbullet = belt[shown]->get();
}

// ---------------------------------------------------------------- reload

void machinegun::reload() {
    if (!MayReload()) return;
    const int loaded = tempAmmo();
    // Loaded 4 of 50 owned gives the short reload; an empty clip with 50 owned gives the long one,
    // but with only 5 owned the short one again.
    const bool shortReload = (loaded >= 1 && loaded <= 6) || totalAmmosInDB() < 6;
    const engine::AnimationClip& clip = shortReload ? reload2Anim : reloadAnim;
    Note("reload started", {{"short", shortReload}, {"length", clip.length}});
    setreload(clip.length);
    PlayOn(myAudioSource.get(), shortReload ? reload2Sound : reloadSound);
    SetAnimatorTrigger(shortReload ? "Reload2" : "Reload1");
}

engine::RoutineHandle machinegun::setreload(float waitTime) { return StartCoroutine(SetReloadRoutine(waitTime)); }

engine::Routine machinegun::SetReloadRoutine(float waitTime) {
    SetCanSwitch(false);
    SetAnimatorBool("isReloading", true);
    isreloading = true;
    canaim = false;
    // With a 4-second clip the count changes at 1.4 seconds, and EndReload follows at 4.
    co_await engine::WaitForSeconds(0.35f * waitTime);
    // The count already holds the loaded bullets: only the clip changes.
    Note("gun reloaded", {{"loaded", LoadByRule()}});
    co_await engine::WaitForSeconds(0.65f * waitTime);
    EndReload();
}

// ---------------------------------------------------------------- the shot

void machinegun::fire() {
    Show(nextbullet, false);
    flashthemuzzle();
    SetAnimatorTrigger("Fire");
    lastFireTime = engine::Time::time();
    FireHitscan(muzzle.get());
    GlobalAudioPlayer::PlayGunSoundAtPosition(fireSound, transform()->position());
    SpendOne();
    Note("shot fired");
    ejectshell(shellejectdelay);
    // The bullet is already spent here, so the last one starts the reload within the same call.
    if (tempAmmo() <= 0) reload();
    Show(nextbullet, true);
}
