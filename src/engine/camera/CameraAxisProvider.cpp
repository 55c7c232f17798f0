/*
 * Holds one reader for the whole program and sends each axis query to it, or to Input::GetAxis
 * while none is installed.
 */
#include "engine/camera/CameraAxisProvider.hpp"

#include "engine/Input.hpp"
#include "engine/camera/CameraSystem.hpp"

namespace engine {

namespace {
CameraAxisProvider::Fn& Provider() {
    static CameraAxisProvider::Fn fn;
    return fn;
}
}  // namespace

// Passing an empty function has the same effect as Clear on later reads.
void CameraAxisProvider::Set(Fn provider) {
    EnsureCameraSystem();
    Provider() = std::move(provider);
}
void CameraAxisProvider::Clear() { Provider() = nullptr; }
bool CameraAxisProvider::IsInstalled() { return static_cast<bool>(Provider()); }

float CameraAxisProvider::GetAxis(const std::string& axisName) {
    if (auto& fn = Provider()) return fn(axisName);
    return Input::GetAxis(axisName);
}

}  // namespace engine
