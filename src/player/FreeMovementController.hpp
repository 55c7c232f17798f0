#pragma once
// What jet-pack flying and swimming share: without gravity the character moves the way the
// camera looks, up and down with a separate control, faster while sprinting, and stops dead
// without input. Input comes straight from the touch kit each physics step ("Horizontal",
// "Vertical", "UpDown", "Sprint"). The two modes differ in their limits and their turning.
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

class PlayerAdvanceController;
class PlayerCharacterScriptsContainer;
class UnitAnimator;

class FreeMovementController : public engine::Component {
    SKY_COMPONENT(FreeMovementController, engine::Component)
public:
    // Speed factors: the body's speed is the factor x the physics step length.
    float walkSpeed = 0.f;
    float runSpeed = 0.f;
    // Thruster or splash effects; HideWeapons and ShowWeapons leave the last two alone.
    std::vector<engine::Ref<engine::GameObject>> flyingHandFootEffects;
    std::vector<int> layersToEnable;
    bool isSprinting = false;
    engine::Vector2 inputDirection{0, 0};
    engine::Vector3 m_Move{0, 0, 0};
    // The camera's pitch in degrees, -290..70.
    float lookUpOrDownValue = 0.f;
    bool doUpdateAnimatorLayers = false;
    bool isDead = false;

    // The layer request now when live, else at the end of the next physics step.
    void UpdateAnimatorLayers();
    // The gun in hand hidden or shown (the weapon wheel's choice in flight), with the effects.
    virtual void HideWeapons();
    virtual void ShowWeapons();
    // Once: routines stopped, still body, "Death", every enemy stands down, hub and mode off.
    virtual void Death();

    // The camera's x Euler angle (0..360) taken as -290..70.
    static float PitchFromEuler(float eulerX);
    // The "UpDown" value the camera's pitch gives while the UpDown axis rests.
    static float UpDownFromPitch(float pitch);
    // The "Turn" value of a move: its heading in the character's frame, flattened, / 3.
    static float TurnValue(const engine::Transform& character, const engine::Vector3& move);
    // The direction (the full-length move with the UpDown axis added to its height)
    // normalised x speed x step, so the stick's deflection never changes the speed; zero
    // without input.
    static engine::Vector3 MoveVelocity(const engine::Vector3& direction, float speed, float step);

    void OnDisable() override;
    void FixedUpdate() override;

protected:
    // The request of this mode: the "PlayerState" value and the layers, root motion off.
    virtual CurrentPlayerStateEnum AnimatorState() const = 0;
    // The height of the direction before normalising (swimming stops under the surface).
    virtual float LimitRise(float y) const { return y; }
    // After the move, inside the same physics step.
    virtual void LateStep() = 0;
    // The name of this mode in the run report ("player flew", "player swam").
    virtual const char* MovingNote() const = 0;
    virtual const char* StillNote() const = 0;

    void SendLayerRequest();
    void ShowEffects(bool show, bool exceptLastTwo);
    PlayerCharacterScriptsContainer* Registry() const;
    PlayerAdvanceController* Mode() const;
    engine::Rigidbody* Body() const;
    UnitAnimator* Hub() const;

private:
    void InputStep(float& upDown);
    void Move(const engine::Vector3& move, float upDown);
    bool wasMoving_ = false;
};
