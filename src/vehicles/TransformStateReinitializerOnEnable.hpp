#pragma once
// One debris piece of a vehicle wreck: it remembers its built pose and, each time the wreck is
// taken from the pool, returns to it with physics off until the blast throws it.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Rigidbody;
}

class TransformStateReinitializerOnEnable : public engine::Component {
    SKY_COMPONENT(TransformStateReinitializerOnEnable, engine::Component)
public:
    engine::Vector3 initialPosition{0, 0, 0};
    engine::Quaternion initialRotation{1, 0, 0, 0};
    engine::Ref<engine::Rigidbody> rigidbodyrigidbody;

    // Body kinematic, then the built local pose back.
    void ResetTransforms();
    // The built local pose back, then the body free and under gravity.
    void MakeItReadyForBlast();
    void AddExplosionForce(float power, const engine::Vector3& explosionPos, float radius);

    // The pose the template built is the piece's built pose.
    void Awake() override;
    void OnEnable() override;

private:
    void RestorePose();
};
