/*
 * Places a bomb on one press of Fire and sets it off on a later one. Update turns the held button
 * into single presses and picks placebomb or setfire by bombready. SetBombRoutine then creates the
 * bomb, sticks it to a near surface or leaves it loose, and arms it; SetFireRoutine starts the
 * bomb's own fuse, disarms and, with ammo left, asks for a reload. The routines share bombInstance
 * and bombready, so a detonation has a target only after a placing has filled them.
 */
#include "weapons/remoter.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "weapons/WeaponReport.hpp"
#include "weapons/remotebomb.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(remoter) {
    using R = remoter;
    r.Field("normalposition", &R::normalposition);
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
    r.Field("placeSound", &R::placeSound);
    r.Field("readySound", &R::readySound);
    r.Field("reloadSound", &R::reloadSound);
    r.Field("smoothdamping", &R::smoothdamping);
    r.Field("placeAnim", &R::placeAnim);
    r.Field("fireAnim", &R::fireAnim);
    r.Field("readyAnim", &R::readyAnim);
    r.Field("hideAnim", &R::hideAnim);
    r.Field("mask", &R::mask);
    r.Field("handbomb", &R::handbomb);
    r.Field("bombprefab", &R::bombprefab);
    r.Field("bombposition", &R::bombposition);
    r.Field("canreload", &R::canreload);
    r.Field("animator", &R::animator);
    r.Method("doNormal", &R::doNormal);
    r.Method("reload", &R::reload);
    r.Method("placebomb", &R::placebomb);
    r.Method("fire", &R::fire);
}

namespace {
engine::Json At(const engine::Vector3& p) { return engine::Json::array({p.x, p.y, p.z}); }
}  // namespace

void remoter::Start() {
    bombready = false;
    if (!animator) animator = GetComponent<engine::Animator>();
    onstart();
}

// Runs at Start and again through doNormal, so it has to cope with sounds still playing and a hand
// bomb hidden by an earlier placing.
void remoter::onstart() {
    if (engine::AudioSource* s = myAudioSource.get()) s->Stop();
    if (engine::AudioSource* s = fireAudioSource.get()) s->Stop();
    Show(handbomb, true);
    // Set-up disarms: a bomb placed before stays where it is.
    bombready = false;
    ShowAim(false);
    PlayOn(myAudioSource.get(), readySound);
}

void remoter::Update() {
    // 1.
    if (engine::Input::GetButton("Reload") && tempAmmo() != clipSize && totalAmmosInDB() >= 1) reload();
    // 2. A press acts once: holding Fire over several frames must not place a bomb in each of them.
    const bool held = AnyFireHeld();
    const bool pressed = held && !fireWasHeld_;
    // Stored with or without a press: Fire held for three frames gives one press, in the first,
    // and must be up for a frame before the next.
    fireWasHeld_ = held;
    if (pressed) {
        if (bombready)
            setfire();
        else if (totalAmmosInDB() >= 1)
            placebomb();
    }
    // 3.
    if (totalAmmosInDB() <= 0) {
        canreload = false;
        if (held) ClickWhenIdle(myAudioSource.get(), emptySound);
    }
}

// The sound and SpendOne belong to the press itself; the bomb appears only half a place clip
// later, in SetBombRoutine.
void remoter::placebomb() {
    setbomb(placeAnim.length);
    if (engine::AudioSource* s = fireAudioSource.get()) {
        s->clip = placeSound;
        s->pitch = 0.9f + 0.1f * engine::Random::Value();
        s->Play();
    }
    SpendOne();
    Note("bomb placing");
}

engine::RoutineHandle remoter::setbomb(float waitTime) { return StartCoroutine(SetBombRoutine(waitTime)); }

// With a place clip of 1.2 seconds the bomb leaves the hand at 0.6 and is armed at 1.2.
engine::Routine remoter::SetBombRoutine(float w) {
    co_await engine::WaitForSeconds(0.5f * w);
    Show(handbomb, false);
    engine::Transform* at = bombposition ? bombposition.get() : transform();
    engine::GameObject* bomb = bombprefab.IsSet() ? engine::Assets::Instantiate(bombprefab, at->position(), at->rotation()) : nullptr;
    // Null when no bomb was created, so that a detonation cannot reach one placed earlier.
    bombInstance = bomb ? bomb->transform() : nullptr;
    if (bomb) {
        // The ray starts at the weapon but points where the camera looks; without a camera
        // controller or main camera it follows the weapon's own forward axis.
        engine::Vector3 forward = transform()->forward();
        if (CM_CameraController* rig = CM_CameraController::Instance())
            if (engine::Camera* cam = rig->mainCamera.get()) forward = cam->transform()->forward();
        engine::RaycastHit hit;
        bool stuck = false;
        if (engine::Physics::Raycast(transform()->position(), forward, hit, kStickReach, mask)) {
            // Stuck to the surface: no body of its own, it moves with what it sticks to.
            if (auto* body = bomb->GetComponent<engine::Rigidbody>()) engine::Destroy(body);
            bomb->transform()->SetParent(hit.collider->transform(), true);
            bomb->transform()->SetPosition(hit.point);
            // Turns the bomb's forward axis along the surface normal, so it faces away from what
            // it sticks to.
            bomb->transform()->SetRotation(engine::FromToRotation(engine::Vec3::forward, hit.normal));
            stuck = true;
        }
        engine::Json detail = {{"stuck", stuck}, {"position", At(bomb->transform()->position())}};
        if (stuck) detail["on"] = hit.collider->gameObject()->name;
        Note("bomb placed", detail);
    }
    co_await engine::WaitForSeconds(0.5f * w);
    bombready = true;
    Note("bomb armed");
}

void remoter::fire() { setfire(); }

engine::RoutineHandle remoter::setfire() { return StartCoroutine(SetFireRoutine()); }

engine::Routine remoter::SetFireRoutine() {
    // The fuse takes its delay from the bomb, not from the weapon. With no bomb or no remotebomb
    // on it, the sound, the trigger and the disarming still follow.
    if (engine::Transform* bomb = bombInstance.get())
        if (auto* fuse = bomb->GetComponent<remotebomb>()) fuse->explode(fuse->waitdetonate);
    if (engine::AudioSource* s = fireAudioSource.get()) {
        s->clip = fireSound;
        s->pitch = 0.9f + 0.1f * engine::Random::Value();
        s->Play();
    }
    if (engine::Animator* a = animator.get()) a->SetTrigger("Fire");
    // Cleared before the wait: a press during the fire clip then places another bomb, if ammo is
    // left, and does not detonate again.
    bombready = false;
    Note("bomb detonated");
    co_await engine::WaitForSeconds(fireAnim.length);
    if (totalAmmosInDB() >= 1) reload();
}

void remoter::reload() {
    if (!canreload || !gameObject()->activeInHierarchy()) return;
    setreload(readyAnim.length);
    PlayOn(myAudioSource.get(), reloadSound);
}

engine::RoutineHandle remoter::setreload(float waitTime) { return StartCoroutine(SetReloadRoutine(waitTime)); }

// Switching weapons stays off for the whole ready clip; both waits must finish before it is turned
// on again.
engine::Routine remoter::SetReloadRoutine(float w) {
    SetCanSwitch(false);
    Show(handbomb, true);
    co_await engine::WaitForSeconds(0.5f * w);
    // The total caps the refill: a clip size of 1 with 3 in total loads 1.
    SetTempAmmo(std::min(clipSize, totalAmmosInDB()));
    Note("gun reloaded");
    co_await engine::WaitForSeconds(0.5f * w);
    SetCanSwitch(true);
}
