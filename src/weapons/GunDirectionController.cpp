/*
 * Blends the gun between two goals: a world-space look at the target while flying or aiming, and
 * otherwise the local rest rotation that Start captures. FixedUpdate covers part of the way on
 * each physics step, while ForceRotation uses a blend of 1 to arrive at once.
 */
#include "weapons/GunDirectionController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(GunDirectionController) {
    r.Field("transformToLookAt", &GunDirectionController::transformToLookAt);
    r.Field("rotationSpeed", &GunDirectionController::rotationSpeed);
    r.Method("ForceRotation", &GunDirectionController::ForceRotation);
}

void GunDirectionController::Start() {
    // Without a camera rig, a target assigned beforehand stays in use.
    if (CM_CameraController* rig = CM_CameraController::Instance()) transformToLookAt = rig->cameraShootingPoint.get();
    defaultRotation = transform()->localRotation();
}

void GunDirectionController::Turn(float blend) {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    GameStateController* game = GameStateController::Instance();
    const bool flying = scene && scene->CurrentPlayer().State() == CurrentPlayerStateEnum::Flying;
    engine::Transform* t = transform();
    if ((flying || (game && game->isAiming)) && transformToLookAt) {
        // Sitting on the target gives no direction: the look rotation keeps the current facing.
        const engine::Vector3 to = engine::SafeNormalize(transformToLookAt->position() - t->position());
        const engine::Quaternion look = glm::length(to) > 0 ? engine::LookRotation(to) : t->rotation();
        t->SetRotation(glm::slerp(t->rotation(), look, blend));
    } else {
        // Blended in local space, so the gun keeps following its parent while it returns to rest.
        t->SetLocalRotation(glm::slerp(t->localRotation(), defaultRotation, blend));
    }
}

void GunDirectionController::FixedUpdate() {
    // At speed 15 and a step of 0.02 seconds the blend is 0.3, closing 30% of the remaining turn;
    // the clamp prevents overshooting at higher speeds.
    Turn(engine::Mathf::Clamp01(rotationSpeed * engine::Time::fixedDeltaTime()));
}

void GunDirectionController::ForceRotation() { Turn(1.f); }
