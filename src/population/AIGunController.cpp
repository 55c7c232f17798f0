/*
 * Turns fire requests into shots and keeps the clip filled. Fire only raises a flag; Update works
 * out from the owner's state and the ammunition whether the gun may shoot, and Shoot uses the
 * request up. Flash, casing and reload run as coroutines beside Update, with isreloading holding
 * shots back until the reload has ended. Init must come first, as it finds the owner and fixes the
 * clip size that later reloads fill to.
 */
#include "population/AIGunController.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "player/EnemyAI.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitAnimator.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/NPCTracerCollisionController.hpp"
#include "weapons/OstrevoObjectPool.hpp"
#include "weapons/WeaponEffects.hpp"

SKY_DEFINE_COMPONENT(AIGunController) {
    using G = AIGunController;
    r.Field("animator", &G::animator);
    r.Field("curentWeapon", &G::curentWeapon);
    r.Field("AICharacterScriptsContainerInstance", &G::AICharacterScriptsContainerInstance);
    r.Field("emptySound", &G::emptySound);
    r.Field("fireSound", &G::fireSound);
    r.Field("readySound", &G::readySound);
    r.Field("reloadSound", &G::reloadSound);
    r.Field("inaccuracy", &G::inaccuracy);
    r.Field("spreadNormal", &G::spreadNormal);
    r.Field("recoil", &G::recoil);
    r.Field("recoilNormal", &G::recoilNormal);
    r.Field("reloadAnim", &G::reloadAnim);
    r.Field("extraLoadTimeToAddIn", &G::extraLoadTimeToAddIn);
    r.Field("pollShellIndex", &G::pollShellIndex);
    r.Field("shellPos", &G::shellPos);
    r.Field("shellejectdelay", &G::shellejectdelay);
    r.Field("ammo", &G::ammo);
    r.Field("currentammo", &G::currentammo);
    r.Field("clipSize", &G::clipSize);
    r.Field("muzzle", &G::muzzle);
    r.Field("muzzlesmoke", &G::muzzlesmoke);
    r.Field("clipShell", &G::clipShell);
    r.Field("canaim", &G::canaim);
    r.Field("canfire", &G::canfire);
    r.Field("canreload", &G::canreload);
    r.Field("retract", &G::retract);
    r.Field("range", &G::range);
    r.Field("damage", &G::damage);
    r.Field("force", &G::force);
    r.Field("projectilecount", &G::projectilecount);
    r.Method("Fire", &G::Fire);
    r.Method("doNormal", &G::doNormal);
    r.Method("doRetract", &G::doRetract);
}

// The enemyAI state wins over the brain's. A gun with neither counts as IDLE and so takes the
// standing branch in Update.
UNITSTATE AIGunController::OwnerState() {
    AICharacterScriptsContainer* r = AICharacterScriptsContainerInstance.get();
    if (r && r->enemyAI) return r->enemyAI->enemyState;
    if (r && r->aIAdvanceController) return r->aIAdvanceController->EnemyState();
    return UNITSTATE::IDLE;
}

// Goes to the owner's body animator, not to the gun's own `animator`; without one the value is
// dropped.
void AIGunController::SetOwnerBool(std::string_view name, bool value) {
    AICharacterScriptsContainer* r = AICharacterScriptsContainerInstance.get();
    if (r && r->unitAnimator) r->unitAnimator->SetAnimatorBool(name, value);
}

void AIGunController::Init() {
    // The search includes inactive parents, so a gun can be set up before its character is
    // switched on.
    if (!AICharacterScriptsContainerInstance)
        AICharacterScriptsContainerInstance = GetComponentInParent<AICharacterScriptsContainer>(true);
    AICharacterScriptsContainer* r = AICharacterScriptsContainerInstance.get();
    if (r && r->enemyAI) r->enemyAI->currentShooterWeapon = curentWeapon;
    if (!curentWeapon.damageObject_DC) AmbrelDebugExtensions::Log("Current Weapon is Nulled", this);
    if (!r) AmbrelDebugExtensions::Log("AICharacterScriptsContainerInstance is Nulled ", this);
    if (r && !r->enemyAI) AmbrelDebugExtensions::Log("AICharacterScriptsContainerInstance.enemyAI  is Nulled ", this);
    if (!animator) animator = GetComponent<engine::Animator>();
    // The clip is the asset's from the first set-up on: re-arming a gun with a few shots left
    // must not shrink its clip to those shots for good.
    if (assetClipSize_ < 0) assetClipSize_ = currentammo;
    // Replaces the registered clipSize with the first currentammo seen. A gun that began with 20
    // rounds and is re-armed with 3 left keeps those 3, and its next reload still fills to 20.
    clipSize = assetClipSize_;
    onstart();
}

void AIGunController::onstart() {
    AmbrelDebugExtensions::Log("inventory.InitCurrentWeaponAmmo Missing", this);
    if (isreloading) {
        // A reload cut off by putting the gun away would refuse every later reload and leave
        // the gun unable to fire: re-arming drops it, and an empty clip reloads afresh.
        isreloading = false;
        if (animator) animator->SetBool("isReloading", false);
    }
    // A reload that was cut off may have hidden the clip and never reached the step that shows it
    // again.
    if (clipShell) clipShell->gameObject()->SetActive(true);
    GlobalAudioPlayer::PlayGunSoundAtPosition(readySound, transform()->position());
    canaim = true;
    canfire = true;
}

// The request stays up until a shot uses it: several calls before that give one shot, and a call
// during a reload is held until the reload is over.
void AIGunController::Fire() { fireInput = true; }

void AIGunController::Update() {
    if (retract) {
        canaim = false;
        canfire = false;
    } else {
        const UNITSTATE s = OwnerState();
        if (s == UNITSTATE::RUN || s == UNITSTATE::WALK) {
            // On the move the gun is raised only for a requested shot, while in other states it
            // stays ready. canfire also drives the aiming pose sent below, so this decides how the
            // character carries the gun.
            canfire = fireInput;
            if (fireInput) wantedrotation = engine::Vec3::zero;
        } else {
            canfire = true;
            inaccuracy = spreadNormal;
            recoil = recoilNormal;
            wantedrotation = engine::Vec3::zero;
        }
    }
    // Comes after the state check so that an empty gun overrules the canfire set there. With
    // reserve left, Reload is called each frame the clip is empty, and its own guard turns the
    // repeats away.
    if (currentammo <= 0) {
        if (ammo <= 0) {
            canfire = false;
            canreload = false;
            if (fireInput) GlobalAudioPlayer::PlayGunSoundAtPosition(emptySound, transform()->position());
        } else {
            Reload();
        }
    }
    SetOwnerBool("aimming", canfire);
    // The reload is tested apart from canfire, so reloading alone blocks the shot without lowering
    // the aiming pose.
    if (!isreloading && canfire && fireInput) Shoot();
}

void AIGunController::Shoot() {
    // Cleared before anything else, so one request gives one shot.
    fireInput = false;
    StartCoroutine(MuzzleFlash());
    GlobalAudioPlayer::PlayGunSoundAtPosition(fireSound, transform()->position());
    const engine::Vector3 origin = muzzle ? muzzle->position() : transform()->position();
    // Aims along the gun's own forward, while the muzzle gives only the starting point; the random
    // roll in MuzzleFlash therefore has no say in the direction.
    const engine::Vector3 direction = engine::SafeNormalize(transform()->forward());
    NPCTracerCollisionController* tracers = nullptr;
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance()) tracers = scene->npcTracerCollisionController.get();
    // The whole scene is searched only when the container is absent or names no tracer controller.
    if (!tracers) tracers = engine::FindObjectOfType<NPCTracerCollisionController>();
    // The shared tracer carries this gun's record, struck by its owner, until another gun fires.
    AICharacterScriptsContainer* owner = AICharacterScriptsContainerInstance.get();
    if (tracers) {
        tracers->damageObject = curentWeapon;
        // Set after the record is assigned, because the assignment would otherwise overwrite it,
        // and before the tracer is emitted, so that its hits name the right character. A gun
        // without an owner names itself.
        tracers->damageObject.inflictor = owner ? owner->gameObject() : gameObject();
    }
    if (WeaponEffects* effects = WeaponEffects::Instance()) effects->BulletTracers(direction, origin, -5.f, 0.f, false);
    if (animator) animator->SetTrigger("Fire");
    // Counted down before the report, so "clip" there is what remains: the first shot from 20
    // reports 19.
    currentammo -= 1;
    PlayerReport::NoteAbout("gun fired", owner ? owner->gameObject() : gameObject(),
                            {{"gun", gameObject()->name}, {"clip", currentammo}, {"damage", curentWeapon.damage()}});
    StartCoroutine(EjectShell());
    if (currentammo <= 0) Reload();
}

engine::Routine AIGunController::MuzzleFlash() {
    if (muzzlesmoke)
        if (auto* smoke = muzzlesmoke->GetComponent<engine::ParticleSystem>()) smoke->Emit(1);
    if (!muzzle) co_return;
    // Rolls the flash about its own forward axis by a random angle, so that successive flashes do
    // not look alike.
    muzzle->SetLocalRotation(muzzle->localRotation() *
                             engine::AngleAxis(engine::Random::Range(0.f, 360.f), engine::Vec3::forward));
    muzzle->gameObject()->SetActive(true);
    co_await engine::WaitForSeconds(0.05f);
    // Tested again because the muzzle may have been destroyed during the 0.05 s wait.
    if (muzzle) muzzle->gameObject()->SetActive(false);
}

engine::Routine AIGunController::EjectShell() {
    co_await engine::WaitForSeconds(shellejectdelay);
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    if (!pool || !shellPos) co_return;
    engine::GameObject* shell = pool->SpawnPooledObj(pollShellIndex, shellPos->position(), shellPos->rotation());
    if (!shell) co_return;
    // The reference outlives the wait below and turns null if the casing is destroyed meanwhile,
    // which a plain pointer would not show.
    engine::Ref<engine::GameObject> kept(shell);
    co_await engine::WaitForEndOfFrame();
    if (!kept) co_return;
    if (auto* body = kept->GetComponent<engine::Rigidbody>()) {
        // Force and torque are given in the casing's own axes, so they are applied before its
        // rotation is replaced below.
        body->AddRelativeForce({60, 70, 0});
        body->AddRelativeTorque({500, 20, 800});
    }
    kept->transform()->SetLocalRotation(transform()->localRotation() *
                                        engine::AngleAxis(engine::Random::Range(-90.f, 90.f), engine::Vec3::up));
}

void AIGunController::Reload() {
    // The isreloading test lets Update ask on each frame without starting a second sequence.
    if (!canreload || isreloading || !gameObject()->activeInHierarchy()) return;
    const float w = reloadAnim.length;
    if (clipShell) {
        clipShell->gameObject()->SetActive(false);
        // The magazine model returns half an animation after the reload starts; this timer does
        // not include extraLoadTimeToAddIn.
        StartCoroutine(ShowClipShellAfter(w / 2.f));
    }
    GlobalAudioPlayer::PlayGunSoundAtPosition(reloadSound, transform()->position());
    if (animator) animator->SetTrigger("Reload");
    StartCoroutine(ReloadSequence(w));
}

engine::Routine AIGunController::ShowClipShellAfter(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (clipShell) clipShell->gameObject()->SetActive(true);
}

// Waits the extra time, refills halfway through the animation's length and frees the gun at its
// end. With 3 s extra and a 2 s animation, the rounds arrive after 4 s and shooting resumes after
// 5 s. Between the two the clip is full but isreloading still blocks Shoot.
engine::Routine AIGunController::ReloadSequence(float clipLength) {
    const int left = currentammo;
    isreloading = true;
    if (animator) animator->SetBool("isReloading", true);
    canaim = false;
    AICharacterScriptsContainer* r = AICharacterScriptsContainerInstance.get();
    PlayerReport::NoteAbout("gun reload started", r ? r->gameObject() : gameObject(), {{"clip", left}});
    co_await engine::WaitForSeconds(extraLoadTimeToAddIn);
    co_await engine::WaitForSeconds(clipLength / 2.f);
    // A refill is limited by both reserve and clip: 60 in reserve with a clip of 20 gives 20, and
    // 8 in reserve gives 8. The reserve itself is not lowered here.
    currentammo = left < 0 ? clipSize - left : std::min(ammo, clipSize);
    co_await engine::WaitForSeconds(clipLength / 2.f);
    isreloading = false;
    if (animator) animator->SetBool("isReloading", false);
    canaim = true;
    PlayerReport::NoteAbout("gun reloaded", r ? r->gameObject() : gameObject(), {{"clip", currentammo}});
}
