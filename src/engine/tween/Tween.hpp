#pragma once
// Tweens: a value driven from a start to an end over a duration through an ease, advanced once a
// frame after Update. Objects move, turn, scale; UI rects move and resize; graphics and canvas
// groups fade; any float, vector or colour can be driven through a setter.
//
//   Tweens::AnchorPos(panel, {0, 0}, 0.3f).SetEase(Ease::OutBack).OnComplete([] { ... });
//
// A tween on a target that is destroyed ends quietly (no completion call). Start values of the
// object tweens are read when the tween starts, after its delay.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/tween/Ease.hpp"

#include <cstdint>
#include <functional>

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;
class Transform;

enum class LoopType { Restart, PingPong };

// A handle; stays valid (and inactive) after its tween ends. Setters on an ended tween do nothing.
class Tween {
public:
    Tween() = default;

    bool IsActive() const;
    bool IsPlaying() const;  // active and not paused
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // Number of plays (-1: forever); PingPong plays back and forth.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: real time, running while the time scale is 0.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    Tween& SetTarget(Object* target);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    void Pause();
    void Play();
    // Ends it; with `complete` it jumps to the end value and calls its completion.
    void Kill(bool complete = false);
    // Seconds played of the current loop, and the loops done.
    float Elapsed() const;
    int CompletedLoops() const;

    uint64_t id() const { return id_; }
    bool operator==(const Tween&) const = default;

private:
    friend struct TweenAccess;
    Tween(uint64_t id, uint32_t slot) : id_(id), slot_(slot) {}
    uint64_t id_ = 0;
    uint32_t slot_ = 0;
};

namespace Tweens {

Tween Move(Transform* t, const Vector3& to, float duration);
Tween MoveLocal(Transform* t, const Vector3& to, float duration);
// Turns to Euler angles (degrees) by the shortest way.
Tween Rotate(Transform* t, const Vector3& toEuler, float duration);
Tween RotateLocal(Transform* t, const Vector3& toEuler, float duration);
Tween Scale(Transform* t, const Vector3& to, float duration);
Tween Scale(Transform* t, float to, float duration);
Tween AnchorPos(RectTransform* rt, const Vector2& to, float duration);
Tween Size(RectTransform* rt, const Vector2& to, float duration);
Tween Fade(Graphic* g, float toAlpha, float duration);
Tween Fade(CanvasGroup* g, float toAlpha, float duration);
Tween ColorTo(Graphic* g, const Color& to, float duration);

Tween Value(float from, float to, float duration, std::function<void(float)> setter);
Tween Value(const Vector2& from, const Vector2& to, float duration, std::function<void(Vector2)> setter);
Tween Value(const Vector3& from, const Vector3& to, float duration, std::function<void(Vector3)> setter);
Tween Value(const Color& from, const Color& to, float duration, std::function<void(Color)> setter);
// A call after a delay (game time unless told otherwise).
Tween Call(float delay, std::function<void()> fn);

// Ends every tween on the target (an object's tweens include those on its components).
int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object* target);
int ActiveCount();

}  // namespace Tweens
}  // namespace engine
