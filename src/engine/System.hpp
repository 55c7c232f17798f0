#pragma once
// Engine modules (physics, animation, camera, audio, UI...) hook into the frame here.
#include <cstdint>
#include <type_traits>

namespace engine {

class Component;
class GameObject;

class System {
public:
    virtual ~System() = default;
    // Lower runs first within a phase.
    virtual int Order() const { return 0; }
    virtual void OnFrameStart() {}        // after the main-thread queue and input
    virtual void OnFixedStep() {}         // after FixedUpdate: step the world, deliver events
    virtual void OnAfterUpdate() {}       // after Update and delayed calls
    virtual void OnAnimate() {}           // animation phase
    virtual void OnAfterLateUpdate() {}   // after LateUpdate (camera brain)
    virtual void OnEndOfFrame() {}        // after destruction (store flush, drawing)
    virtual void OnComponentDisabled(Component*) {}  // disabled or about to be destroyed
    virtual void OnComponentDestroyed(Component*) {}  // just before it is freed
    virtual void OnReset() {}             // the runtime is torn down (tests)
};

// The hooks of a system, each a phase of the frame; a phase calls only the systems that
// override its hook (worked out from the type when the system is added).
enum class SystemPhase : int {
    FrameStart, FixedStep, AfterUpdate, Animate, AfterLateUpdate, EndOfFrame,
    ComponentDisabled, ComponentDestroyed, Reset, Count
};
inline constexpr uint32_t kAllSystemPhases = (1u << static_cast<int>(SystemPhase::Count)) - 1;

template <class S>
constexpr uint32_t SystemPhases() {
    static_assert(std::is_base_of_v<System, S>);
    auto bit = [](bool overridden, SystemPhase p) { return overridden ? 1u << static_cast<int>(p) : 0u; };
    using H = void (System::*)();
    return bit(!std::is_same_v<decltype(&S::OnFrameStart), H>, SystemPhase::FrameStart) |
           bit(!std::is_same_v<decltype(&S::OnFixedStep), H>, SystemPhase::FixedStep) |
           bit(!std::is_same_v<decltype(&S::OnAfterUpdate), H>, SystemPhase::AfterUpdate) |
           bit(!std::is_same_v<decltype(&S::OnAnimate), H>, SystemPhase::Animate) |
           bit(!std::is_same_v<decltype(&S::OnAfterLateUpdate), H>, SystemPhase::AfterLateUpdate) |
           bit(!std::is_same_v<decltype(&S::OnEndOfFrame), H>, SystemPhase::EndOfFrame) |
           bit(!std::is_same_v<decltype(&S::OnComponentDisabled), void (System::*)(Component*)>,
               SystemPhase::ComponentDisabled) |
           bit(!std::is_same_v<decltype(&S::OnComponentDestroyed), void (System::*)(Component*)>,
               SystemPhase::ComponentDestroyed) |
           bit(!std::is_same_v<decltype(&S::OnReset), H>, SystemPhase::Reset);
}

}  // namespace engine
