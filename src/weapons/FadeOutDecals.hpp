#pragma once
// The life of one bullet mark: opaque for markDuration seconds, fading over one second, and
// back to the effect pool markDuration seconds after the fade began.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Renderer;
}

class FadeOutDecals : public engine::Component {
    SKY_COMPONENT(FadeOutDecals, engine::Component)
public:
    float startTime = 0;
    int markDuration = 10;
    engine::Ref<engine::Renderer> RendererComponent;
    engine::Color tempColor{1, 1, 1, 1};
    engine::Ref<engine::GameObject> parentObj;
    engine::Ref<engine::Transform> parentObjTransform;
    engine::Ref<engine::Transform> myTransform;

    // Restarts the timer and makes the mark opaque.
    void InitializeDecal();

    void Awake() override;
    void Update() override;
};
