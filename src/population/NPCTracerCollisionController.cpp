/*
 * Passes the stored damage record on to the body that a tracer particle strikes. Awake puts the
 * component on the scene registry unless another holds the place, and a shot must write
 * damageObject before its particles land, because the collision callback reads the record at the
 * moment of impact.
 */
#include "population/NPCTracerCollisionController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/IDamagable.hpp"
#include "player/PlayerReport.hpp"

SKY_DEFINE_COMPONENT(NPCTracerCollisionController) {
    r.Field("part", &NPCTracerCollisionController::part);
    r.Field("damageObject", &NPCTracerCollisionController::damageObject);
    r.Method("OnParticleCollision", &NPCTracerCollisionController::OnParticleCollision);
}

void NPCTracerCollisionController::Awake() {
    if (!part) part = GetComponent<engine::ParticleSystem>();
    // The scene's one handler: the guns find it through the scene registry.
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
        if (!scene->npcTracerCollisionController) scene->npcTracerCollisionController = this;
}

void NPCTracerCollisionController::OnParticleCollision(engine::GameObject* other) {
    if (!other || !part || other == gameObject()) return;
    const bool hasBody = other->GetComponent<engine::Rigidbody>() != nullptr;
    auto* target = other->GetComponent<IDamagable<DamageObject>>();
    if (!hasBody || !target) return;
    // Each collision event deals the full damage: three particles landing in one callback mean
    // three hits.
    const int n = part->GetCollisionEvents(other, collisionEvents);
    for (int i = 0; i < n; ++i) {
        PlayerReport::NoteAbout("tracer hit", other, {{"damage", damageObject.damage()}});
        target->Hit(damageObject, false);
    }
    part->Stop();
}
