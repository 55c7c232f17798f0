#pragma once
// The look of a person: head, body, arms and legs of simple shapes, coloured by role (the
// template sets the colours), posed every frame from what the object's animator plays (idle, walk
// and run by the speed the object moves at; punches, kicks, blocking, knocked down, seated in a
// vehicle, swimming, flying, climbing, jumping). Colliders and animation stay as they are: the
// figure only draws. The designer's body renderer becomes the torso, so whatever reads that
// renderer (distance culling asks whether it is seen) keeps working.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {
class Animator;
class Transform;
}  // namespace engine

class CharacterFigure : public engine::Component {
    SKY_COMPONENT(CharacterFigure, engine::Component)
public:
    engine::Color skin{0.93f, 0.76f, 0.62f, 1};
    engine::Color shirt{0.8f, 0.8f, 0.8f, 1};
    engine::Color trousers{0.25f, 0.3f, 0.45f, 1};
    engine::Color shoes{0.1f, 0.1f, 0.1f, 1};
    engine::Color hat{0, 0, 0, 0};  // alpha 0: bare-headed
    engine::Ref<engine::Transform> body;  // the designer's body renderer, kept as the torso
    // What only shows in the right hand (a phone): set into the figure's fist every frame, wherever
    // the invisible skeleton holds it; it keeps its own direction.
    std::vector<engine::Ref<engine::Transform>> held;
    // What the right hand reaches for while one of its children is out (the gun rack): the arm
    // points at it and the thing stays where the game holds it.
    engine::Ref<engine::Transform> reach;

    // What the limbs show now: "idle", "walk", "run", "punch", "kick", "defend", "down", "drive",
    // "swim", "fly", "climb", "jump" or "aim".
    const std::string& pose() const { return pose_; }

    void Awake() override;
    void LateUpdate() override;

private:
    struct Joint {
        engine::Ref<engine::Transform> t;
        float pitch = 0;  // degrees, forward swing positive
        float roll = 0;   // degrees, outward positive
    };
    engine::Transform* Part(engine::Transform* parent, const char* name, const engine::Vector3& position,
                            const engine::Vector3& scale, int primitive, const engine::Color& colour);
    engine::Transform* Pivot(engine::Transform* parent, const char* name, const engine::Vector3& position);
    std::string ChoosePose(engine::Animator* animator, float speed);
    void Apply(Joint& j, float pitch, float roll, float blend, float side);

    engine::Ref<engine::Transform> figure_, pelvis_, gripR_;
    Joint armL_, armR_, elbowL_, elbowR_, legL_, legR_, kneeL_, kneeR_;
    float lean_ = 0, drop_ = 0, phase_ = 0;
    engine::Vector3 lastPosition_{0, 0, 0};
    bool built_ = false, hasLast_ = false, saddle_ = false;
    std::string pose_ = "idle";
};
