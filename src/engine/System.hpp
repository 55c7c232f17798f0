#pragma once
// Engine modules (physics, animation, camera, audio, UI...) hook into the frame here.
#include <cstdint>
#include <type_traits>

namespace engine {

class Component;
class GameObject;
class Runtime;
struct TypeInfo;
enum class SystemPhase : int;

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

    // A system with nothing to do in a phase sleeps there: the phase skips it (at no cost)
    // until something gives it work and wakes it. Added systems are awake. Reset never sleeps.
    void Sleep(SystemPhase phase);
    void Wake(SystemPhase phase);
    bool Asleep(SystemPhase phase) const { return (asleep_ & PhaseBit(phase)) != 0; }
    // Woken in `phase` whenever a component of `type` (or one derived from it) is added, so a
    // hook that walks those components may sleep while none exists.
    void WakeOnAdd(TypeInfo& type, SystemPhase phase);
    // Woken in `phase` at the start of a frame whose game time step (Time::deltaTime) differs
    // from the frame before's, so a hook that only counts time down may sleep and make up for
    // the frames it slept, each of them the step it last saw.
    void WakeOnStepChange(SystemPhase phase);

private:
    friend class Runtime;
    static constexpr uint32_t PhaseBit(SystemPhase phase) { return 1u << static_cast<int>(phase); }
    void SetAsleep(uint32_t bits, bool asleep);
    uint32_t asleep_ = 0;
    // Place in the frame: by Order(), then by when it was added.
    int order_ = 0;
    uint64_t seq_ = 0;
    bool Before(const System& o) const { return order_ != o.order_ ? order_ < o.order_ : seq_ < o.seq_; }
};

// The hooks of a system, each a phase of the frame; a phase calls only the systems that
// override its hook (worked out from the type when the system is added).
enum class SystemPhase : int {
    FrameStart, FixedStep, AfterUpdate, Animate, AfterLateUpdate, EndOfFrame,
    ComponentDisabled, ComponentDestroyed, Reset, Count
};
inline constexpr uint32_t kAllSystemPhases = (1u << static_cast<int>(SystemPhase::Count)) - 1;

inline void System::Sleep(SystemPhase phase) {
    if (phase != SystemPhase::Reset && !(asleep_ & PhaseBit(phase))) SetAsleep(PhaseBit(phase), true);
}
inline void System::Wake(SystemPhase phase) {
    if (asleep_ & PhaseBit(phase)) SetAsleep(PhaseBit(phase), false);
}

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
