#pragma once
// The horse: while the player rides it, the axes walk it forward or back and turn it, the
// sprint button runs it straight ahead; a character-controller capsule moves it with gravity.
// An empty horse stands still.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "population/PopulationEnums.hpp"

namespace engine {
class Animator;
class CharacterController;
class Transform;
}  // namespace engine

class HorseController : public engine::Component {
    SKY_COMPONENT(HorseController, engine::Component)
public:
    // Player while the player sits on it; EmptyOn once the player got off.
    VehicleStatus vehicleStatus = VehicleStatus::EmptyOn;
    float walkSpeed = 2;
    float runSpeed = 5;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::CharacterController> _charCtrl;
    // A constant motion; only its vertical part changes, by gravity.
    engine::Vector3 moveDirection{0, 0, 0};
    bool _run = false;
    float _speed = 0;
    float _strafe = 0;
    float _walkSpeed = 2;
    float rotationSpeed = 60;
    float gravity = 10;
    float speed = 6;
    engine::Ref<engine::Transform> backBone;
    engine::Ref<engine::Transform> horseSaddle;
    float defaultRotationSpeed = 60;
    engine::Ref<engine::Transform> sitPoint;
    engine::Ref<engine::Transform> cameraLookAtTarget;

    // Ground speed of the last frame, units per second (what the report shows).
    float groundSpeed() const { return groundSpeed_; }

    void Start() override;
    void Update() override;

private:
    void Move(const engine::Vector3& motion);
    float groundSpeed_ = 0;
    float reportTimer_ = 0;
};
