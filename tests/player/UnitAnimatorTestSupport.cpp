/*
 * Carries a test blow from attacker to target: Strike gathers the colliders in a box and hands the
 * blow to the damageable objects among them, and TrainingTarget records it before passing the
 * damage to its health.
 */
#include "UnitAnimatorTestSupport.hpp"

#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "player/HealthSystem.hpp"

#include <array>

namespace unittest {

std::vector<std::string>& Journal() {
    // One list shared by all probes for the whole run, so each test has to clear it first.
    static std::vector<std::string> journal;
    return journal;
}

void TrainingTarget::Hit(const DamageObject& DO, bool isDamageByPlayer) {
    ++hits;
    lastDamage = DO.damage();
    lastSfx = DO.hitSFX();
    lastInflictor = DO.inflictor.get();
    // Without a HealthSystem the blow is still counted and remembered.
    if (auto* h = GetComponent<HealthSystem>()) h->SubstractHealth(DO.damage(), isDamageByPlayer);
}

int TestAttacker::Strike(DamageObject& blow) {
    blow.inflictor = gameObject();
    engine::Transform* t = transform();
    engine::Vector3 centre = t->position() + t->forward() * blow.collDistance() + engine::Vec3::up * blow.collHeight();
    // The overlap test takes half extents: a CollSize of 1 reaches 0.5 each way from the centre.
    float half = blow.CollSize() * 0.5f;
    std::array<engine::Collider*, 8> found{};
    int n = engine::Physics::OverlapBoxNonAlloc(centre, engine::Vector3(half), found, t->rotation());
    int struck = 0;
    for (int i = 0; i < n; ++i) {
        engine::GameObject* go = found[i]->gameObject();
        // The box can overlap the attacker's own collider, which must not count as struck.
        if (go == gameObject()) continue;
        if (auto* target = go->GetComponent<IDamagable<DamageObject>>()) {
            target->Hit(blow, true);
            ++struck;
        }
    }
    return struck;
}

SKY_DEFINE_COMPONENT(ProbeEnemy) {}
SKY_DEFINE_COMPONENT(ProbeCombat) {}
SKY_DEFINE_COMPONENT(ProbeMode) {}
// Registered by name so that an event or message can reach the method.
SKY_DEFINE_COMPONENT(DeathCounter) { r.Method("Died", &DeathCounter::Died); }
SKY_DEFINE_COMPONENT(ReadyListener) { r.Method("Ready", &ReadyListener::Ready); }
SKY_DEFINE_COMPONENT(TrainingTarget) {}
SKY_DEFINE_COMPONENT(TestAttacker) { r.Field("combos", &TestAttacker::combos); }

}  // namespace unittest
