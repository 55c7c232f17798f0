#pragma once
// The base registry of a character: its animation hub and health.
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
class CapsuleCollider;
class Rigidbody;
}  // namespace engine

class UnitAnimator;
class HealthSystem;

class CharacterScriptsContainer : public engine::Component {
    SKY_COMPONENT(CharacterScriptsContainer, engine::Component)
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<UnitAnimator> unitAnimator;
    engine::Ref<engine::Rigidbody> _rigidBody;
    engine::Ref<engine::CapsuleCollider> capsuleCollider;
    engine::Ref<HealthSystem> healthSystem;
};
