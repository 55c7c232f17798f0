/*
 * Passes behaviourToSet, converted to a float, to the animator once at start; when no animator is
 * wired it looks for one on its own object.
 */
#include "core/scene/NonInteractableAnimatorSetter.hpp"

#include "engine/animation/Animator.hpp"

SKY_DEFINE_COMPONENT(NonInteractableAnimatorSetter) {
    r.Field("behaviourToSet", &NonInteractableAnimatorSetter::behaviourToSet);
    r.Field("_animator", &NonInteractableAnimatorSetter::_animator);
}

void NonInteractableAnimatorSetter::Start() {
    if (!_animator) _animator = GetComponent<engine::Animator>();
    if (_animator) _animator->SetFloat("BehaviourType", static_cast<float>(behaviourToSet));
}
