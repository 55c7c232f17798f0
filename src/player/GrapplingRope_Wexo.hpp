#pragma once
// The web line drawn as a waving rope on a line renderer of its own: while the web shooter
// has a line out, the rope's end flies from the hand to the hit point and a sine wave along
// it swings on a damped spring and dies away.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/animation/AnimationCurve.hpp"
#include "player/Spring_Wexo.hpp"

namespace engine {
class LineRenderer;
}

class Grappling;

class GrapplingRope_Wexo : public engine::Component {
    SKY_COMPONENT(GrapplingRope_Wexo, engine::Component)
public:
    engine::Ref<Grappling> grappling;
    int quality = 200;
    float damper = 14.f;
    float strength = 800.f;
    float velocity = 15.f;
    float waveCount = 3.f;
    float waveHeight = 1.f;
    engine::AnimationCurve affectCurve;
    Spring_Wexo spring;
    engine::Ref<engine::LineRenderer> lr;
    engine::Vector3 currentGrapplePosition{0, 0, 0};

    void Awake() override;
    void LateUpdate() override;

private:
    void DrawRope();
};
