/*
 * Offers the camera on its own object to the system at start, if there is one.
 */
#include "missions/QVXPlayerCamera.hpp"

#include "engine/camera/Camera.hpp"
#include "missions/QuorvexSystem.hpp"

SKY_DEFINE_COMPONENT(QVXPlayerCamera) {}

void QVXPlayerCamera::Start() {
    if (QuorvexSystem* system = QuorvexSystem::Instance()) system->ChangePlayerCamera(GetComponent<engine::Camera>());
}
