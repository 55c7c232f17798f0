#include "weapons/machinegun.hpp"

#include "core/GameObjectsContainer.hpp"
#include "core/GlobalAudioPlayer.hpp"
#include "core/PlayerCharacterScriptsContainer.hpp"
#include "core/AmbrelDebugExtensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "weapons/OstrevoObjectPool.hpp"
#include "weapons/PlayerShootingController.hpp"
#include "weapons/RaycastFireController.hpp"
#include "weapons/WeaponReport.hpp"
#include "weapons/WeaponSelector.hpp"

SKY_DEFINE_COMPONENT(machinegun) {
    using M = machinegun;
    r.Field("animator", &M::animator);
    r.Field("myAudioSource", &M::myAudioSource);
    r.Field("emptySound", &M::emptySound);
    r.Field("fireSound", &M::fireSound);
    r.Field("readySound", &M::readySound);
    r.Field("reloadSound", &M::reloadSound);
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
    r.Field("inaccuracy", &M::inaccuracy);
    r.Field("spreadNormal", &M::spreadNormal);
    r.Field("spreadAim", &M::spreadAim);
    r.Field("force", &M::force);
    r.Field("damage", &M::damage);
    r.Field("range", &M::range);
    r.Field("smoothdamping", &M::smoothdamping);
    r.Field("recoil", &M::recoil);
    r.Field("fireAnim", &M::fireAnim);
    r.Field("fireAnimSpeed", &M::fireAnimSpeed);
    r.Field("reload2Anim", &M::reload2Anim);
    r.Field("reloadAnim", &M::reloadAnim);
    r.Field("readyAnim", &M::readyAnim);
    r.Field("hideAnim", &M::hideAnim);
    r.Field("pollShellIndex", &M::pollShellIndex);
    r.Field("shellPos", &M::shellPos);
    r.Field("shellejectdelay", &M::shellejectdelay);
    r.Field("muzzle", &M::muzzle);
    r.Field("muzzlesmoke", &M::muzzlesmoke);
    r.Field("wantedrotation", &M::wantedrotation);
    r.Field("canaim", &M::canaim);
    r.Field("canfire", &M::canfire);
    r.Field("canreload", &M::canreload);
    r.Field("retract", &M::retract);
    r.Field("grenadethrower", &M::grenadethrower);
    r.Method("doNormal", &M::doNormal);
    r.Method("reload", &M::reload);
    r.Method("fire", &M::fire);
    r.Method("pickAmmo", &M::pickAmmo);
    r.Method("doRetract", &M::doRetract);
}

namespace {
void Show(const engine::Ref<engine::Transform>& t, bool on) {
    if (engine::Transform* x = t.get()) x->gameObject()->SetActive(on);
}
}  // namespace

// ---------------------------------------------------------------- look-ups

PlayerCharacterScriptsContainer* machinegun::PCSCInstance() const { return PlayerCharacterScriptsContainer::Instance(); }

engine::Transform* machinegun::player() const {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    return p ? p->transform() : nullptr;
}

RaycastFireController* machinegun::weaponfirer() const {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    return scene ? scene->raycastFireController.get() : nullptr;
}

PlayerShootingController* machinegun::playerShooterController() const {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    return p ? p->shootingController.get() : nullptr;
}

WeaponSelector* machinegun::inventory() const {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    return p ? p->weaponSelector.get() : nullptr;
}

bool machinegun::FireHeld() { return engine::Input::GetButton("Fire") || engine::Input::GetAxis("Fire") > kHeldAxis; }
bool machinegun::AimHeld() { return engine::Input::GetButton("Aim") || engine::Input::GetAxis("Aim") > kHeldAxis; }

float machinegun::FireInterval() const { return fireAnimSpeed * engine::Time::deltaTime() + fireAnim.length; }

void machinegun::Note(const char* what, const engine::Json& extra) {
    engine::Json detail = {{"gun", gameObject()->name}, {"clip", tempAmmo()}, {"count", totalAmmosInDB()}};
    for (auto it = extra.begin(); it != extra.end(); ++it) detail[it.key()] = it.value();
    WeaponReport::Note(what, detail);
}

// ---------------------------------------------------------------- hooks

void machinegun::Awake() {
    PlayerGunsBaseInformation::Awake();
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!myAudioSource) {
        myAudioSource = GetComponent<engine::AudioSource>();
        if (!myAudioSource) {
            myAudioSource = gameObject()->AddComponent<engine::AudioSource>();
            myAudioSource->playOnAwake = false;
        }
    }
}

void machinegun::OnEnable() {
    PlayerGunsBaseInformation::OnEnable();
    isreloading = false;
    canaim = true;
    if (WeaponSelector* rack = inventory()) rack->canswitch = true;
}

void machinegun::OnDisable() {
    // A reload cut off here must not leave the rack locked or the gun's animator reloading.
    isreloading = false;
    canaim = true;
    if (WeaponSelector* rack = inventory()) rack->canswitch = true;
    if (engine::Animator* a = animator.get()) a->SetBool("isReloading", false);
}

void machinegun::Start() { onstart(); }

void machinegun::onstart() {
    if (engine::AudioSource* source = myAudioSource.get()) source->Stop();
    if (RaycastFireController* shooter = weaponfirer()) {
        shooter->inaccuracy = inaccuracy;
        shooter->damage = damage;
        shooter->range = range;
        shooter->force = force;
        shooter->projectilecount = projectilecount;
    }
    if (WeaponSelector* rack = inventory()) rack->showAIM(false);
    if (isreloading) return;
    PlayOnSource(readySound);
    canaim = true;
    canfire = true;
}

void machinegun::PlayOnSource(const engine::AudioClipPtr& clip) {
    engine::AudioSource* source = myAudioSource.get();
    if (!source) return;
    source->clip = clip;
    source->loop = false;
    source->volume = 1;
    if (clip) source->Play();
}

void machinegun::Update() {
    RaycastFireController* shooter = weaponfirer();
    WeaponSelector* rack = inventory();
    PlayerShootingController* shooting = playerShooterController();
    const int count = totalAmmosInDB();

    // 1. Manual reload.
    if (engine::Input::GetButton("Reload") && tempAmmo() != clipSize && count >= 1) reload();
    // 2.
    if (shooter) shooter->inaccuracy = inaccuracy;
    // 3. Grenade, one a second across all guns.
    const float sinceLoad = engine::Time::timeSinceLevelLoad();
    if (engine::Input::GetButton("ThrowGrenade") && rack && rack->grenade() >= 1 && canfire &&
        sinceLoad > rack->lastGrenade + 1.f) {
        rack->lastGrenade = sinceLoad;
        setThrowGrenade();
    }
    // 4. Readiness and spread.
    const bool running = shooting && shooting->IsRunning();
    if (retract) {
        canaim = false;
        canfire = false;
    } else if (!running || engine::Input::GetButton("Fire")) {
        canfire = true;
        inaccuracy = (AimHeld() && canaim && !running) ? spreadAim : spreadNormal;
    } else {
        canfire = false;
    }
    // 5. Belt and empty clip.
    ShowBelt();
    if (tempAmmo() <= 0) {
        if (totalAmmosInDB() > 0) {
            // Bullets are stored: reloading is never left locked by an earlier empty frame.
            canreload = true;
            reload();
        } else {
            canfire = false;
            canreload = false;
            if (FireHeld()) {
                engine::AudioSource* source = myAudioSource.get();
                if (source && !source->isPlaying() && emptySound) source->PlayOneShot(emptySound);
            } else {
                canreload = true;
            }
        }
    }
    // 6.
    if (isreloading || !canfire) {
        if (rack) rack->showAIM(false);
        return;
    }
    // 7. Fire timing; never a shot from an empty clip.
    if (engine::Time::time() > lastFireTime + FireInterval()) {
        if (rack) rack->showAIM(true);
        if (FireHeld() && tempAmmo() > 0) fire();
    }
}

void machinegun::ShowBelt() {
    const engine::Ref<engine::Transform>* belt[8] = {&bullet1, &bullet2, &bullet3, &bullet4,
                                                      &bullet5, &bullet6, &bullet7, &bullet8};
    const int loaded = tempAmmo();
    if (loaded >= 8) {
        for (auto* b : belt) Show(*b, true);
        nextbullet.Reset();
        return;
    }
    if (loaded == 7) return;
    // With n loaded (0..6): bullets n+2..8 hidden, bullet n+1 blinks during a shot.
    const int shown = loaded < 0 ? 0 : loaded;
    for (int i = shown + 1; i < 8; ++i) Show(*belt[i], false);
    if (shown == 0) Show(*belt[0], false);
    nextbullet = belt[shown]->get();
}

// ---------------------------------------------------------------- reload

void machinegun::reload() {
    if (!canreload || isreloading || !gameObject()->activeInHierarchy()) return;
    const int loaded = tempAmmo();
    const bool shortReload = (loaded >= 1 && loaded <= 6) || totalAmmosInDB() < 6;
    const engine::AnimationClip& clip = shortReload ? reload2Anim : reloadAnim;
    Note("reload started", {{"short", shortReload}, {"length", clip.length}});
    setreload(clip.length);
    PlayOnSource(shortReload ? reload2Sound : reloadSound);
    if (engine::Animator* a = animator.get()) a->SetTrigger(shortReload ? "Reload2" : "Reload1");
}

engine::RoutineHandle machinegun::setreload(float waitTime) { return StartCoroutine(SetReloadRoutine(waitTime)); }

engine::Routine machinegun::SetReloadRoutine(float waitTime) {
    if (WeaponSelector* rack = inventory()) rack->canswitch = false;
    if (engine::Animator* a = animator.get()) a->SetBool("isReloading", true);
    isreloading = true;
    canaim = false;
    co_await engine::WaitForSeconds(0.35f * waitTime);
    // The count already holds the loaded bullets: only the clip changes.
    int n = std::min(clipSize - tempAmmo(), totalAmmosInDB() - tempAmmo());
    if (n < 0) n = 0;
    SetTempAmmo(tempAmmo() + n);
    Note("gun reloaded", {{"loaded", n}});
    co_await engine::WaitForSeconds(0.65f * waitTime);
    if (engine::Animator* a = animator.get()) a->SetBool("isReloading", false);
    isreloading = false;
    canaim = true;
    if (WeaponSelector* rack = inventory()) rack->canswitch = true;
}

// ---------------------------------------------------------------- the shot

void machinegun::fire() {
    Show(nextbullet, false);
    flashthemuzzle();
    if (engine::Animator* a = animator.get()) a->SetTrigger("Fire");
    lastFireTime = engine::Time::time();
    if (RaycastFireController* shooter = weaponfirer()) {
        shooter->currentmuzzle = muzzle.get();
        shooter->fire();
    }
    GlobalAudioPlayer::PlayGunSoundAtPosition(fireSound, transform()->position());
    SetTempAmmo(tempAmmo() - 1);
    SetTotalAmmosInDB(totalAmmosInDB() - 1);
    Note("shot fired");
    ejectshell(shellejectdelay);
    if (tempAmmo() <= 0) reload();
    Show(nextbullet, true);
}

engine::RoutineHandle machinegun::flashthemuzzle() { return StartCoroutine(FlashRoutine()); }

engine::Routine machinegun::FlashRoutine() {
    if (engine::Transform* smoke = muzzlesmoke.get())
        if (auto* particles = smoke->GetComponent<engine::ParticleSystem>()) particles->Emit(1);
    engine::Transform* flash = muzzle.get();
    if (!flash) co_return;
    flash->SetLocalRotation(engine::Euler({0, 0, engine::Random::Range(0.f, 360.f)}));
    flash->gameObject()->SetActive(true);
    co_await engine::WaitForSeconds(0.05f);
    if (engine::Transform* still = muzzle.get()) still->gameObject()->SetActive(false);
}

engine::RoutineHandle machinegun::ejectshell(float waitTime) { return StartCoroutine(EjectShellRoutine(waitTime)); }

engine::Routine machinegun::EjectShellRoutine(float waitTime) {
    co_await engine::WaitForSeconds(waitTime);
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    engine::Transform* at = shellPos ? shellPos.get() : transform();
    engine::GameObject* casing = pool ? pool->SpawnPooledObj(pollShellIndex, at->position(), at->rotation()) : nullptr;
    if (!casing) co_return;
    engine::Ref<engine::GameObject> kept = casing;
    co_await engine::NextFrame();
    engine::GameObject* c = kept.get();
    if (!c) co_return;
    if (auto* body = c->GetComponent<engine::Rigidbody>()) {
        body->AddRelativeForce({60, 70, 0});
        body->AddRelativeTorque({500, 20, 800});
    }
    c->transform()->SetLocalRotation(transform()->localRotation() *
                                     engine::AngleAxis(engine::Random::Range(-90.f, 90.f), engine::Vec3::up));
}

// ---------------------------------------------------------------- grenade

engine::RoutineHandle machinegun::setThrowGrenade() { return StartCoroutine(ThrowGrenadeRoutine()); }

engine::Routine machinegun::ThrowGrenadeRoutine() {
    canfire = false;
    retract = true;
    float length = 0;
    if (engine::Transform* thrower = grenadethrower.get()) {
        thrower->gameObject()->SetActive(true);
        thrower->gameObject()->BroadcastMessage("throwstuff", {}, engine::SendMessageOptions::DontRequireReceiver);
        if (auto* legacy = thrower->GetComponent<engine::Animation>()) length = legacy->GetClipLength(legacy->clip);
    }
    Note("grenade thrown");
    co_await engine::WaitForSeconds(length);
    retract = false;
    canaim = true;
    canfire = true;
    if (engine::Transform* thrower = grenadethrower.get()) thrower->gameObject()->SetActive(false);
}

void machinegun::pickAmmo(int /*inventoryAmmo*/) { AmbrelDebugExtensions::LogError("Ammo PickUp"); }
