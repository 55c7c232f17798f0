/*
 * Turns a call on a component, from code or by name, into an impulse: the overloads fill in the
 * missing velocity or position and end in GenerateImpulseAt, which hands the definition to the
 * shared impulse manager.
 */
#include "engine/camera/CameraImpulseSource.hpp"

#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/CameraImpulse.hpp"

namespace engine {

void CameraImpulseSource::GenerateImpulse() { GenerateImpulse(defaultVelocity); }

// The manager applies amplitudeGain on top: force 3 with the default velocity and gain gives (0,
// -3, 0).
void CameraImpulseSource::GenerateImpulse(float force) { GenerateImpulse(defaultVelocity * force); }

void CameraImpulseSource::GenerateImpulse(const Vector3& velocity) {
    GenerateImpulseAt(transform()->position(), velocity);
}

void CameraImpulseSource::GenerateImpulseAt(const Vector3& position, const Vector3& velocity) {
    CameraImpulseManager::Add(impulseDefinition, position, velocity);
}

SKY_DEFINE_COMPONENT(CameraImpulseSource) {
    r.Field("impulseDefinition", &CameraImpulseSource::impulseDefinition);
    r.Field("defaultVelocity", &CameraImpulseSource::defaultVelocity);
    // By name: no argument, a force, or a velocity.
    r.MethodFn("GenerateImpulse", [](CameraImpulseSource& s, const Value& v) {
        // HasValue keeps an empty argument from counting as a force, so it reaches the default
        // velocity.
        if (auto p = std::get_if<Vector3>(&v)) s.GenerateImpulse(*p);
        else if (auto f = ValueToFloat(v); f && HasValue(v)) s.GenerateImpulse(*f);
        else s.GenerateImpulse();
    });
}

}  // namespace engine
