#pragma once
// Static touch tests for 2D menus. One touch means exactly one finger on the screen; began
// means the first frame of that touch.
#include "engine/Input.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"

#include <cstdint>
#include <string>

namespace engine {
class Collider2D;
class Image;
}  // namespace engine

class Utility : public engine::Component {
    SKY_COMPONENT(Utility, engine::Component)
public:
    static bool isClicked_2D(const engine::Collider2D* collider, uint32_t layerMask);
    static bool isClicked_2D(const engine::Collider2D* collider);
    static engine::Collider2D* isClicked_2D();
    static bool isTouched();
    static bool isTouchedDown();
    static engine::Vector3 touchPosition();
    static engine::Vector2 getPositionVector2();
    // Nothing sets the delta: always zero.
    static engine::Vector2 getDeltaPositionVector2();
    static engine::TouchPhase getTouched_Phase2D(int touchIndex);
    static engine::Vector3 getPositionVector3(int isDown);
    static void ChangeSprite(engine::Image* renderer, const std::string& assetPath);
    // Loads the picture and changes nothing.
    static void ChangeSprite(const std::string& picture, const std::string& assetPath);
    static engine::Routine Waiting(int seconds);

private:
    static engine::Collider2D* ColliderAtPointer(uint32_t layerMask);
    static inline bool status = false;
    static inline engine::TouchPhase touchPhase = engine::TouchPhase::Began;
    static inline engine::Vector2 previousPositionVector2{0, 0};
    static inline int64_t previousTimeInMilliSeconds = 0;
    static inline engine::Vector2 vector2D_getPositonVector2{0, 0};
    static inline engine::Vector2 vector2D_getDeltaPositonVector2{0, 0};
};
