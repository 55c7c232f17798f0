/*
 * Registers the animator, body, collider and health references of CharacterScriptsContainer with
 * reflection under the names of their members, and adds no behaviour of its own.
 */
#include "core/base/CharacterScriptsContainer.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "player/UnitAnimator.hpp"

SKY_DEFINE_COMPONENT(CharacterScriptsContainer) {
    r.Field("animator", &CharacterScriptsContainer::animator);
    r.Field("unitAnimator", &CharacterScriptsContainer::unitAnimator);
    r.Field("_rigidBody", &CharacterScriptsContainer::_rigidBody);
    r.Field("capsuleCollider", &CharacterScriptsContainer::capsuleCollider);
    r.Field("healthSystem", &CharacterScriptsContainer::healthSystem);
}
