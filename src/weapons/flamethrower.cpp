/*
 * Runs the weapon frame by frame: Update asks for a reload, settles whether firing is allowed,
 * then either spends a unit and drives the jets and the looped sound, or turns both off. A reload
 * hands over to a coroutine, which refills the clip halfway through the reload animation and keeps
 * isreloading set until the end. That flag blocks the spray and a second reload, while the switch
 * lock keeps the gun in hand.
 */
#include "weapons/flamethrower.hpp"

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(flamethrower) {
    using F = flamethrower;
    r.Field("isPlayer", &F::isPlayer);
    r.Field("damageObject", &F::damageObject);
    r.Field("animator", &F::animator);
    r.Field("normalposition", &F::normalposition);
    r.Field("aimposition", &F::aimposition);
    r.Field("retractPos", &F::retractPos);
    r.Field("aimFOV", &F::aimFOV);
    r.Field("normalFOV", &F::normalFOV);
    r.Field("weaponnormalFOV", &F::weaponnormalFOV);
    r.Field("weaponaimFOV", &F::weaponaimFOV);
    r.Field("speed", &F::speed);
    r.Field("myAudioSource", &F::myAudioSource);
    r.Field("fireAudioSource", &F::fireAudioSource);
    r.Field("emptySound", &F::emptySound);
    r.Field("fireSound", &F::fireSound);
    r.Field("readySound", &F::readySound);
    r.Field("reloadSound", &F::reloadSound);
    r.Field("flames", &F::flames);
    r.Field("fireAnim", &F::fireAnim);
    r.Field("fireAnimSpeed", &F::fireAnimSpeed);
    r.Field("reloadAnim", &F::reloadAnim);
    r.Field("readyAnim", &F::readyAnim);
    r.Field("hideAnim", &F::hideAnim);
    r.Field("canaim", &F::canaim);
    r.Field("canfire", &F::canfire);
    r.Field("canreload", &F::canreload);
    r.Field("retract", &F::retract);
    r.Field("grenadethrower", &F::grenadethrower);
    r.Field("meleeweapon", &F::meleeweapon);
    r.Method("doNormal", &F::doNormal);
    r.Method("reload", &F::reload);
}

void flamethrower::Awake() {
    PlayerGunsBaseInformation::Awake();
    if (!animator) animator = GetComponent<engine::Animator>();
    // flamedamage passes this same record to its targets, so each flame hit names this weapon's
    // object as the inflictor.
    damageObject.inflictor = gameObject();
}

void flamethrower::OnEnable() {
    PlayerGunsBaseInformation::OnEnable();
    // A reload cut off by putting the weapon away must not leave it locked.
    isreloading = false;
    canaim = true;
    SetCanSwitch(true);
}

void flamethrower::Start() {
    if (!animator) animator = GetComponent<engine::Animator>();
    curve = engine::AnimationCurve();
    curve.AddKey(0.f, 0.1f);
    curve.AddKey(0.75f, 1.f);
    onstart();
}

void flamethrower::onstart() {
    if (engine::AudioSource* s = myAudioSource.get()) s->Stop();
    if (engine::AudioSource* s = fireAudioSource.get()) s->Stop();
    // A call during a reload still silences both sources, but leaves aiming off until the
    // coroutine turns it on again.
    if (isreloading) return;
    PlayOn(myAudioSource.get(), readySound);
    canaim = true;
    canfire = true;
}

void flamethrower::SetJets(float rate) {
    engine::Transform* root = flames.get();
    if (!root) return;
    for (engine::ParticleSystem* jet : root->gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false)) {
        // A rate of 0 ends only the emission. The system is not stopped, so particles already in
        // the air live out their time.
        jet->emission.rateOverTime = rate;
        if (rate > 0 && !jet->isPlaying()) jet->Play();
    }
}

void flamethrower::Update() {
    // 1.
    if (engine::Input::GetButton("Reload") && tempAmmo() != clipSize && totalAmmosInDB() >= 1) reload();
    // 2.
    if (retract) {
        canaim = false;
        canfire = false;
    } else {
        // Turned on again in each frame without retract, so the empty-clip step has to come after
        // this one for its refusal to hold.
        canfire = true;
    }
    // 3.
    if (tempAmmo() <= 0) {
        if (totalAmmosInDB() > 0) {
            // This is asked in every frame with an empty clip and units in store; while the
            // coroutine runs, the isreloading test in reload turns the repeats away.
            reload();
        } else {
            canfire = false;
            canreload = false;
            if (engine::Input::GetButton("Fire") || engine::Input::GetAxis("Fire1") > kHeldAxis ||
                engine::Input::GetAxis("Fire") > kHeldAxis)
                ClickWhenIdle(myAudioSource.get(), emptySound);
            else
                canreload = true;
        }
    }
    // 4. One unit a frame; never from an empty clip.
    const bool spray = AnyFireHeld() && canfire && !isreloading && tempAmmo() > 0;
    if (spray) {
        // The cost follows frames, not seconds: a clip of 100 units lasts 2 seconds at 50 frames a
        // second and 1 second at 100.
        SpendOne();
        SetJets(kFlameRate);
        engine::AudioSource* loop = fireAudioSource.get();
        // The loop is started only when silent. Calling Play in every frame would restart the
        // sound and never let it get past its beginning.
        if (loop && !loop->isPlaying()) {
            loop->clip = fireSound;
            loop->loop = true;
            loop->Play();
        }
        if (engine::Animator* a = animator.get()) a->SetTrigger("Fire");
    } else {
        SetJets(0);
        if (engine::AudioSource* loop = fireAudioSource.get()) loop->Stop();
    }
    // Compared with the last frame's state, so the report gets one entry for a start or a stop
    // instead of one for each frame.
    if (spray != spraying_) Note(spray ? "flames started" : "flames stopped");
    spraying_ = spray;
}

void flamethrower::reload() {
    // A second coroutine beside a running one would refill the clip and release the switch lock on
    // its own schedule, so a reload in progress refuses another.
    if (!canreload || isreloading || !gameObject()->activeInHierarchy()) return;
    AnnounceReload(animator.get(), myAudioSource.get(), reloadSound, reloadAnim.length);
    setreload(reloadAnim.length);
    lastReloadTime = engine::Time::time();
}

engine::RoutineHandle flamethrower::setreload(float waitTime) { return StartCoroutine(SetReloadRoutine(waitTime)); }

engine::Routine flamethrower::SetReloadRoutine(float waitTime) {
    SetCanSwitch(false);
    isreloading = true;
    canaim = false;
    // With a 3-second clip the units arrive at 1.5 seconds and the gun is free at 3. If clipSize
    // is 100 and 40 units are owned in all, the clip gets 40.
    co_await engine::WaitForSeconds(0.5f * waitTime);
    // The count already includes the loaded units.
    SetTempAmmo(std::min(clipSize, totalAmmosInDB()));
    Note("gun reloaded");
    co_await engine::WaitForSeconds(0.5f * waitTime);
    if (engine::Animator* a = animator.get()) a->SetBool("isReloading", false);
    isreloading = false;
    canaim = true;
    SetCanSwitch(true);
}
