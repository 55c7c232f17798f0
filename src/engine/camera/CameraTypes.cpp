/*
 * Holds the arithmetic behind the camera records: blending lenses and poses, moving and limiting
 * look axes, picking an orbit, pulling a camera out of walls, and shaping blends and shakes. The
 * functions work on the record and their arguments; only the axis input and the sphere cast reach
 * outside. The record blocks at the end register the settings by name for reflection.
 */
#include "engine/camera/CameraTypes.hpp"

#include "engine/Reflect.hpp"
#include "engine/camera/CameraAxisProvider.hpp"
#include "engine/physics/Physics.hpp"

namespace engine {

LensSettings LensSettings::Lerp(const LensSettings& a, const LensSettings& b, float t) {
    // Copying the nearer end first settles what cannot be interpolated: orthographic switches over
    // at t = 0.5. The numeric fields are then overwritten.
    LensSettings out = t < 0.5f ? a : b;
    out.fieldOfView = Mathf::Lerp(a.fieldOfView, b.fieldOfView, t);
    out.nearClipPlane = Mathf::Lerp(a.nearClipPlane, b.nearClipPlane, t);
    out.farClipPlane = Mathf::Lerp(a.farClipPlane, b.farClipPlane, t);
    out.orthographicSize = Mathf::Lerp(a.orthographicSize, b.orthographicSize, t);
    out.sideShift = Mathf::Lerp(a.sideShift, b.sideShift, t);
    return out;
}

CameraPose CameraPose::Lerp(const CameraPose& a, const CameraPose& b, float t) {
    // Clamped before use, since slerp would turn past the end rotation and the lens blend takes t
    // as it comes.
    t = Mathf::Clamp01(t);
    CameraPose out;
    out.position = a.position + (b.position - a.position) * t;
    out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, t));
    out.lens = LensSettings::Lerp(a.lens, b.lens, t);
    return out;
}

void CameraAxis::Update(float deltaTime) {
    // Without an axis name inputAxisValue is left as it is, so other code can feed the axis by
    // setting it.
    if (!inputAxisName.empty()) inputAxisValue = CameraAxisProvider::GetAxis(inputAxisName);
    // A non-finite input counts as no input; adding it would destroy the stored value.
    float input = std::isfinite(inputAxisValue) ? inputAxisValue : 0.f;
    if (invertInput) input = -input;
    // With input 0.5, maxSpeed 300 and a frame of 0.02 s, this mode adds 150 and the rate mode
    // adds 3. Only the rate mode stands still when the frame time is 0.
    if (speedMode == CameraAxisSpeedMode::InputValueGain) value += input * maxSpeed;
    else if (deltaTime > 0.f) value += input * maxSpeed * deltaTime;
    Apply();
}

void CameraAxis::Apply() {
    // Must come first: neither the floor nor the clamp below would repair a NaN.
    if (!std::isfinite(value)) value = minValue;
    // An empty or reversed range pins the value to its minimum, which also keeps the wrap from
    // dividing by zero.
    if (maxValue <= minValue) {
        value = minValue;
        return;
    }
    if (wrap) {
        float range = maxValue - minValue;
        // The result lies in minValue up to but not including maxValue. In -180..180, 190 is 370
        // above the minimum, one whole range is taken off and -170 remains; -190 becomes 170 and
        // 180 becomes -180.
        value = minValue + (value - minValue) - std::floor((value - minValue) / range) * range;
    } else {
        value = Mathf::Clamp(value, minValue, maxValue);
    }
}

CameraOrbit CameraOrbitRig::OrbitAt(float y) const {
    y = Mathf::Clamp01(y);
    const CameraOrbit& a = y < 0.5f ? bottomRig : middleRig;
    const CameraOrbit& b = y < 0.5f ? middleRig : topRig;
    float t = y < 0.5f ? y * 2.f : (y - 0.5f) * 2.f;
    return {Mathf::Lerp(a.height, b.height, t), Mathf::Lerp(a.radius, b.radius, t)};
}

Vector3 CameraCollision::Resolve(const Vector3& pivot, const Vector3& wanted) const {
    if (!enabled) return wanted;
    Vector3 offset = wanted - pivot;
    float distance = glm::length(offset);
    // With the camera on its pivot, or at a non-finite distance, there is no direction to sweep in
    // and the division below would fail.
    if (!(distance > 1e-4f) || !std::isfinite(distance)) return wanted;
    Vector3 dir = offset / distance;
    RaycastHit hit;
    // Triggers are zones, not walls.
    if (!Physics::SphereCast(pivot, std::max(radius, 0.01f), dir, hit, distance, layerMask,
                             QueryTriggerInteraction::Ignore))
        return wanted;
    // The minimum distance is capped by the wanted one, so a hit never pushes the camera beyond
    // where it wanted to be. With minimumDistance 0.4 and a hit at 0.2, a camera wanted at 3 stays
    // at 0.4, and one wanted at 0.25 stays at 0.25.
    float keep = std::max(hit.distance, std::min(minimumDistance, distance));
    return pivot + dir * keep;
}

// At p = 0.25 EaseIn gives 0.0625, EaseOut 0.4375 and EaseInOut 0.15625. Cut is at full weight
// from the start.
float CameraBlendDefinition::Weight(float p) const {
    p = Mathf::Clamp01(p);
    switch (style) {
        case CameraBlendStyle::Cut: return 1.f;
        case CameraBlendStyle::Linear: return p;
        case CameraBlendStyle::EaseIn: return p * p;
        case CameraBlendStyle::EaseOut: return 1.f - (1.f - p) * (1.f - p);
        case CameraBlendStyle::EaseInOut: return p * p * (3.f - 2.f * p);
    }
    return p;
}

// Each phase takes its length off t before the next one is tested. With the default times, t =
// 0.57 is 0.35 into the decay, so u = 0.5 and the strength is 0.25. A phase of zero length is
// skipped before its division is reached.
float ImpulseDefinition::Envelope(float t) const {
    if (t < 0.f) return 0.f;
    if (t < attackTime) {
        float u = t / attackTime;
        return u * u * (3.f - 2.f * u);
    }
    t -= std::max(attackTime, 0.f);
    if (t < sustainTime) return 1.f;
    t -= std::max(sustainTime, 0.f);
    if (t >= decayTime) return 0.f;
    float u = 1.f - t / decayTime;
    return u * u;
}

SKY_DEFINE_RECORD(LensSettings) {
    r.Field("fieldOfView", &LensSettings::fieldOfView);
    r.Field("nearClipPlane", &LensSettings::nearClipPlane);
    r.Field("farClipPlane", &LensSettings::farClipPlane);
    r.Field("orthographic", &LensSettings::orthographic);
    r.Field("orthographicSize", &LensSettings::orthographicSize);
    r.Field("sideShift", &LensSettings::sideShift);
}

SKY_DEFINE_RECORD(CameraOrbit) {
    r.Field("height", &CameraOrbit::height);
    r.Field("radius", &CameraOrbit::radius);
}

// inputAxisValue is not registered: it holds the last input, not a setting.
SKY_DEFINE_RECORD(CameraAxis) {
    RegisterEnum<CameraAxisSpeedMode>({{"MaxSpeed", CameraAxisSpeedMode::MaxSpeed},
                                       {"InputValueGain", CameraAxisSpeedMode::InputValueGain}});
    r.Field("value", &CameraAxis::value);
    r.Field("minValue", &CameraAxis::minValue);
    r.Field("maxValue", &CameraAxis::maxValue);
    r.Field("wrap", &CameraAxis::wrap);
    r.Field("maxSpeed", &CameraAxis::maxSpeed);
    r.Field("inputAxisName", &CameraAxis::inputAxisName);
    r.Field("invertInput", &CameraAxis::invertInput);
    r.Field("speedMode", &CameraAxis::speedMode);
}

SKY_DEFINE_RECORD(CameraCollision) {
    r.Field("enabled", &CameraCollision::enabled);
    r.Field("radius", &CameraCollision::radius);
    r.Field("layerMask", &CameraCollision::layerMask);
    r.Field("minimumDistance", &CameraCollision::minimumDistance);
}

SKY_DEFINE_RECORD(CameraOrbitRig) {
    r.Field("topRig", &CameraOrbitRig::topRig);
    r.Field("middleRig", &CameraOrbitRig::middleRig);
    r.Field("bottomRig", &CameraOrbitRig::bottomRig);
    r.Field("xAxis", &CameraOrbitRig::xAxis);
    r.Field("yAxis", &CameraOrbitRig::yAxis);
}

SKY_DEFINE_RECORD(CameraBlendDefinition) {
    RegisterEnum<CameraBlendStyle>({{"Cut", CameraBlendStyle::Cut},
                                    {"EaseInOut", CameraBlendStyle::EaseInOut},
                                    {"EaseIn", CameraBlendStyle::EaseIn},
                                    {"EaseOut", CameraBlendStyle::EaseOut},
                                    {"Linear", CameraBlendStyle::Linear}});
    r.Field("style", &CameraBlendDefinition::style);
    r.Field("time", &CameraBlendDefinition::time);
}

SKY_DEFINE_RECORD(ImpulseDefinition) {
    r.Field("channel", &ImpulseDefinition::channel);
    r.Field("amplitudeGain", &ImpulseDefinition::amplitudeGain);
    r.Field("frequencyGain", &ImpulseDefinition::frequencyGain);
    r.Field("attackTime", &ImpulseDefinition::attackTime);
    r.Field("sustainTime", &ImpulseDefinition::sustainTime);
    r.Field("decayTime", &ImpulseDefinition::decayTime);
    r.Field("impactRadius", &ImpulseDefinition::impactRadius);
    r.Field("dissipationDistance", &ImpulseDefinition::dissipationDistance);
}

}  // namespace engine
