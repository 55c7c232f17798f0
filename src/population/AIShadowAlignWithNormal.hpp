#pragma once
// A character's blob shadow kept on the ground under it: after each frame a short ray straight
// down from just above the shadow finds the ground, the shadow takes the ground's height and
// the character's turn, and keeps its place under the character. A probe that finds nothing
// switches the shadow off, and a shadow that is not seen is not probed, so it stays off until
// something switches it on again.
#include "engine/Math.hpp"
#include "engine/Ray.hpp"
#include "engine/Reflect.hpp"
#include "engine/physics/Physics.hpp"

#include <cstdint>

namespace engine {
class Renderer;
}

class AIShadowAlignWithNormal : public engine::Component {
    SKY_COMPONENT(AIShadowAlignWithNormal, engine::Component)
public:
    // Found among the children before the first frame when not set.
    engine::Ref<engine::Renderer> _meshRenderer;
    engine::Vector3 positionOffset{0, 0.02f, 0};
    // Its height becomes half the ray's length when the shadow is made.
    engine::Vector3 rayCastOffset{0, 1, 0};
    float rayCastLength = 2;
    uint32_t groundLayerMask = 0;
    engine::Ray ray;
    engine::RaycastHit hit;
    engine::Vector3 targetPosition{0, 0, 0};
    engine::Vector3 initialLocalPosition{0, 0, 0};

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
};
