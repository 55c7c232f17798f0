/*
 * Drives Animator and Animation components once per frame through their Advance methods. A single
 * static instance registers itself with the runtime at start-up, goes to sleep when neither kind
 * of component exists, and asks to be woken when one is added.
 */
#include "engine/animation/AnimationSystem.hpp"

#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/animation/Animation.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"

namespace engine {

AnimationSystem& AnimationSystem::Ensure() {
    // The initializer runs once, on the first call, so repeated calls cannot register twice. The
    // runtime is given the address of a static, which stays valid until program exit.
    static AnimationSystem* system = [] {
        static AnimationSystem s;
        Runtime::Get().AddSystem(&s);
        s.WakeOnAdd(Animator::StaticType(), SystemPhase::Animate);
        s.WakeOnAdd(Animation::StaticType(), SystemPhase::Animate);
        return &s;
    }();
    return *system;
}

namespace {
// Forces registration during static initialization, so no other code has to call Ensure.
[[maybe_unused]] const bool kRegistered = (AnimationSystem::Ensure(), true);

template <class T, class F>
void ForLive(F&& f) {
    // Index walk: callbacks may add animators (the list grows) while we step.
    auto& list = T::StaticType().instances;
    // The size is read again on each pass, so a component added by a callback is also stepped this
    // frame if it passes the test below.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || c->IsDestroying() || !c->awakeCalled() || !c->isActiveAndEnabled()) continue;
        f(static_cast<T*>(c));
    }
}
}  // namespace

// Asleep while no animator or clip player exists.
void AnimationSystem::OnAnimate() {
    if (Animator::StaticType().instances.empty() && Animation::StaticType().instances.empty()) {
        Sleep(SystemPhase::Animate);
        return;
    }
    float dt = Time::deltaTime();
    float unscaled = Time::unscaledDeltaTime();
    // Animators step before clip players, and each component picks its own clock from the two
    // values read above.
    ForLive<Animator>([&](Animator* a) { a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt); });
    ForLive<Animation>([&](Animation* a) { a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt); });
}

void AnimationSystem::OnReset() { AnimatorController::ClearCache(); }

}  // namespace engine
