/*
 * Holds the two end scales, the rate between them and the current direction.
 */
#pragma once
// Pulses its object's scale between its initial size and targetedScale.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class RectTransform;
}

class ScaleInOut : public engine::Component {
    SKY_COMPONENT(ScaleInOut, engine::Component)
public:
    engine::Vector3 targetedScale{1.3f, 1.3f, 1.3f};
    engine::Vector3 initiallScale{1, 1, 1};
    bool isUiObject = true;
    engine::Ref<engine::RectTransform> rectTransform;
    // Measured along the scale vector: (1, 1, 1) to (1.3, 1.3, 1.3) is about 0.52 long, so it
    // takes about half a second.
    float speed = 1;
    bool growing = true;

    void Awake() override;
    void Update() override;
};
