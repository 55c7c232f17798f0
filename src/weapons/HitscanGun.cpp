/*
 * Supplies the shared firing cycle for hitscan guns, leaving reload() and fire() to the derived
 * classes. A frame runs through ReferenceFrame, whose steps communicate through the flags canfire,
 * canaim, canreload, retract and isreloading, so their order matters: readiness is decided first,
 * an empty clip may overrule it, and the timing step then acts on the result. A shot made through
 * ShootOnce stamps lastFireTime, which holds back the next one. Enabling and disabling the gun
 * both clear the reload state and unlock switching.
 */
#include "weapons/HitscanGun.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "weapons/RaycastFireController.hpp"
#include "weapons/WeaponSelector.hpp"

SKY_DEFINE_COMPONENT(HitscanGun) {
    using H = HitscanGun;
    r.Field("animator", &H::animator);
    r.Field("myAudioSource", &H::myAudioSource);
    r.Field("emptySound", &H::emptySound);
    r.Field("fireSound", &H::fireSound);
    r.Field("readySound", &H::readySound);
    r.Field("reloadSound", &H::reloadSound);
    r.Field("inaccuracy", &H::inaccuracy);
    r.Field("spreadNormal", &H::spreadNormal);
    r.Field("spreadAim", &H::spreadAim);
    r.Field("force", &H::force);
    r.Field("damage", &H::damage);
    r.Field("range", &H::range);
    r.Field("recoil", &H::recoil);
    r.Field("recoilNormal", &H::recoilNormal);
    r.Field("recoilAim", &H::recoilAim);
    r.Field("fireAnim", &H::fireAnim);
    r.Field("fireAnimSpeed", &H::fireAnimSpeed);
    r.Field("reloadAnim", &H::reloadAnim);
    r.Field("readyAnim", &H::readyAnim);
    r.Field("hideAnim", &H::hideAnim);
    r.Field("pollShellIndex", &H::pollShellIndex);
    r.Field("shellPos", &H::shellPos);
    r.Field("shellejectdelay", &H::shellejectdelay);
    r.Field("muzzle", &H::muzzle);
    r.Field("muzzlesmoke", &H::muzzlesmoke);
    r.Field("wantedrotation", &H::wantedrotation);
    r.Field("canaim", &H::canaim);
    r.Field("canfire", &H::canfire);
    r.Field("canreload", &H::canreload);
    r.Field("retract", &H::retract);
    r.Field("grenadethrower", &H::grenadethrower);
    r.Method("doNormal", &H::doNormal);
    r.Method("reload", &H::reload);
    r.Method("fire", &H::fire);
    r.Method("pickAmmo", &H::pickAmmo);
    r.Method("doRetract", &H::doRetract);
}

// Adds a frame-dependent margin to the clip length: a 0.1 s clip at speed 1.1 and a 0.02 s frame
// gives 0.122 s.
float HitscanGun::FireInterval() const { return fireAnimSpeed * engine::Time::deltaTime() + fireAnim.length; }

void HitscanGun::Awake() {
    PlayerGunsBaseInformation::Awake();
    // References set beforehand are kept; a component is looked up just for empty ones, and an
    // audio source is added if the object has none.
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!myAudioSource) {
        myAudioSource = GetComponent<engine::AudioSource>();
        if (!myAudioSource) {
            myAudioSource = gameObject()->AddComponent<engine::AudioSource>();
            myAudioSource->playOnAwake = false;
        }
    }
}

void HitscanGun::OnEnable() {
    PlayerGunsBaseInformation::OnEnable();
    isreloading = false;
    canaim = true;
    SetCanSwitch(true);
}

void HitscanGun::OnDisable() {
    // A reload cut off here must not leave the rack locked or the gun's animator reloading.
    isreloading = false;
    canaim = true;
    SetCanSwitch(true);
    SetAnimatorBool("isReloading", false);
}

void HitscanGun::Start() { onstart(); }

// During a reload the statistics are still copied, but the false result makes onstart skip
// FinishSetUp, so the ready sound and canfire do not cut into the reload.
bool HitscanGun::BeginSetUp() {
    if (engine::AudioSource* source = myAudioSource.get()) source->Stop();
    CopyStatistics(inaccuracy, damage, range, force);
    ShowAim(false);
    return !isreloading;
}

void HitscanGun::FinishSetUp() {
    PlayOn(myAudioSource.get(), readySound);
    canaim = true;
    canfire = true;
}

void HitscanGun::onstart() {
    if (BeginSetUp()) FinishSetUp();
}

void HitscanGun::pickAmmo(int /*inventoryAmmo*/) { AmbrelDebugExtensions::LogError("Ammo PickUp"); }

bool HitscanGun::MayReload() const { return canreload && !isreloading && gameObject()->activeInHierarchy(); }

void HitscanGun::SetAnimatorBool(const char* name, bool on) const {
    if (engine::Animator* a = animator.get()) a->SetBool(name, on);
}

void HitscanGun::SetAnimatorTrigger(const char* name) const {
    if (engine::Animator* a = animator.get()) a->SetTrigger(name);
}

// Clearing isreloading is what lets FireTimingStep fire and MayReload accept again, so a reload
// that finishes normally has to come through here or do the same.
void HitscanGun::EndReload() {
    SetAnimatorBool("isReloading", false);
    isreloading = false;
    canaim = true;
    SetCanSwitch(true);
}

// ---------------------------------------------------------------- frame steps

void HitscanGun::ManualReloadStep() {
    if (engine::Input::GetButton("Reload") && tempAmmo() != clipSize && totalAmmosInDB() >= 1) reload();
    // Passes on the spread as it stood before this frame's ReadinessStep, so a change between
    // aimed and normal spread arrives one frame later.
    if (RaycastFireController* shooter = weaponfirer()) shooter->inaccuracy = inaccuracy;
}

void HitscanGun::GrenadeStep() {
    if (GrenadeAsked(canfire)) setThrowGrenade();
}

void HitscanGun::ReadinessStep() {
    // Running blocks fire unless the Fire button is pressed, and then the normal spread applies
    // even while aiming. Retracting outranks both and also takes aiming away.
    const bool running = PlayerRuns();
    if (retract) {
        canaim = false;
        canfire = false;
    } else if (!running || engine::Input::GetButton("Fire")) {
        canfire = true;
        inaccuracy = (AimHeld() && canaim && !running) ? spreadAim : spreadNormal;
    } else {
        canfire = false;
    }
}

// Has to follow ReadinessStep, which would otherwise set canfire back to true for an empty gun.
void HitscanGun::EmptyClipStep() {
    if (tempAmmo() > 0) return;
    if (totalAmmosInDB() > 0) {
        // Bullets are stored: reloading is never left locked by an earlier empty frame.
        canreload = true;
        // Called again on each frame the clip stays empty, so a derived reload() must cope with
        // calls while one is running; MayReload gives that check.
        reload();
        return;
    }
    canfire = false;
    // With nothing stored, reloading stays locked while Fire is held and is released in the first
    // frame without it.
    canreload = false;
    if (FireHeld())
        ClickWhenIdle(myAudioSource.get(), emptySound);
    else
        canreload = true;
}

void HitscanGun::FireTimingStep() {
    if (isreloading || !canfire) {
        ShowAim(false);
        return;
    }
    // With a last shot at 10 s and an interval of 0.122 s, the next is possible after 10.122 s.
    // Until then the reticle keeps its present state.
    if (engine::Time::time() > lastFireTime + FireInterval()) {
        ShowAim(true);
        // Never a shot from an empty clip.
        if (FireHeld() && tempAmmo() > 0) fire();
    }
}

void HitscanGun::ReferenceFrame() {
    ManualReloadStep();
    GrenadeStep();
    ReadinessStep();
    EmptyClipStep();
    FireTimingStep();
}

// ---------------------------------------------------------------- the shot

void HitscanGun::ShootOnce(const TransformRef& from, const TransformRef& smoke) {
    StartCoroutine(FlashRoutine(from, smoke));
    FireHitscan(from.get());
    GlobalAudioPlayer::PlayGunSoundAtPosition(fireSound, transform()->position());
    SetAnimatorTrigger("Fire");
    lastFireTime = engine::Time::time();
    SpendOne();
    Note("shot fired");
}

engine::Routine HitscanGun::ShotWithCycle(engine::AudioClipPtr sound, const char* note, float cycleLength) {
    // Taken before ShootOnce spends a round: 2 means one is left and the cycle runs, 1 means this
    // was the last and the routine ends after the fire clip.
    const int before = tempAmmo();
    ShootOnce(muzzle, muzzlesmoke);
    co_await engine::WaitForSeconds(fireAnim.length);
    if (before > 1) {
        PlayOn(myAudioSource.get(), sound);
        ejectshell(shellejectdelay);
        Note(note);
        co_await engine::WaitForSeconds(cycleLength);
    }
}

engine::RoutineHandle HitscanGun::flashthemuzzle() { return StartCoroutine(FlashRoutine(muzzle, muzzlesmoke)); }

engine::RoutineHandle HitscanGun::ejectshell(float waitTime) {
    return StartCoroutine(EjectShellRoutine(waitTime, shellPos, pollShellIndex));
}

engine::RoutineHandle HitscanGun::setThrowGrenade() {
    // The routine gets the addresses of this gun's own flags, so it can change readiness while it
    // runs, and the gun must outlive it.
    return StartCoroutine(GrenadeRoutine(grenadethrower, &canfire, &retract, &canaim));
}
