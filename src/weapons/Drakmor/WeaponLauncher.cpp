/*
 * Runs one launcher from aiming to reload. FixedUpdate casts the aim ray and stores AimPoint and
 * AimObject, Seek turns the aimed object or the nearest one in the cone into target, and Shoot
 * copies that target into the missiles it spawns. Ammo links Shoot, which spends it, with Update,
 * which starts and finishes the reload. OnActive gates Update, FixedUpdate and OnGUI, but Shoot
 * does not look at it.
 */
#include "weapons/Drakmor/WeaponLauncher.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Random.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/GUI.hpp"
#include "weapons/Drakmor/Damage.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/FinderPool.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"
#include "weapons/WeaponReport.hpp"

#include <cmath>

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(WeaponLauncher) {
    using W = WeaponLauncher;
    r.Field("OnActive", &W::OnActive);
    r.Field("Seeker", &W::Seeker);
    r.Field("OnScreenAiming", &W::OnScreenAiming);
    r.Field("AimDirection", &W::AimDirection);
    r.Field("MaxAimRange", &W::MaxAimRange);
    r.Field("SnapCrosshair", &W::SnapCrosshair);
    r.Field("MissileOuter", &W::MissileOuter);
    r.Field("Missile", &W::Missile);
    r.Field("FireRate", &W::FireRate);
    r.Field("Spread", &W::Spread);
    r.Field("ForceShoot", &W::ForceShoot);
    r.Field("NumBullet", &W::NumBullet);
    r.Field("Ammo", &W::Ammo);
    r.Field("AmmoMax", &W::AmmoMax);
    r.Field("InfinityAmmo", &W::InfinityAmmo);
    r.Field("ReloadTime", &W::ReloadTime);
    r.Field("ShowCrosshair", &W::ShowCrosshair);
    r.Field("CrosshairTexture", &W::CrosshairTexture);
    r.Field("ShowHUD", &W::ShowHUD);
    r.Field("TargetLockOnTexture", &W::TargetLockOnTexture);
    r.Field("TargetLockedTexture", &W::TargetLockedTexture);
    r.Field("DistanceLock", &W::DistanceLock);
    r.Field("TimeToLock", &W::TimeToLock);
    r.Field("Shell", &W::Shell);
    r.Field("ShellLifeTime", &W::ShellLifeTime);
    r.Field("ShellOuter", &W::ShellOuter);
    r.Field("ShellOutForce", &W::ShellOutForce);
    r.Field("Muzzle", &W::Muzzle);
    r.Field("MuzzleLifeTime", &W::MuzzleLifeTime);
    r.Field("ShakeForce", &W::ShakeForce);
    r.Field("SoundGun", &W::SoundGun);
    r.Field("SoundReloading", &W::SoundReloading);
    r.Field("SoundReloaded", &W::SoundReloaded);
    r.Field("CrosshairObject", &W::CrosshairObject);
    r.Field("Icon", &W::Icon);
    r.Method("Shoot", &W::Shoot);
    r.Method("Unlock", &W::Unlock);
    r.Method("OnGUI", &W::OnGUI);
}

namespace {
engine::Json At(const engine::Vector3& p) { return engine::Json::array({p.x, p.y, p.z}); }
}  // namespace

// The camera rig's camera is preferred and the engine's main camera is the fallback. The result
// can still be null, so both callers test it.
engine::Camera* WeaponLauncher::CurrentCamera() const {
    if (CM_CameraController* rig = CM_CameraController::Instance())
        if (engine::Camera* cam = rig->mainCamera.get()) return cam;
    return engine::Camera::main();
}

void WeaponLauncher::Start() {
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource) {
        audioSource = gameObject()->AddComponent<engine::AudioSource>();
        // The source is added only to play this launcher's one-shot sounds, so it must not start
        // anything by itself.
        audioSource->playOnAwake = false;
    }
    if (CrosshairObject.IsSet())
        crosshair = engine::Assets::Instantiate(CrosshairObject, transform()->position(), transform()->rotation());
    // Without a Finder, Seek returns at once and no target is ever locked, so the gap is reported
    // at start.
    if (!WeaponSystem::Finder)
        AmbrelDebugExtensions::LogWarning(
            "Missile launcher: the scene has no weapon-system object (Drakmor.WeaponSystemManager with an object pool "
            "and a target finder); its template is WeaponSystem in assets/templates/weapons");
}

void WeaponLauncher::Unlock() {
    // Dropping the target also restarts the lock clock, so a new lock has to wait for TimeToLock
    // again. With a TimeToLock of 2, an unlock at second 10 allows the next lock only after second
    // 12.
    timetolockcount = engine::Time::time();
    target.Reset();
}

bool WeaponLauncher::InCone(const engine::GameObject* go) const {
    if (!go) return false;
    const engine::Vector3 to = go->transform()->position() - transform()->position();
    const float d = glm::length(to);
    // A distance of zero is refused because the next line divides by it.
    if (d > DistanceLock || d <= 0) return false;
    return glm::dot(to / d, transform()->forward()) >= AimDirection;
}

// Fires one salvo if there is ammo and enough time has passed; otherwise it returns without any
// effect on the timing. Callers may therefore ask every frame. The missiles get their owner, tags
// and target here, after they are spawned.
void WeaponLauncher::Shoot(bool isShootFromPlayer) {
    // An endless launcher is topped up to 1 just before the shot spends it, so its Ammo reads 0
    // between shots. Update has to exempt it from reloading for that reason.
    if (InfinityAmmo) Ammo = 1;
    if (Ammo < 1) return;
    const float now = engine::Time::time();
    if (!(now > nextFireTime + FireRate)) return;
    AmbrelDebugExtensions::LogError("Shake Camera");
    nextFireTime = now;
    torqueTemp = TorqueSpeedAxis;
    // A salvo costs one round whatever NumBullet is.
    --Ammo;
    engine::Vector3 pos = transform()->position();
    engine::Quaternion rot = transform()->rotation();
    engine::Transform* outer = nullptr;
    if (!MissileOuter.empty()) {
        // The index is kept between shots while the list can change in size, so it is checked
        // before use.
        if (currentOuter < 0 || currentOuter >= static_cast<int>(MissileOuter.size())) currentOuter = 0;
        outer = MissileOuter[currentOuter].get();
        if (outer) {
            pos = outer->position();
            rot = outer->rotation();
        }
        // Successive shots go round the outlets: with three of them the order is 0, 1, 2, 0. The
        // index moves on even when the entry is null, so one missing outlet does not block the
        // rest.
        currentOuter = currentOuter + 1 >= static_cast<int>(MissileOuter.size()) ? 0 : currentOuter + 1;
    }
    if (Muzzle.IsSet()) {
        if (engine::GameObject* flash = WeaponSystem::Spawn(Muzzle.name, pos, rot, MuzzleLifeTime)) {
            engine::Transform* parent = transform();
            if (!MissileOuter.empty())
                if (engine::Transform* next = MissileOuter[currentOuter].get()) parent = next;
            flash->transform()->SetParent(parent, true);
        }
    }
    engine::GameObject* owner = Owner();
    for (int i = 0; i < NumBullet; ++i) {
        // Spread is in hundredths of the unit forward vector and is drawn separately for each
        // axis. A Spread of 10 gives offsets between about -0.1 and 0.1, which turns the shot by
        // roughly 10 degrees at most.
        const engine::Vector3 spread{engine::Random::Range(-Spread, Spread) / 100.f,
                                     engine::Random::Range(-Spread, Spread) / 100.f,
                                     engine::Random::Range(-Spread, Spread) / 100.f};
        // The direction comes from the launcher's own forward axis; an outlet only supplies the
        // position.
        const engine::Vector3 direction = engine::SafeNormalize(transform()->forward() + spread);
        engine::GameObject* missile = Missile.IsSet() ? WeaponSystem::Spawn(Missile.name, pos, engine::LookRotation(direction), 0) : nullptr;
        if (!missile) continue;
        // ObjectPool does not reset these fields, so a reused missile would keep its previous
        // shooter and tags if they were not written on every shot.
        if (auto* damage = missile->GetComponent<DamageBase>()) {
            damage->Owner = owner;
            damage->isOwnerPlayer = isShootFromPlayer;
            damage->TargetTag = TargetTag;
            damage->IgnoreTag = IgnoreTag;
            damage->IgnoreSelf(gameObject());
        }
        if (auto* mover = missile->GetComponent<WeaponBase>()) {
            mover->SetOwner(owner);
            // Assigned even when there is no lock, which clears a target left over from an earlier
            // flight.
            mover->Target = target;
            mover->TargetTag = TargetTag;
            mover->IgnoreTag = IgnoreTag;
        }
        if (RigidbodyProjectile)
            if (auto* body = missile->GetComponent<engine::Rigidbody>()) {
                // The owner's velocity is set before the force is added, so the launch push comes
                // on top of the speed of a moving carrier. Set afterwards, it would replace the
                // missile's motion instead of adding to it.
                if (owner)
                    if (auto* ownerBody = owner->GetComponent<engine::Rigidbody>()) body->SetVelocity(ownerBody->velocity());
                body->AddForce(direction * ForceShoot);
            }
        missile->transform()->SetRotation(engine::LookRotation(direction));
        // One note is written for each missile, and the ammo in it is the count after this shot.
        engine::Json detail = {{"launcher", gameObject()->name}, {"missile", missile->name}, {"ammo", Ammo},
                               {"position", At(pos)}, {"byPlayer", isShootFromPlayer}};
        if (engine::GameObject* t = target.get()) detail["target"] = WeaponReport::Unit(t);
        WeaponReport::Note("missile launched", detail);
    }
    SpawnShell();
    // An empty list must be skipped, as there would be no element to index.
    if (!SoundGun.empty())
        if (engine::AudioSource* s = audioSource.get())
            if (const auto& clip = SoundGun[engine::Random::Range(0, static_cast<int>(SoundGun.size()))]) s->PlayOneShot(clip);
    nextFireTime += FireRate;
}

void WeaponLauncher::SpawnShell() {
    if (!Shell.IsSet()) return;
    engine::Transform* at = transform();
    // The index follows MissileOuter, so ShellOuter may be shorter. Past its end, or at a null
    // entry, the shell leaves from the launcher itself.
    if (!ShellOuter.empty() && currentOuter < static_cast<int>(ShellOuter.size()))
        if (engine::Transform* t = ShellOuter[currentOuter].get()) at = t;
    const engine::Quaternion spin = engine::Euler(
        {engine::Random::Range(0.f, 360.f), engine::Random::Range(0.f, 360.f), engine::Random::Range(0.f, 360.f)});
    engine::GameObject* shell = WeaponSystem::Spawn(Shell.name, at->position(), spin, ShellLifeTime);
    // The push follows the outlet's forward axis, because the shell's own rotation is random.
    if (shell)
        if (auto* body = shell->GetComponent<engine::Rigidbody>()) body->AddForce(at->forward() * static_cast<float>(ShellOutForce));
}

// Looks for a target under each tag in turn. An object under the aim is preferred if it has the
// tag and is in range; otherwise the nearest collected object inside the cone is taken. A tag that
// yields nothing leaves target alone, so an existing lock survives until the check at the end
// drops it.
void WeaponLauncher::Seek() {
    FinderPool* finder = WeaponSystem::Finder.get();
    if (!finder) return;
    const float now = engine::Time::time();
    // Measured from the last Unlock, not from when a candidate was first seen.
    const bool lockTimePassed = timetolockcount + TimeToLock < now;
    for (const std::string& tag : TargetTag) {
        TargetCollector& collector = finder->FindTargetTag(tag);
        engine::GameObject* aimed = AimObject.get();
        if (aimed && aimed->tag == tag &&
            engine::Distance(aimed->transform()->position(), transform()->position()) <= DistanceLock &&
            lockTimePassed) {
            // The note is written only when the target changes, since this code runs every frame
            // while the same lock holds.
            if (target.get() != aimed) WeaponReport::Note("target locked", {{"target", WeaponReport::Unit(aimed)}});
            target = aimed;
            continue;
        }
        engine::GameObject* nearest = nullptr;
        // Starts far above any real distance, so the first candidate in the cone is accepted.
        float best = 1e30f;
        for (auto& ref : collector.Targets) {
            engine::GameObject* go = ref.get();
            if (!go || !InCone(go)) continue;
            const float d = engine::Distance(go->transform()->position(), transform()->position());
            if (d < best) {
                best = d;
                nearest = go;
            }
        }
        if (nearest && lockTimePassed) {
            if (target.get() != nearest) WeaponReport::Note("target locked", {{"target", WeaponReport::Unit(nearest)}});
            target = nearest;
        }
    }
    // A lock holds inside the cone and the range only.
    if (engine::GameObject* t = target.get()) {
        const engine::Vector3 to = t->transform()->position() - transform()->position();
        const float d = glm::length(to);
        // Unlock also restarts the wait, so a target that leaves the cone and comes straight back
        // is not locked again until TimeToLock has passed.
        if (d > DistanceLock || d <= 0 || glm::dot(to / d, transform()->forward()) <= AimDirection) Unlock();
    }
}

void WeaponLauncher::Update() {
    if (!OnActive) return;
    const float dt = engine::Time::deltaTime();
    const float now = engine::Time::time();
    if (engine::GameObject* part = TorqueObject.get()) part->transform()->Rotate(torqueTemp * dt);
    // The spin given by a shot fades by a share of dt each frame: at a dt of 0.02 it keeps 98
    // percent. Clamping stops a frame longer than a second from overshooting zero and turning the
    // part backwards.
    torqueTemp = glm::mix(torqueTemp, engine::Vector3{0, 0, 0}, engine::Mathf::Clamp01(dt));
    if (Seeker) Seek();
    if (Reloading) {
        // Runs down from 1 towards 0: with a ReloadTime of 4, one second into the reload it is
        // 0.75.
        ReloadingProcess = (reloadTimeTemp + ReloadTime - now) / ReloadTime;
        // The end is judged from the stored start time, not from a running sum. A launcher that
        // was inactive for part of the reload therefore finishes it on its first active update
        // after the time is up.
        if (now > reloadTimeTemp + ReloadTime) {
            if (engine::AudioSource* s = audioSource.get(); s && SoundReloaded) s->PlayOneShot(SoundReloaded);
            Ammo = AmmoMax;
            Reloading = false;
            WeaponReport::Note("launcher reloaded", {{"launcher", gameObject()->name}, {"ammo", Ammo}});
        }
    } else if (Ammo <= 0 && !InfinityAmmo) {
        // An endless launcher is refilled at its next shot, never reloaded.
        Unlock();
        // The flag keeps this branch from running again while Ammo is still 0. Otherwise the start
        // time would move forward every frame and the reload would never end.
        Reloading = true;
        reloadTimeTemp = now;
        if (engine::AudioSource* s = audioSource.get(); s && SoundReloading) s->PlayOneShot(SoundReloading);
    }
}

void WeaponLauncher::FixedUpdate() {
    if (!OnActive) return;
    engine::Vector3 origin = transform()->position();
    engine::Vector3 direction = transform()->forward();
    if (OnScreenAiming)
        if (engine::Camera* cam = CurrentCamera()) {
            // With screen aiming the ray starts at the camera, so MaxAimRange is measured from
            // there and not from the launcher. If no camera is found, the launcher's own axis
            // stays in use.
            const engine::Ray ray = cam->ScreenPointToRay(engine::Input::mousePosition());
            origin = ray.origin;
            direction = ray.direction;
        }
    engine::RaycastHit hit;
    const float range = static_cast<float>(MaxAimRange);
    // The hit is read only after the cast has succeeded, so the order of these tests matters. With
    // SnapCrosshair off a hit is ignored, AimObject stays empty and Seek relies on its search for
    // the nearest object.
    if (engine::Physics::Raycast(origin, direction, hit, range) && SnapCrosshair &&
        hit.collider->gameObject()->tag != MissileTag()) {
        AimPoint = hit.point;
        AimObject = hit.collider->gameObject();
    } else {
        AimPoint = origin + direction * range;
        AimObject.Reset();
    }
}

const std::string& WeaponLauncher::MissileTag() {
    // Read once from the template's data: the aim passes through the launcher's own missiles.
    if (missileTagFor_ != Missile.name) {
        missileTagFor_ = Missile.name;
        // The old tag is cleared before the lookup, so a template that is missing or has no tag
        // gives an empty string and not the previous missile's tag.
        missileTag_.clear();
        if (auto json = engine::Assets::TemplateJson(Missile.name))
            if (const engine::Json* tag = engine::js::Find(*json, "tag"))
                if (const std::string* text = engine::js::String(*tag)) missileTag_ = *text;
    }
    return missileTag_;
}

void WeaponLauncher::OnGUI() {
    if (!OnActive) return;
    engine::Camera* cam = CurrentCamera();
    if (!cam) return;
    const float h = static_cast<float>(engine::Screen::height());
    auto mark = [&](const engine::Vector3& world, const std::string& texture) {
        const engine::Vector3 s = cam->WorldToScreenPoint(world);
        // The y axis is flipped because screen points count from the bottom and GUI rectangles
        // from the top; the 16 centres the 32-pixel mark. On a screen 1080 high, a point at y 1000
        // gives a top edge at 64.
        engine::GUI::DrawTexture(engine::Rect{s.x - 16, h - s.y - 16, 32, 32}, texture);
        return s;
    };
    if (ShowHUD) {
        if (engine::GameObject* t = target.get(); t && !TargetLockedTexture.empty())
            mark(t->transform()->position(), TargetLockedTexture);
        if (FinderPool* finder = WeaponSystem::Finder.get())
            for (const std::string& tag : TargetTag)
                for (auto& ref : finder->FindTargetTag(tag).Targets) {
                    engine::GameObject* go = ref.get();
                    if (!go || !InCone(go)) continue;
                    const engine::Vector3 to = go->transform()->position() - cam->transform()->position();
                    // InCone tests the launcher's view, while this tests the camera's. A cosine of
                    // 0.5 is 60 degrees, so objects behind the camera are left out; their
                    // projected points would put marks in misleading places.
                    if (glm::dot(engine::SafeNormalize(to), cam->transform()->forward()) <= 0.5f) continue;
                    const engine::Vector3 s = mark(go->transform()->position(), TargetLockOnTexture);
                    // Rounded down, so 149.9 is shown as 149m.
                    const int metres = static_cast<int>(
                        std::floor(engine::Distance(go->transform()->position(), transform()->position())));
                    engine::GUI::Label(engine::Rect{s.x + 20, h - s.y, 200, 40},
                                       go->name + " " + std::to_string(metres) + "m.");
                }
    }
    if (ShowCrosshair && !CrosshairTexture.empty()) crosshairPos = mark(AimPoint, CrosshairTexture);
}

}  // namespace Drakmor
