/*
 * Implements stateless helpers for mapping numbers, editing transforms and hierarchies, converting
 * layer masks and following a moving target. Most work only on their arguments.
 * PlacePlayerBackFromSideLevel is the exception: it takes the saved position from
 * GameStateController and the player from GameObjectsContainer, then hands both to PlacePlayer.
 */
#include "core/base/Extensions.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "engine/Layers.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/RectTransform.hpp"

#include <cmath>
#include <limits>

// Mapping 5 from 0..10 to 100..200 gives 100 + 5 * 100 / 10 = 150, and 15 gives 250, beyond the
// new range.
float MathExtentions::RemapValue(float value, float oldMin, float oldMax, float newMin, float newMax) {
    float span = oldMax - oldMin;
    if (span == 0.f) return newMin;
    return newMin + (value - oldMin) * (newMax - newMin) / span;
}

int MathExtentions::Repeat(int value, int minValue, int maxValue) {
    // Counts both ends, and uses 64 bits because the width of the full int range does not fit in
    // an int.
    long long span = static_cast<long long>(maxValue) - minValue + 1;
    if (span <= 0) return value;
    long long r = (static_cast<long long>(value) - minValue) % span;
    // The remainder takes the sign of the dividend. Wrapping 0 into 1..5 gives -1 % 5 = -1, then
    // 4, and so 5; wrapping 6 gives remainder 0 and so 1.
    if (r < 0) r += span;
    return static_cast<int>(minValue + r);
}

float MathExtentions::Repeat(float value, float minValue, float maxValue) {
    float span = maxValue - minValue;
    // The negated test also catches a NaN span. Such a range, or a value that is NaN or infinite,
    // hands the value back unchanged.
    if (!(span > 0.f) || !std::isfinite(value)) return value;
    float r = std::fmod(value - minValue, span);
    if (r < 0.f) r += span;
    // Adding the span to a tiny negative remainder can round up to the span itself: -1e-9 wrapped
    // into 0..360 becomes 360 in float, the excluded end.
    if (r >= span) r = 0.f;
    return minValue + r;
}

// NaN fails each comparison on the way and ends as the smallest int.
int MathExtentions::ToInt(float value) {
    double v = value;
    double lower = std::floor(v);
    double frac = v - lower;
    double r;
    // An exact half goes to the even side: 2.5 has floor 2 and stays 2, 3.5 has floor 3 and
    // becomes 4, -2.5 has floor -3 and becomes -2.
    if (frac > 0.5)
        r = lower + 1;
    else if (frac < 0.5)
        r = lower;
    else
        r = (std::fmod(lower, 2.0) == 0.0) ? lower : lower + 1;
    // Out of range saturates instead of overflowing.
    if (!(r >= static_cast<double>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    // A double holds the largest int exactly. In float the limit would round up to 2147483648 and
    // let a value through that the cast cannot represent.
    if (r > static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

void OtherExtentions::SetActive(engine::Component* component, bool value) {
    if (component) component->gameObject()->SetActive(value);
}

void OtherExtentions::SetLayerRecursively(engine::GameObject* object, int layer) {
    if (!object) return;
    object->layer = layer;
    engine::Transform* t = object->transform();
    for (int i = 0; i < t->childCount(); ++i) SetLayerRecursively(t->GetChild(i)->gameObject(), layer);
}

namespace {
// Replaces one component of the world (or local) position.
void SetAxis(engine::Transform* t, int axis, float value, bool world) {
    // The whole vector is read and written back so that the other two coordinates keep their
    // values.
    engine::Vector3 p = world ? t->position() : t->localPosition();
    p[axis] = value;
    if (world)
        t->SetPosition(p);
    else
        t->SetLocalPosition(p);
}
}  // namespace

void TransformExtensions::SetGlobalX(engine::Transform* t, float x) { SetAxis(t, 0, x, true); }
void TransformExtensions::SetGlobalY(engine::Transform* t, float y) { SetAxis(t, 1, y, true); }
void TransformExtensions::SetGlobalZ(engine::Transform* t, float z) { SetAxis(t, 2, z, true); }
void TransformExtensions::SetLocalX(engine::Transform* t, float x) { SetAxis(t, 0, x, false); }
void TransformExtensions::SetLocalY(engine::Transform* t, float y) { SetAxis(t, 1, y, false); }
void TransformExtensions::SetLocalZ(engine::Transform* t, float z) { SetAxis(t, 2, z, false); }

void TransformExtensions::SetAnchoredX(engine::RectTransform* t, float x) { t->anchoredPosition.x = x; }
void TransformExtensions::SetAnchoredY(engine::RectTransform* t, float y) { t->anchoredPosition.y = y; }
void TransformExtensions::SetAnchoredZ(engine::RectTransform* t, float z) { SetLocalZ(t->transform(), z); }

bool TransformExtensions::CheckParent(const engine::Transform* transform, const engine::Transform* parent) {
    if (!transform || !parent) return false;
    for (const engine::Transform* p = transform->parent(); p; p = p->parent())
        if (p == parent) return true;
    return false;
}

// A placement, not a push: the body keeps none of the speed it had (a fall between two
// levels would otherwise carry on into the ground it is put back on).
void TransformExtensions::PlacePlayer(engine::Transform* player, const engine::Vector3& position) {
    // The player must not be null here; an object without a Rigidbody is only moved.
    player->SetPosition(position);
    if (auto* body = player->GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(engine::Vec3::zero);
        body->SetAngularVelocity(engine::Vec3::zero);
    }
}

void TransformExtensions::PlacePlayerBackFromSideLevel() {
    GameStateController* state = GameStateController::Instance();
    GameObjectsContainer* registry = GameObjectsContainer::Instance();
    if (!state || !registry) return;
    // This may be the vehicle, helicopter or horse being ridden, in which case that object is
    // moved.
    if (engine::Transform* player = registry->CurrentPlayer().PlayerTransform())
        PlacePlayer(player, state->playerPositionBeforeStartingStuntMode);
}

uint32_t LayerMaskExtensions::NamesToMask(const std::vector<std::string>& layerNames) {
    uint32_t mask = 0;
    for (const std::string& n : layerNames) mask |= engine::Layers::Bit(engine::Layers::NameToLayer(n));
    return mask;
}

uint32_t LayerMaskExtensions::LayerNumbersToMask(const std::vector<int>& layerNumbers) {
    uint32_t mask = 0;
    for (int n : layerNumbers) mask |= engine::Layers::Bit(n);
    return mask;
}

std::vector<std::string> LayerMaskExtensions::MaskToNames(uint32_t mask) {
    std::vector<std::string> out;
    for (int i = 0; i < engine::Layers::kCount; ++i) {
        if (!Contains(mask, i)) continue;
        std::string name = engine::Layers::LayerToName(i);
        // Skipping unnamed layers means that going through names and back can lose bits;
        // MaskToNumbers keeps them.
        if (!name.empty()) out.push_back(std::move(name));
    }
    return out;
}

std::vector<int> LayerMaskExtensions::MaskToNumbers(uint32_t mask) {
    std::vector<int> out;
    for (int i = 0; i < engine::Layers::kCount; ++i)
        if (Contains(mask, i)) out.push_back(i);
    return out;
}

std::string LayerMaskExtensions::MaskToString(uint32_t mask, const std::string& delimiter) {
    std::string out;
    for (const std::string& n : MaskToNames(mask)) {
        // Testing the text instead of an index works because MaskToNames returns no empty names.
        if (!out.empty()) out += delimiter;
        out += n;
    }
    return out;
}

engine::Vector3 VectorExtentions::SuperSmoothLerp(const engine::Vector3& currentPos,
                                                  const engine::Vector3& targetOldPos,
                                                  const engine::Vector3& targetCurrentPos, float time, float speed) {
    float k = time * speed;
    // The formula's limit as k goes to 0 is the current position; dividing by 0 is not.
    if (k == 0.f || !std::isfinite(k)) return currentPos;
    // The distance by which the follower trails a target in steady motion. With positions 0, 0 and
    // 1 on one axis and k = 1, d is 1 and the result is 1 - 1 + 1 * exp(-1), about 0.37. A large k
    // shrinks both d and the exponential, so the result nears the target.
    engine::Vector3 d = (targetCurrentPos - targetOldPos) / k;
    return targetCurrentPos - d + (currentPos - targetOldPos + d) * std::exp(-k);
}
