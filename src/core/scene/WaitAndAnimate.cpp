/*
 * Start schedules Animate by name, and each call sets the trigger unless the animator is missing
 * or its object is inactive in the hierarchy.
 */
#include "core/scene/WaitAndAnimate.hpp"

#include "engine/GameObject.hpp"
#include "engine/animation/Animator.hpp"

SKY_DEFINE_COMPONENT(WaitAndAnimate) {
    r.Field("_animator", &WaitAndAnimate::_animator);
    r.Field("waitTime", &WaitAndAnimate::waitTime);
    r.Field("repeateTime", &WaitAndAnimate::repeateTime);
    r.Method("Animate", &WaitAndAnimate::Animate);
}

// The string has to match the name given to r.Method above.
void WaitAndAnimate::Start() { InvokeRepeating("Animate", waitTime, repeateTime); }

void WaitAndAnimate::Animate() {
    if (_animator && _animator->gameObject()->activeInHierarchy()) _animator->SetTrigger("Animate");
}
