/*
 * Compares this object's world position with a reference point every frame and nudges a third
 * object's uniform scale up or down. The quadrant and scaleType together pick the sign, so the
 * change builds up for as long as the objects stay where they are.
 */
#include "core/settings/SettingUIScale.hpp"

#include "engine/Log.hpp"
#include "engine/Transform.hpp"

#include <string>

namespace {
struct RegisterScaleTypeNames {
    RegisterScaleTypeNames() {
        engine::RegisterEnum<ScaleType>({{"BottomLeft", ScaleType::BottomLeft}, {"TopRight", ScaleType::TopRight}});
    }
} registerScaleTypeNames;
}  // namespace

SKY_DEFINE_COMPONENT(SettingUIScale) {
    r.Field("_enabled", &SettingUIScale::_enabled);
    r.Field("debugMode", &SettingUIScale::debugMode);
    r.Field("objectToScale", &SettingUIScale::objectToScale);
    r.Field("referenceObjectTransform", &SettingUIScale::referenceObjectTransform);
    r.Field("scaleType", &SettingUIScale::scaleType);
}

void SettingUIScale::Update() {
    const engine::Vector3 p = transform()->position();
    // Comes before the guard, so the position is logged even while _enabled is off.
    if (debugMode)
        engine::Log::Error(std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
    if (!_enabled || !objectToScale || !referenceObjectTransform) return;
    const engine::Vector3 ref = referenceObjectTransform->position();
    const bool right = p.x > ref.x, left = p.x < ref.x, above = p.y > ref.y, below = p.y < ref.y;
    if (!(right || left) || !(above || below)) return;  // equal coordinates do nothing
    // Exactly one quadrant grows. With BottomLeft, (5, 3) against (2, 4) is right but below, so it
    // shrinks.
    const bool grow = scaleType == ScaleType::BottomLeft ? (right && above) : (left && below);
    const float step = grow ? 0.01f : -0.01f;
    objectToScale->SetLocalScale(objectToScale->localScale() + engine::Vector3(step, step, step));
}
