/*
 * Blends the holder's rotation a little on each physics step, toward the shooting controller's
 * target in attack range and toward the pose saved in Awake outside it. Without a target or with
 * that controller switched off, the holder keeps its last rotation.
 */
#include "population/AIGunDirectionController.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "player/EnemyAI.hpp"
#include "population/AIShootingController.hpp"

SKY_DEFINE_COMPONENT(AIGunDirectionController) {
    r.Field("rotationSpeed", &AIGunDirectionController::rotationSpeed);
}

void AIGunDirectionController::Awake() { defaultRotation = transform()->localRotation(); }

void AIGunDirectionController::FixedUpdate() {
    if (!registryLooked_) {
        // Marked before the search, so a failed search is not repeated on each step.
        registryLooked_ = true;
        registry_ = GetComponentInParent<AICharacterScriptsContainer>(true);
    }
    AICharacterScriptsContainer* r = registry_.get();
    AIShootingController* guns = r ? r->aIShootingController.get() : nullptr;
    engine::Transform* target = guns && guns->isActiveAndEnabled() ? guns->target.get() : nullptr;
    if (!target) return;
    engine::Transform* t = transform();
    // At speed 15 and a 0.02 s step this is 0.3, so 30 % of the remaining turn is made per step.
    const float step = engine::Mathf::Clamp01(rotationSpeed * engine::Time::fixedDeltaTime());
    if (!r->enemyAI || r->enemyAI->range != RANGE::ATTACKRANGE) {
        // Blended in local space, so the rest pose follows the character's own turning.
        t->SetLocalRotation(glm::slerp(t->localRotation(), defaultRotation, step));
        return;
    }
    // Aims one unit above the target's origin.
    const engine::Vector3 aim = target->position() - t->position() + engine::Vector3(0, 1, 0);
    // A zero direction gives LookRotation nothing to face.
    if (engine::SafeNormalize(aim) == engine::Vec3::zero) return;
    t->SetRotation(glm::slerp(t->rotation(), engine::LookRotation(aim, engine::Vec3::up), step));
}
