/*
 * Throws bottles one after another. Update checks the stock and the time since the last throw,
 * then calls fire, which plays the sound and the animation and starts ThrowRoutine. That coroutine
 * does all the timed work: it lights the bottle, releases it and lowers the counts, pushes it, and
 * takes the next one if any is left. isreloading and the switch lock are held only during that
 * last part.
 */
#include "weapons/molotov.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(molotov) {
    using M = molotov;
    r.Field("normalposition", &M::normalposition);
    r.Field("retractPos", &M::retractPos);
    r.Field("normalFOV", &M::normalFOV);
    r.Field("weaponnormalFOV", &M::weaponnormalFOV);
    r.Field("speed", &M::speed);
    r.Field("myAudioSource", &M::myAudioSource);
    r.Field("fireAudioSource", &M::fireAudioSource);
    r.Field("fireSound", &M::fireSound);
    r.Field("emptySound", &M::emptySound);
    r.Field("readySound", &M::readySound);
    r.Field("emptyAnim", &M::emptyAnim);
    r.Field("idleAnim", &M::idleAnim);
    r.Field("idleAnimSpeed", &M::idleAnimSpeed);
    r.Field("reloadAnim", &M::reloadAnim);
    r.Field("fireAnim", &M::fireAnim);
    r.Field("fireAnimSpeed", &M::fireAnimSpeed);
    r.Field("projectile", &M::projectile);
    r.Field("throwforce", &M::throwforce);
    r.Field("readyAnim", &M::readyAnim);
    r.Field("hideAnim", &M::hideAnim);
    r.Field("lighterparticles", &M::lighterparticles);
    r.Field("bottleparticles", &M::bottleparticles);
    r.Field("canfire", &M::canfire);
    r.Field("grenadethrower", &M::grenadethrower);
    r.Field("meleeweapon", &M::meleeweapon);
    r.Field("handmolotov", &M::handmolotov);
    r.Field("animator", &M::animator);
    r.Method("doNormal", &M::doNormal);
    r.Method("fire", &M::fire);
}

void molotov::OnEnable() {
    PlayerGunsBaseInformation::OnEnable();
    // A coroutine cut off when the bottle is put away never reaches its closing lines, so the flag
    // and the lock it may have held are released here.
    isreloading = false;
    SetCanSwitch(true);
}

void molotov::Start() {
    if (!animator) animator = GetComponent<engine::Animator>();
    onstart();
}

void molotov::onstart() {
    retract = false;
    if (engine::AudioSource* s = myAudioSource.get()) s->Stop();
    if (engine::AudioSource* s = fireAudioSource.get()) s->Stop();
    // An interrupted throw can leave flames burning and the hand empty, so each visible part is
    // put back to its resting state.
    Show(bottleparticles, false);
    Show(lighterparticles, false);
    ShowAim(false);
    Show(handmolotov, true);
    if (totalAmmosInDB() != 0 || tempAmmo() >= 1) {
        PlayOn(myAudioSource.get(), readySound);
        canfire = true;
    } else {
        canfire = false;
    }
}

void molotov::Update() {
    // 1.
    if (totalAmmosInDB() == 0 && tempAmmo() <= 0) {
        canfire = false;
        if (engine::Input::GetButton("Fire1") || engine::Input::GetAxis("Fire1") > kHeldAxis)
            ClickWhenIdle(myAudioSource.get(), emptySound);
    }
    // 2.
    if (isreloading || !canfire) {
        // Covers both taking the next bottle and having none; no throw can start from here.
        ShowAim(false);
        return;
    }
    // 3.
    if (engine::Time::time() > lastFireTime + fireAnimSpeed * engine::Time::deltaTime() + fireAnim.length) {
        // Reached once the throw animation plus a margin of fireAnimSpeed frames has passed. With
        // a 2-second clip at 50 frames a second that is 2 + 1.1 * 0.02 = 2.022 seconds.
        ShowAim(true);
        if (FireHeld()) fire();
    }
}

void molotov::fire() {
    if (engine::AudioSource* s = fireAudioSource.get()) {
        s->clip = fireSound;
        // The pitch varies between 0.9 and 1, so repeated throws do not sound identical.
        s->pitch = 0.9f + 0.1f * engine::Random::Value();
        s->Play();
    }
    if (engine::Animator* a = animator.get()) a->SetTrigger("Fire");
    // Taken at the start of the throw, so the pause in Update counts from here and not from the
    // bottle's release.
    lastFireTime = engine::Time::time();
    throwprojectile(fireAnim.length);
}

engine::RoutineHandle molotov::throwprojectile(float waitTime) { return StartCoroutine(ThrowRoutine(waitTime)); }

engine::Routine molotov::ThrowRoutine(float w) {
    Show(lighterparticles, true);
    // The three shares 0.3, 0.34 and 0.36 add up to the whole clip. With 2 seconds the lighter
    // burns until 0.6, the bottle leaves at 1.28, and the hand fills again at about 2.
    co_await engine::WaitForSeconds(0.3f * w);
    Show(lighterparticles, false);
    Show(bottleparticles, true);
    co_await engine::WaitForSeconds(0.34f * w);
    Show(handmolotov, false);
    // The total includes the bottle in hand, so both counts fall. With clipSize 1 and 3 bottles,
    // the clip goes from 1 to 0 and the total from 3 to 2; the later refill brings the clip back
    // to 1.
    SetTempAmmo(tempAmmo() - clipSize);
    SetTotalAmmosInDB(totalAmmosInDB() - 1);
    engine::Ref<engine::GameObject> bottle =
        projectile.IsSet() ? engine::Assets::Instantiate(projectile, transform()->position(), transform()->rotation()) : nullptr;
    Note("bottle thrown", {{"position", engine::Json::array({transform()->position().x, transform()->position().y,
                                                             transform()->position().z})}});
    co_await engine::NextFrame();
    // The bottle may have burst during the frame's wait, so it is looked up again before the push.
    // A throwforce of 200 gives 200 along the bottle's own z axis and 50 along its y axis.
    if (engine::GameObject* b = bottle.get())
        if (auto* body = b->GetComponent<engine::Rigidbody>())
            body->AddRelativeForce({0, 0.25f * throwforce, throwforce});
    co_await engine::WaitForSeconds(0.36f * w);
    Show(handmolotov, true);
    Show(bottleparticles, false);
    if (totalAmmosInDB() < 1) {
        // The total was lowered at the release, so this was the last bottle. Within this class
        // only onstart turns canfire on again, and only when there is something to throw.
        canfire = false;
        co_return;
    }
    PlayOn(myAudioSource.get(), readySound);
    if (engine::Animator* a = animator.get()) a->SetBool("isReloading", true);
    SetCanSwitch(false);
    isreloading = true;
    co_await engine::WaitForSeconds(0.5f * reloadAnim.length);
    // The bottle counts as loaded halfway through the animation, but throwing and switching stay
    // blocked until the second half is over.
    SetTempAmmo(std::clamp(clipSize, 0, totalAmmosInDB()));
    co_await engine::WaitForSeconds(0.5f * reloadAnim.length);
    isreloading = false;
    if (engine::Animator* a = animator.get()) a->SetBool("isReloading", false);
    SetCanSwitch(true);
}
