#pragma once
// A street prop that reacts when a vehicle drives into it: parked-car shells and plants are
// knocked loose, wooden boxes and drums burst into pieces; all are put back 20 s of game time
// later. Its collider is a trigger.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "engine/render/Renderer.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

enum class ObjectType : int32_t { Vehicle = 0, WoodenBox = 1, Plant = 2, Drums = 3 };

class EnvironmentalObjectDestroyer : public engine::Component {
    SKY_COMPONENT(EnvironmentalObjectDestroyer, engine::Component)
public:
    engine::Quaternion startingRotation{1, 0, 0, 0};
    engine::Vector3 startingPosition{0, 0, 0};
    ObjectType objectType = ObjectType::WoodenBox;
    std::vector<engine::Ref<engine::GameObject>> objectToEnable;
    engine::TemplateRef woodenPieceToInstantiate;
    engine::Ref<engine::Rigidbody> rb;
    bool isCollided = false;
    std::vector<engine::Ref<engine::Renderer>> _meshRenderer;
    std::vector<engine::Ref<engine::Collider>> colliders;
    engine::Ref<engine::GameObject> woodenPiecesInstantiated;

    static constexpr float kResetTime = 20.f;

    void Break();

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    engine::Routine ResetObject();
    engine::Routine ResetBox();
    engine::RoutineHandle reset_;
};
