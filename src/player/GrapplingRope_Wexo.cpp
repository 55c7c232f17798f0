/*
 * Redraws the rope every late frame from the state of the web shooter. With no line out, DrawRope
 * keeps the rope's end on the hand, the spring reset and the line empty. That empty line is also
 * the sign of a fresh throw: the first frame that finds it kicks the spring and lays out the
 * points.
 */
#include "player/GrapplingRope_Wexo.hpp"

#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/render/LineRenderer.hpp"
#include "player/Grappling.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(GrapplingRope_Wexo) {
    using R = GrapplingRope_Wexo;
    r.Field("grappling", &R::grappling);
    r.Field("quality", &R::quality);
    r.Field("damper", &R::damper);
    r.Field("strength", &R::strength);
    r.Field("velocity", &R::velocity);
    r.Field("waveCount", &R::waveCount);
    r.Field("waveHeight", &R::waveHeight);
    r.Field("affectCurve", &R::affectCurve);
}

void GrapplingRope_Wexo::Awake() { lr = GetComponent<engine::LineRenderer>(); }

void GrapplingRope_Wexo::LateUpdate() { DrawRope(); }

void GrapplingRope_Wexo::DrawRope() {
    Grappling* web = grappling.get();
    engine::LineRenderer* line = lr.get();
    engine::Transform* hand = web ? web->handObjectReference() : nullptr;
    if (!web || !line || !hand) return;
    const engine::Vector3 start = hand->position();
    if (!web->IsGrappling()) {
        currentGrapplePosition = start;
        spring.Reset();
        if (line->positionCount() > 0) line->SetPositionCount(0);
        return;
    }
    // At least one segment, since t below divides by it; a quality of 200 gives 201 points.
    const int segments = std::max(quality, 1);
    if (line->positionCount() == 0) {
        spring.SetVelocity(velocity);
        line->SetPositionCount(segments + 1);
    }
    spring.SetDamper(damper);
    spring.SetStrength(strength);
    spring.Update(engine::Time::deltaTime());

    const engine::Vector3 end = web->GetGrapplePoint();
    const engine::Vector3 toEnd = end - start;
    // Normalising a zero-length vector would give NaN, so a hit point on the hand yields a zero
    // direction.
    const engine::Vector3 direction =
        engine::Magnitude(toEnd) <= 1e-5f ? engine::Vec3::zero : glm::normalize(toEnd);
    // The up side of the line.
    const engine::Vector3 up = engine::LookRotation(direction, engine::Vec3::up) * engine::Vec3::up;
    // Covers a share of the remaining gap each frame, 16% at 0.02 s. The clamp makes a frame
    // longer than 0.125 s land on the end instead of overshooting.
    currentGrapplePosition =
        glm::mix(currentGrapplePosition, end, engine::Mathf::Clamp01(8.f * engine::Time::deltaTime()));
    // The second bound matters when quality is raised while a line is out, as the point count is
    // set only at the throw.
    for (int i = 0; i <= segments && i < line->positionCount(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        // With waveCount 3 the sine makes three half waves: a full crest at t = 1/6 and zero at
        // both ends, which pins the rope there.
        const engine::Vector3 offset = up * waveHeight * std::sin(t * waveCount * engine::Mathf::PI) * spring.Value() *
                                       affectCurve.Evaluate(t);
        line->SetPosition(i, start + (currentGrapplePosition - start) * t + offset);
    }
}
