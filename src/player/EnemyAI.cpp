#include "player/EnemyAI.hpp"

#include "core/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "player/IDamagable.hpp"
#include "population/DistanceFromPlayerController.hpp"

#include <algorithm>
#include <array>

SKY_DEFINE_COMPONENT(EnemyAI) {
    r.Field("enemyState", &EnemyAI::enemyState);
    r.Field("isDead", &EnemyAI::isDead);
    r.Field("NoTacticsStates", &EnemyAI::NoTacticsStates);
    r.Field("lastAttack", &EnemyAI::lastAttack);
    r.Field("hitZRange", &EnemyAI::hitZRange);
    r.Field("HitLayerMask", &EnemyAI::HitLayerMask);
    r.Field("enemyTactic", &EnemyAI::enemyTactic);
    r.Field("enableAI", &EnemyAI::enableAI);
    // CheckForHit and Ready come through the hub's clip events; registered by name here they
    // would be called twice by the same event.
}

bool EnemyAI::IsDownOrDead() const {
    return isDead || enemyState == UNITSTATE::KNOCKDOWN || enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
}

bool EnemyAI::Fights() const {
    return !isDead && std::find(NoTacticsStates.begin(), NoTacticsStates.end(), enemyState) == NoTacticsStates.end();
}

void EnemyAI::CheckForHit() {
    engine::Transform* t = transform();
    const engine::Vector3 centre =
        t->position() + engine::Vec3::up * lastAttack.collHeight() + t->forward() * lastAttack.collDistance();
    const engine::Vector3 half(lastAttack.CollSize() / 2.f, lastAttack.CollSize() / 2.f, hitZRange / 2.f);
    lastAttack.inflictor = gameObject();
    std::array<engine::Collider*, 16> found{};
    const int n = engine::Physics::OverlapBoxNonAlloc(centre, half, found, engine::Quaternion(1, 0, 0, 0), HitLayerMask,
                                                      engine::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) {
        engine::GameObject* other = found[i]->gameObject();
        if (other == gameObject()) continue;
        if (auto* target = other->GetComponent<IDamagable<DamageObject>>()) target->Hit(lastAttack, false);
    }
}

float EnemyAI::distanceFromPlayer() const {
    if (auto* meter = GetComponent<DistanceFromPlayerController>()) return meter->distanceFromPlayerValue;
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (!player) return 0.f;
    engine::Vector3 d = player->transform()->position() - transform()->position();
    d.y = 0;
    return engine::Magnitude(d);
}
