#pragma once
// Engine modules (physics, animation, camera, audio, UI...) hook into the frame here.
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

}  // namespace engine
