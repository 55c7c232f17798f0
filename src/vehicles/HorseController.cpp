/*
 * Turns the axes into motion once a frame for a ridden horse, then tells two animators, the
 * horse's own and the player's, what was done. Update moves the body twice through Move, first the
 * stride and then the fall, and only afterwards measures the ground covered, so the measured speed
 * includes both. With an occupant other than the player the axes count as zero, but the fall and
 * the animators still run.
 */
#include "vehicles/HorseController.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/CharacterController.hpp"
#include "vehicles/VehicleReport.hpp"

SKY_DEFINE_COMPONENT(HorseController) {
    using H = HorseController;
    r.Field("vehicleStatus", &H::vehicleStatus);
    r.Field("walkSpeed", &H::walkSpeed);
    r.Field("runSpeed", &H::runSpeed);
    r.Field("_animator", &H::_animator);
    r.Field("_charCtrl", &H::_charCtrl);
    r.Field("moveDirection", &H::moveDirection);
    r.Field("rotationSpeed", &H::rotationSpeed);
    r.Field("gravity", &H::gravity);
    r.Field("speed", &H::speed);
    r.Field("backBone", &H::backBone);
    r.Field("horseSaddle", &H::horseSaddle);
    r.Field("sitPoint", &H::sitPoint);
    r.Field("cameraLookAtTarget", &H::cameraLookAtTarget);
}

void HorseController::Start() {
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (!_charCtrl) _charCtrl = GetComponent<engine::CharacterController>();
    // Kept because Update overwrites rotationSpeed on every frame the player rides. A turn rate
    // changed after Start has to go into defaultRotationSpeed to last.
    defaultRotationSpeed = rotationSpeed;
}

void HorseController::Move(const engine::Vector3& motion) {
    // The capsule is preferred because it collides on the way; without one the position is simply
    // shifted.
    if (engine::CharacterController* capsule = _charCtrl.get()) capsule->Move(motion);
    else transform()->SetPosition(transform()->position() + motion);
}

void HorseController::Update() {
    if (vehicleStatus == VehicleStatus::EmptyOff || vehicleStatus == VehicleStatus::EmptyOn) {
        // Cleared here because the early return skips the measurement at the end, and a horse just
        // left would otherwise keep showing its last speed.
        groundSpeed_ = 0;
        return;
    }
    const float dt = engine::Time::deltaTime();
    const engine::Vector3 before = transform()->position();
    if (vehicleStatus == VehicleStatus::Player) {
        _run = engine::Input::GetButton("Sprint");
        _speed = engine::Input::GetAxis("Vertical");
        _strafe = engine::Input::GetAxis("Horizontal");
        if (_run) {
            _speed = 1;
            _walkSpeed = runSpeed;
            rotationSpeed = 0;  // no turning at a run
        } else {
            _walkSpeed = walkSpeed;
            rotationSpeed = defaultRotationSpeed;
        }
        // The size of the input does not scale the pace; backward is half of it.
        if (_speed > 0) Move(transform()->forward() * (_walkSpeed * dt));
        else if (_speed < 0) Move(-transform()->forward() * (_walkSpeed * 0.5f * dt));
        if (_strafe != 0) transform()->Rotate(engine::Vector3(0, _strafe * rotationSpeed * dt, 0));
    } else {
        _speed = 0;
        _strafe = 0;
    }
    Move(moveDirection * (speed * dt));
    // On the ground the fall starts again from rest: the pull down stays one frame's gravity
    // instead of growing over a long ride.
    if (_charCtrl && _charCtrl->isGrounded() && moveDirection.y < 0) moveDirection.y = 0;
    // Added after the ground test, so the next frame has a downward motion again. With gravity 10,
    // speed 6 and a frame of 0.02 s, y becomes -0.2 and the next fall step is 0.2 * 6 * 0.02 =
    // 0.024 units; in the air y drops by another 0.2 each frame.
    moveDirection.y -= gravity * dt;

    // A squared length without the root: 1 for one full axis, 2 for both.
    const float movement = _strafe * _strafe + _speed * _speed;
    auto feed = [&](engine::Animator* a) {
        if (!a) return;
        a->SetFloat("Vertical", _speed);
        a->SetFloat("Horizontal", _strafe);
        a->SetFloat("MovementSpeed", movement);
        a->SetBool("Run", _run);
    };
    feed(_animator.get());
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    feed(player ? player->animator.get() : nullptr);

    engine::Vector3 moved = transform()->position() - before;
    moved.y = 0;
    // Taken from the real displacement, so a horse held by an obstacle reads near 0 whatever the
    // input. A frame of zero length gives 0 instead of a division by zero.
    groundSpeed_ = dt > 0 ? engine::Magnitude(moved) / dt : 0.f;
    if (vehicleStatus != VehicleStatus::Player) return;
    reportTimer_ -= dt;
    if (reportTimer_ > 0) return;
    // The timer starts at 0, so the first ridden frame reports at once and later ones about a
    // second apart.
    reportTimer_ = 1.f;
    VehicleReport::Note("horse ridden", gameObject(),
                        {{"status", engine::EnumToString(vehicleStatus)},
                         {"speed", groundSpeed_},
                         {"input", {_strafe, _speed}},
                         {"run", _run},
                         {"fall", moveDirection.y},
                         {"grounded", _charCtrl && _charCtrl->isGrounded()}});
}
