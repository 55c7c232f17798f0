#pragma once
// Finds the nearest enemy that can be fought, or the nearest breakable prop, around the
// player. The searches run on every attack press: they fill a fixed 10-slot buffer, so
// more than ten colliders in range are not all seen.
#include "engine/Reflect.hpp"

#include <array>
#include <cstdint>

namespace engine {
class Collider;
class Transform;
}  // namespace engine

class TargetsController : public engine::Component {
    SKY_COMPONENT(TargetsController, engine::Component)
public:
    std::array<engine::Collider*, 10> colliders{};

    // Nearest enemy that is neither lying nor dead.
    engine::Transform* FindTargetInRangeOptimized(float _range, uint32_t _targetLayer);
    // The same, among colliders at least partly inside the main camera's view.
    engine::Transform* FindTargetInRangeCameraFruwstomOptimized(float _range, uint32_t _targetLayer);
    // Nearest collider whose object carries a BreakableObject.
    engine::Transform* FindBreakableTargetInRangeOptimized(float _range, uint32_t _targetLayer);

private:
    template <class Filter>
    engine::Transform* Nearest(float range, uint32_t layers, Filter&& pass);
};
