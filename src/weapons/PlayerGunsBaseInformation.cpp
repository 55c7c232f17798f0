/*
 * Keeps a gun's clip, the live bullet count and the HUD in step, and runs the steps that guns
 * share. Enabling a gun makes it the current one: the shooting controller points at it and the
 * hitscan shooter takes its bullet type, which later reads of the count depend on. For a shot, the
 * statistics must reach the shooter before it fires, and the round is then taken from clip and
 * count alike. Registries and scene parts are looked up at each use, and a missing one skips the
 * step.
 */
#include "weapons/PlayerGunsBaseInformation.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animation.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "weapons/BulletCountController.hpp"
#include "weapons/OstrevoObjectPool.hpp"
#include "weapons/PlayerShootingController.hpp"
#include "weapons/RaycastFireController.hpp"
#include "weapons/WeaponReport.hpp"
#include "weapons/WeaponSelector.hpp"

#include <algorithm>
#include <string>

SKY_DEFINE_COMPONENT(PlayerGunsBaseInformation) {
    using G = PlayerGunsBaseInformation;
    r.Field("bulletType", &G::bulletType);
    r.Field("projectilecount", &G::projectilecount);
    r.Field("_tempAmmo", &G::_tempAmmo);
    r.Field("clipSize", &G::clipSize);
}

namespace {
void RefreshHud() {
    if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
        if (WeaponSelector* rack = p->weaponSelector.get()) rack->UpdateAmmoTextAndBar();
}
}  // namespace

void PlayerGunsBaseInformation::Awake() {
    // LoadByRule and EjectLooseShellsRoutine use the raw field and not ClipSize(), so they rely on
    // this: a size of 0 becomes 1 and the gun can still take a round.
    if (clipSize < 1) {
        engine::Log::Error(this, "gun '" + gameObject()->name + "': clip size " + std::to_string(clipSize) +
                                     " is not positive; it holds 1");
        clipSize = 1;
    }
}

void PlayerGunsBaseInformation::SetTempAmmo(int value) {
    // Stored before the refresh, so a HUD that reads the clip back gets the new value.
    _tempAmmo = value;
    RefreshHud();
}

int PlayerGunsBaseInformation::totalAmmosInDB() const {
    BulletCountController* counts = BulletCountController::Instance();
    // A count of 0 makes LoadByRule load nothing: with 3 in the clip, 0 - 3 is negative and is
    // raised to 0.
    return counts ? counts->currentBullets() : 0;
}

void PlayerGunsBaseInformation::SetTotalAmmosInDB(int value) {
    if (BulletCountController* counts = BulletCountController::Instance()) counts->SetCurrentBullets(value);
}

void PlayerGunsBaseInformation::OnEnable() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    if (PlayerShootingController* shooting = p ? p->shootingController.get() : nullptr)
        shooting->playerGunsBaseInformation = this;
    // The type goes to the shooter before the HUD is refreshed, because the live count is that of
    // the type the shooter carries; the other way round the HUD could show the previous gun's
    // bullets.
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
        if (RaycastFireController* shooter = scene->raycastFireController.get())
            shooter->currentWeaponBulletTypes = bulletType;
    RefreshHud();
}

// ---------------------------------------------------------------- look-ups

PlayerCharacterScriptsContainer* PlayerGunsBaseInformation::PCSCInstance() const {
    return PlayerCharacterScriptsContainer::Instance();
}

engine::Transform* PlayerGunsBaseInformation::player() const {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    return p ? p->transform() : nullptr;
}

RaycastFireController* PlayerGunsBaseInformation::weaponfirer() const {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    return scene ? scene->raycastFireController.get() : nullptr;
}

PlayerShootingController* PlayerGunsBaseInformation::playerShooterController() const {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    return p ? p->shootingController.get() : nullptr;
}

WeaponSelector* PlayerGunsBaseInformation::inventory() const {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    return p ? p->weaponSelector.get() : nullptr;
}

bool PlayerGunsBaseInformation::FireHeld() {
    // Either kind of control will do; an axis at exactly 0.1 is not yet held.
    return engine::Input::GetButton("Fire") || engine::Input::GetAxis("Fire") > kHeldAxis;
}
bool PlayerGunsBaseInformation::AimHeld() {
    return engine::Input::GetButton("Aim") || engine::Input::GetAxis("Aim") > kHeldAxis;
}
bool PlayerGunsBaseInformation::AnyFireHeld() {
    return FireHeld() || engine::Input::GetButton("Fire1") || engine::Input::GetAxis("Fire1") > kHeldAxis;
}

bool PlayerGunsBaseInformation::PlayerRuns() const {
    PlayerShootingController* shooting = playerShooterController();
    return shooting && shooting->IsRunning();
}

// ---------------------------------------------------------------- shared steps

int PlayerGunsBaseInformation::LoadByRule(int most) {
    // The count includes the loaded rounds, so count - clip is the reserve. With a clip size of
    // 20, 5 loaded and a count of 12, the terms are 15 and 7: the clip goes up to 12 and the count
    // stays 12, since loading moves rounds and spends none.
    int n = std::min({clipSize - tempAmmo(), totalAmmosInDB() - tempAmmo(), most});
    if (n < 0) n = 0;
    SetTempAmmo(tempAmmo() + n);
    return n;
}

void PlayerGunsBaseInformation::SpendOne() {
    // Lowering both keeps the reserve: 5 of 30 becomes 4 of 29, with 25 outside the clip both
    // times. Neither step stops at zero, so a round must be loaded before this is called.
    SetTempAmmo(tempAmmo() - 1);
    SetTotalAmmosInDB(totalAmmosInDB() - 1);
}

void PlayerGunsBaseInformation::CopyStatistics(float inaccuracy, float damage, float range, float force) const {
    // The shooter belongs to the scene and not to the gun, and keeps what was last written, so
    // this has to run before FireHitscan when the gun or its statistics change.
    if (RaycastFireController* shooter = weaponfirer()) {
        shooter->inaccuracy = inaccuracy;
        shooter->damage = damage;
        shooter->range = range;
        shooter->force = force;
        shooter->projectilecount = projectilecount;
    }
}

void PlayerGunsBaseInformation::FireHitscan(engine::Transform* muzzle) const {
    if (RaycastFireController* shooter = weaponfirer()) {
        shooter->currentmuzzle = muzzle;
        shooter->fire();
    }
}

void PlayerGunsBaseInformation::PlayOn(engine::AudioSource* source, const engine::AudioClipPtr& clip) {
    if (!source) return;
    source->clip = clip;
    source->loop = false;
    source->volume = 1;
    if (clip) source->Play();
}

void PlayerGunsBaseInformation::ClickWhenIdle(engine::AudioSource* source, const engine::AudioClipPtr& clip) {
    // The idle test keeps clicks from piling up when this is called frame after frame.
    if (source && !source->isPlaying() && clip) source->PlayOneShot(clip);
}

void PlayerGunsBaseInformation::Show(const TransformRef& t, bool on) {
    if (engine::Transform* x = t.get()) x->gameObject()->SetActive(on);
}

void PlayerGunsBaseInformation::SetCanSwitch(bool on) const {
    if (WeaponSelector* rack = inventory()) rack->canswitch = on;
}

void PlayerGunsBaseInformation::ShowAim(bool on) const {
    if (WeaponSelector* rack = inventory()) rack->showAIM(on);
}

void PlayerGunsBaseInformation::Note(const char* what, const engine::Json& extra) {
    engine::Json detail = {{"gun", gameObject()->name}, {"clip", tempAmmo()}, {"count", totalAmmosInDB()}};
    // An extra entry with the key gun, clip or count replaces the one above.
    for (auto it = extra.begin(); it != extra.end(); ++it) detail[it.key()] = it.value();
    WeaponReport::Note(what, detail);
}

void PlayerGunsBaseInformation::AnnounceReload(engine::Animator* animator, engine::AudioSource* source,
                                               const engine::AudioClipPtr& clip, float length) {
    // Starts the reload without waiting for it: the length goes into the note alone, and the
    // caller must load the clip and clear isReloading at the end.
    if (animator) animator->SetBool("isReloading", true);
    Note("reload started", {{"length", length}});
    PlayOn(source, clip);
    if (animator) animator->SetTrigger("Reload");
}

// ---------------------------------------------------------------- routines

engine::Routine PlayerGunsBaseInformation::FlashRoutine(TransformRef muzzle, TransformRef smoke) {
    if (engine::Transform* s = smoke.get())
        if (auto* particles = s->GetComponent<engine::ParticleSystem>()) particles->Emit(1);
    engine::Transform* flash = muzzle.get();
    if (!flash) co_return;
    flash->SetLocalRotation(engine::Euler({0, 0, engine::Random::Range(0.f, 360.f)}));
    flash->gameObject()->SetActive(true);
    co_await engine::WaitForSeconds(0.05f);
    // Asked again, because the muzzle may have gone during the wait.
    if (engine::Transform* still = muzzle.get()) still->gameObject()->SetActive(false);
}

engine::Routine PlayerGunsBaseInformation::EjectShellRoutine(float waitTime, TransformRef at, int poolIndex) {
    co_await engine::WaitForSeconds(waitTime);
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    engine::Transform* from = at ? at.get() : transform();
    engine::GameObject* casing = pool ? pool->SpawnPooledObj(poolIndex, from->position(), from->rotation()) : nullptr;
    if (!casing) co_return;
    // Kept as a reference across the frame, so a casing destroyed meanwhile reads as null.
    engine::Ref<engine::GameObject> kept = casing;
    co_await engine::NextFrame();
    engine::GameObject* c = kept.get();
    if (!c) co_return;
    if (auto* body = c->GetComponent<engine::Rigidbody>()) {
        body->AddRelativeForce({60, 70, 0});
        body->AddRelativeTorque({500, 20, 800});
    }
    // The turn starts from the gun's local rotation, not the casing's, and adds up to 90 degrees
    // either way about the up axis.
    c->transform()->SetLocalRotation(transform()->localRotation() *
                                     engine::AngleAxis(engine::Random::Range(-90.f, 90.f), engine::Vec3::up));
}

engine::Routine PlayerGunsBaseInformation::EjectLooseShellsRoutine(float waitTime, TransformRef at, int poolIndex) {
    co_await engine::WaitForSeconds(waitTime);
    // Counted after the wait, so the clip must not be refilled before then: a size of 6 with 2
    // left gives 4 casings. A full clip gives none, but still the note.
    const int n = clipSize - tempAmmo();
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    if (!pool) co_return;
    engine::Transform* from = at ? at.get() : transform();
    for (int i = 0; i < n; ++i) pool->SpawnPooledObj(poolIndex, from->position(), from->rotation());
    Note("casings ejected", {{"casings", n}});
}

bool PlayerGunsBaseInformation::GrenadeAsked(bool fireFlag) const {
    WeaponSelector* rack = inventory();
    // The time stamp lies in the rack, so changing guns does not shorten the second; fireFlag
    // refuses a second throw while one is running.
    return engine::Input::GetButton("ThrowGrenade") && rack && rack->grenade() >= 1 && fireFlag &&
           engine::Time::timeSinceLevelLoad() > rack->lastGrenade + 1.f;
}

// The three flags are written again after the wait, so they must live as long as the routine does.
engine::Routine PlayerGunsBaseInformation::GrenadeRoutine(TransformRef thrower, bool* fireFlag, bool* retract,
                                                          bool* canaim) {
    if (WeaponSelector* rack = inventory()) rack->lastGrenade = engine::Time::timeSinceLevelLoad();
    *fireFlag = false;
    *retract = true;
    // Stays 0 without a thrower or an animation on it; the flags then come back after a wait of 0
    // seconds.
    float length = 0;
    if (engine::Transform* t = thrower.get()) {
        t->gameObject()->SetActive(true);
        t->gameObject()->BroadcastMessage("throwstuff", {}, engine::SendMessageOptions::DontRequireReceiver);
        if (auto* legacy = t->GetComponent<engine::Animation>()) length = legacy->GetClipLength(legacy->clip);
    }
    Note("grenade thrown");
    co_await engine::WaitForSeconds(length);
    *retract = false;
    *canaim = true;
    *fireFlag = true;
    if (engine::Transform* t = thrower.get()) t->gameObject()->SetActive(false);
}
