/*
 * Ties the camera module to the runtime through one system object, registered on first use. After
 * LateUpdate it updates the brains, or goes to sleep if there are none, and on a reset it clears
 * the module's shared state.
 */
#include "engine/camera/CameraSystem.hpp"

#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/camera/CameraAxisProvider.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraImpulse.hpp"
#include "engine/camera/VirtualCamera.hpp"

namespace engine {

namespace {
class CameraSystem final : public System {
public:
    // After other late work of the phase (game rigs that set priorities in LateUpdate run before).
    int Order() const override { return 100; }
    void OnAfterLateUpdate() override {
        if (CameraBrain::StaticType().instances.empty()) Sleep(SystemPhase::AfterLateUpdate);
        else CameraBrain::UpdateAllBrains();
    }
    // Clear() leaves the time-scale choice alone, so it is put back separately.
    void OnReset() override {
        CameraAxisProvider::Clear();
        CameraImpulseManager::Clear();
        CameraImpulseManager::SetIgnoreTimeScale(false);
        VirtualCamera::ResetActivationOrder();
    }
};
}  // namespace

// The static initialiser runs once, so repeated calls are cheap. The system is static too because
// the runtime is given its address.
void EnsureCameraSystem() {
    static CameraSystem* system = [] {
        static CameraSystem s;
        Runtime::Get().AddSystem(&s);
        s.WakeOnAdd(CameraBrain::StaticType(), SystemPhase::AfterLateUpdate);
        return &s;
    }();
    (void)system;
}

}  // namespace engine
