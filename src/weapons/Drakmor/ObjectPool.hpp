#pragma once
// On every pooled template of the missile launcher: the copy's state in the pool and what to
// restore when it goes back.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {
class Rigidbody;
class LineRenderer;
class TrailRenderer;
}  // namespace engine

namespace Drakmor {

class ObjectPool : public engine::Component {
    SKY_COMPONENT(ObjectPool, engine::Component)
public:
    bool Active = false;
    std::string Prefab;
    float LifeTime = 0;
    engine::Vector3 positionTemp{0, 0, 0};
    engine::Quaternion rotationTemp{1, 0, 0, 0};
    engine::Vector3 scaleTemp{1, 1, 1};
    engine::Ref<engine::Rigidbody> rigidBody;
    engine::Ref<engine::LineRenderer> lineRenderer;
    std::vector<engine::Ref<engine::TrailRenderer>> trailRenderers;
    std::vector<float> trailTemp;

    void OnSpawn(const engine::Vector3& position, const engine::Vector3& scale, const engine::Quaternion& rotation,
                 const std::string& prefab, float lifeTime);
    // Back into the pool: hidden, stopped, inactive.
    void Destroying();
    void Destroying(float seconds);
    void SetDestroy(float seconds) { Destroying(seconds); }

    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine ReturnAfter(float seconds);
    void SetRenderers(bool on);
    engine::RoutineHandle lifeRoutine_;
};

}  // namespace Drakmor
