/*
 * A crossed ray, a contact or the timer ends in Active, which bursts once and releases the object;
 * MoverMissile calls it too when its flight time runs out. A contact of a non-explosive missile
 * delivers its damage before that call, while an explosive one leaves it to Blast. Both ways go
 * through PassDamage, which picks the receiver by tag. The spent_ flag blocks further bursts until
 * OnEnable clears it, so a pooled copy can be used again.
 */
#include "weapons/Drakmor/Damage.hpp"

#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/BreakableObject.hpp"
#include "player/HealthSystem.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/IHelicopter.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"
#include "weapons/WeaponReport.hpp"

#include <algorithm>
#include <set>

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(Damage) {
    using D = Damage;
    r.Field("damageObject", &D::damageObject);
    r.Field("layerMask", &D::layerMask);
    r.Field("Explosive", &D::Explosive);
    r.Field("DamageRadius", &D::DamageRadius);
    r.Field("RayChecker", &D::RayChecker);
    r.Field("ExplosionRadius", &D::ExplosionRadius);
    r.Field("ExplosionForce", &D::ExplosionForce);
    r.Field("HitedActive", &D::HitedActive);
    r.Field("TimeActive", &D::TimeActive);
    r.Method("Active", &D::Active);
}

namespace {
engine::Json At(const engine::Vector3& p) { return engine::Json::array({p.x, p.y, p.z}); }
engine::GameObject* PlayerObject() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->gameObject() : nullptr;
}
// Comparing roots makes every child part of a hierarchy count as the same object.
engine::GameObject* Root(engine::GameObject* go) { return go ? go->transform()->root()->gameObject() : nullptr; }
}  // namespace

// Linear between the two ends: at distance 5 the share is 1 - 19/39, about 0.51.
float Damage::PlayerBlastFactor(float distance) { return engine::Mathf::Clamp01(1.f - (4.f * distance - 1.f) / 39.f); }

void Damage::Awake() { objectPool = GetComponent<ObjectPool>(); }

void Damage::OnEnable() {
    timetemp = engine::Time::time();
    prevpos = transform()->position();
    spent_ = false;
}

// Takes the time and place again, so the timer and the first ray count from the start and not from
// the enabling.
void Damage::Start() {
    timetemp = engine::Time::time();
    prevpos = transform()->position();
}

// A pooled copy lying unused must neither cast rays nor react to contacts. Without a pool, spent_
// alone decides.
bool Damage::Dormant() const {
    const ObjectPool* pooled = objectPool.get();
    return spent_ || (pooled && !pooled->Active);
}

void Damage::Update() {
    if (Dormant()) return;
    // From here the player can be hurt again; until the next reset PassDamage accepts one hit on
    // them.
    isDamageSendForThisFram = false;
    const engine::Vector3 here = transform()->position();
    // The ray covers the whole path since the last frame, so a fast missile cannot skip a thin
    // collider between two frames.
    if (RayChecker) {
        const engine::Vector3 path = here - prevpos;
        const float length = glm::length(path);
        if (length > 0) {
            engine::GameObject* ownRoot = Root(gameObject());
            engine::GameObject* ownerRoot = Root(Owner.get());
            for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(prevpos, path / length, length)) {
                engine::GameObject* hitRoot = Root(hit.collider->gameObject());
                // Parts of the missile itself and of whoever fired it do not count. Anything else
                // on the path sets it off, as IgnoreTag is not consulted here.
                if (hitRoot == ownRoot || hitRoot == ownerRoot) continue;
                prevpos = here;
                Active();
                return;
            }
        }
    }
    prevpos = here;
    // With HitedActive set, a TimeActive of 0 means no timer; without it, 0 sets the missile off
    // at the first update that gets here. A TimeActive of 3 counted from time 10 goes off at 13.
    if ((!HitedActive || TimeActive > 0) && engine::Time::time() >= timetemp + TimeActive) Active();
}

void Damage::OnCollisionEnter(const engine::Collision& collision) {
    if (Dormant() || !HitedActive) return;
    engine::GameObject* struck = collision.gameObject;
    // Objects with an ignored tag or with the missile's own tag do not set it off, so two missiles
    // of one tag can touch without bursting.
    if (!struck || !DoDamageCheck(struck) || struck->tag == gameObject()->tag) return;
    // The message reaches receivers such as DamageManager, while PassDamage serves the game's
    // tagged units. An explosive missile skips both, since Blast will cover what it struck.
    if (!Explosive) {
        struck->SendMessage("ApplyDamage", engine::Value(damageObject.damage()),
                            engine::SendMessageOptions::DontRequireReceiver);
        PassDamage(collision.collider, isOwnerPlayer);
    }
    Active();
}

void Damage::Active() {
    if (spent_) return;
    // Set before the effect and the blast, so a second trigger arriving meanwhile finds the
    // missile already used.
    spent_ = true;
    const engine::Vector3 p = transform()->position();
    if (Effect.IsSet()) WeaponSystem::Spawn(Effect.name, p, transform()->rotation(), 3.f);
    WeaponReport::Note("missile burst", {{"missile", gameObject()->name}, {"position", At(p)}, {"explosive", Explosive}});
    if (Explosive) Blast();
    // Released last, because the effect, the report and the blast still need its position.
    WeaponSystem::Release(gameObject());
}

void Damage::Blast() {
    const engine::Vector3 p = transform()->position();
    // The push and the damage have separate radii, so a body can be thrown without being hurt, or
    // the reverse. The push also comes once per collider of a body, and colliders without a body
    // are passed over.
    for (engine::Collider* c : engine::Physics::OverlapSphere(p, ExplosionRadius, layerMask))
        if (engine::Rigidbody* body = c->attachedRigidbody()) body->AddExplosionForce(ExplosionForce, p, ExplosionRadius, 3.f);
    // Once per collider: a body with several colliders inside takes the damage for each.
    for (engine::Collider* c : engine::Physics::OverlapSphere(p, DamageRadius, layerMask))
        if (c->gameObject() != gameObject()) PassDamage(c, isOwnerPlayer);
}

// The first matching tag decides the branch, and a unit with none of the four tags takes nothing.
// Applied stays false when the component looked for is absent, which keeps such a hit out of the
// report.
void Damage::PassDamage(engine::Collider* collider, bool byPlayer) {
    if (!collider) return;
    engine::Rigidbody* body = collider->attachedRigidbody();
    engine::GameObject* unit = body ? body->gameObject() : collider->gameObject();
    const int d = damageObject.damage();
    engine::GameObject* player = PlayerObject();
    const engine::Vector3 at = unit->transform()->position();
    bool applied = false;
    if (unit->CompareTag(PlayerPrefsHandler::enemyTagString)) {
        // A brain takes the hit itself; health is lowered directly on enemies that have none.
        if (auto* brain = unit->GetComponent<ICharacterBrain>()) {
            brain->Hit(static_cast<float>(d), byPlayer, player, at, false);
            applied = true;
        } else if (auto* health = unit->GetComponent<HealthSystem>()) {
            health->SubstractHealth(d, byPlayer);
            applied = true;
        }
    } else if (unit->CompareTag(PlayerPrefsHandler::vehicleTagString)) {
        // An extra push for a finishing hit, on top of the one from Blast: the default force of
        // 1000 becomes 500000 here.
        auto push = [&] {
            if (body) body->AddExplosionForce(ExplosionForce * 500.f, transform()->position(), ExplosionRadius, 3.f);
        };
        if (auto* vehicle = unit->GetComponent<VehicleScriptsContainer>()) {
            HealthSystem* health = vehicle->healthSystem.get();
            // Compared before the damage is handed on, so CurrentHp is what was left before this
            // hit. A damage of 50 against 50 points counts as finishing.
            if (health && d >= health->CurrentHp) {
                if (vehicle->vehicleType == VehicleType::TwoWheeler) GameSignals::BikeKnockedOver().Invoke(vehicle);
                push();
            }
            // The registry's damage controller takes the hit; the city's side makes the call.
            if (vehicle->aIVehicleAdvanceController) {
                GameSignals::VehicleStruck().Invoke(vehicle, static_cast<float>(d), byPlayer, player, at);
                applied = true;
            }
        } else if (auto* copter = unit->GetComponent<IHelicopter>()) {
            if (HealthSystem* health = copter->Health(); health && d >= health->CurrentHp) push();
            copter->Hit(static_cast<float>(d), byPlayer, player, at, false);
            applied = true;
        }
    } else if (unit->CompareTag(PlayerPrefsHandler::drageableTagString)) {
        if (auto* prop = unit->GetComponent<BreakableObject>()) {
            prop->Hit(player);
            applied = true;
        }
    } else if (unit->CompareTag(PlayerPrefsHandler::playerTagString)) {
        // The player may have several colliders inside the blast; the flag lets the first one
        // count and drops the others.
        if (isDamageSendForThisFram) return;
        isDamageSendForThisFram = true;
        if (auto* health = unit->GetComponent<HealthSystem>()) {
            // Measured to the position of the player's object, not to the collider's surface. A
            // damage of 100 at distance 5 takes about 51 points.
            const float f = PlayerBlastFactor(engine::Distance(transform()->position(), at));
            health->SubstractHealth(static_cast<float>(d) * f, byPlayer);
            applied = true;
        }
    }
    if (applied) WeaponReport::Note("blast hit", {{"target", WeaponReport::Unit(unit)}, {"damage", d}});
}

}  // namespace Drakmor
