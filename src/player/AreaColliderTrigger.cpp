/*
 * Starts the next wave when a collider tagged "Player" enters, then destroys its own object, even
 * when no wave system is assigned.
 */
#include "player/AreaColliderTrigger.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/physics/Collider.hpp"
#include "player/EnemyWaveSystem.hpp"

SKY_DEFINE_COMPONENT(AreaColliderTrigger) { r.Field("EnemyWaveSystem", &AreaColliderTrigger::EnemyWaveSystem); }

void AreaColliderTrigger::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    if (EnemyWaveSystem) EnemyWaveSystem->StartNewWave();
    engine::Destroy(gameObject());
}
