/*
 * Runs three searches as one sphere query with different filters: Nearest collects the colliders,
 * asks the filter about them and keeps the closest that passes. The searches share the colliders
 * buffer, so each overwrites the results of the one before. A null result means that nothing in
 * the buffer passed or, for the camera search, that there was no camera.
 */
#include "player/TargetsController.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/GeometryUtility.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "player/BreakableObject.hpp"
#include "player/EnemyAI.hpp"

SKY_DEFINE_COMPONENT(TargetsController) {}

template <class Filter>
engine::Transform* TargetsController::Nearest(float range, uint32_t layers, Filter&& pass) {
    // Clears pointers left by an earlier search.
    colliders.fill(nullptr);
    const engine::Vector3 at = transform()->position();
    const int n = engine::Physics::OverlapSphereNonAlloc(at, range, colliders, layers);
    engine::Transform* kept = nullptr;
    float best = 0;
    for (int i = 0; i < n; ++i) {
        engine::Collider* c = colliders[i];
        if (!c || !pass(c)) continue;
        // Distance is measured to the collider's transform position, not to its surface. With
        // passes at 4, 2 and 2, the second is returned.
        const float d = engine::Distance(at, c->transform()->position());
        // Strictly nearer only: among equal distances the first reported wins.
        if (!kept || d < best) {
            kept = c->transform();
            best = d;
        }
    }
    return kept;
}

namespace {
bool Fightable(const engine::Collider* c) {
    const EnemyAI* brain = c->gameObject()->GetComponent<EnemyAI>();
    return brain && !brain->IsDownOrDead();
}
}  // namespace

engine::Transform* TargetsController::FindTargetInRangeOptimized(float _range, uint32_t _targetLayer) {
    return Nearest(_range, _targetLayer, Fightable);
}

engine::Transform* TargetsController::FindTargetInRangeCameraFruwstomOptimized(float _range, uint32_t _targetLayer) {
    engine::Camera* camera = nullptr;
    if (CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr)
        camera = rig->mainCamera.get();
    if (!camera) return nullptr;
    // The planes are computed once for the whole search. The box test comes first in the filter,
    // so colliders out of view are spared the component look-up.
    const engine::FrustumPlanes planes = engine::GeometryUtility::CalculateFrustumPlanes(*camera);
    return Nearest(_range, _targetLayer, [&](const engine::Collider* c) {
        return engine::GeometryUtility::TestPlanesAABB(planes, c->bounds()) && Fightable(c);
    });
}

engine::Transform* TargetsController::FindBreakableTargetInRangeOptimized(float _range, uint32_t _targetLayer) {
    return Nearest(_range, _targetLayer,
                   [](const engine::Collider* c) { return c->gameObject()->GetComponent<BreakableObject>() != nullptr; });
}
