/*
 * Answers touch questions for 2D menus, mostly through helpers that accept a touch only when it is
 * the single one on the screen. The click tests turn that touch into a world point through the
 * main camera and ask 2D physics which collider lies there; the isClicked_2D overloads all end in
 * ColliderAtPointer. The last click result, phase and position stay in static members shared by
 * all callers.
 */
#include "core/base/Utility.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/ui/Image.hpp"

SKY_DEFINE_COMPONENT(Utility) {}

namespace {

bool OneTouch() { return engine::Input::touchCount() == 1; }
bool OneTouchBegan() { return OneTouch() && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began; }

// The world point under a screen point, through the main camera.
engine::Vector2 WorldPoint(const engine::Vector2& screen) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return screen;
    // Depth 0 is enough for an orthographic view, where the world x and y do not depend on depth.
    const engine::Vector3 p = camera->ScreenToWorldPoint(engine::Vector3(screen.x, screen.y, 0));
    return {p.x, p.y};
}

}  // namespace

engine::Collider2D* Utility::ColliderAtPointer(uint32_t layerMask) {
    // Passing only on the touch's first frame makes a held finger count as one click, not one per
    // frame.
    if (!OneTouchBegan()) return nullptr;
    return engine::Physics2D::OverlapPoint(WorldPoint(engine::Input::GetTouch(0).position), layerMask);
}

bool Utility::isClicked_2D(const engine::Collider2D* collider, uint32_t layerMask) {
    engine::Collider2D* hit = ColliderAtPointer(layerMask);
    // Testing hit first keeps a null collider from matching a point with nothing under it.
    status = hit && hit == collider;
    return status;
}

bool Utility::isClicked_2D(const engine::Collider2D* collider) {
    return isClicked_2D(collider, engine::LayerMasks::kAllLayers);
}

engine::Collider2D* Utility::isClicked_2D() { return ColliderAtPointer(engine::LayerMasks::kAllLayers); }

bool Utility::isTouched() { return OneTouch(); }
bool Utility::isTouchedDown() { return OneTouchBegan(); }

engine::Vector3 Utility::touchPosition() {
    // Unlike the tests above, this accepts several fingers and reports the first.
    if (engine::Input::touchCount() < 1) return {0, 0, 0};
    const engine::Vector2 p = engine::Input::GetTouch(0).position;
    return {p.x, p.y, 0};
}

engine::Vector2 Utility::getPositionVector2() {
    // Without exactly one touch the position from the last successful call is returned.
    if (OneTouch()) vector2D_getPositonVector2 = WorldPoint(engine::Input::GetTouch(0).position);
    return vector2D_getPositonVector2;
}

engine::Vector2 Utility::getDeltaPositionVector2() { return vector2D_getDeltaPositonVector2; }

engine::TouchPhase Utility::getTouched_Phase2D(int touchIndex) {
    // The index is passed on unchecked, so the caller keeps it below the touch count.
    touchPhase = engine::Input::GetTouch(touchIndex).phase;
    return touchPhase;
}

engine::Vector3 Utility::getPositionVector3(int isDown) {
    if (!OneTouch()) return {0, 0, 0};
    const engine::Touch t = engine::Input::GetTouch(0);
    // With isDown 1 the position is given in any phase, with 0 only on the touch's first frame;
    // other values give zero.
    if (isDown == 1 || (isDown == 0 && t.phase == engine::TouchPhase::Began)) return {t.position.x, t.position.y, 0};
    return {0, 0, 0};
}

void Utility::ChangeSprite(engine::Image* renderer, const std::string& assetPath) {
    if (renderer) renderer->sprite = assetPath;
}

void Utility::ChangeSprite(const std::string&, const std::string&) {}

engine::Routine Utility::Waiting(int seconds) { co_await engine::WaitForSeconds(static_cast<float>(seconds)); }
