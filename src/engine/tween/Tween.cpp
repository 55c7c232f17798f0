/*
 * Animates object properties and plain values over time. The makers in Tweens fill a slot in the
 * single TweenModule and return a handle holding an id and a slot number. Each later call on the
 * handle looks the slot up again and does nothing if the id no longer matches, so handles may
 * outlive their tweens. After each update Tick counts down delays, captures the start value, eases
 * it and writes it to the target or setter, then frees finished slots for reuse. User callbacks
 * can add or kill tweens at any point, so pointers into the slots must not be kept across them.
 */
#include "engine/tween/Tween.hpp"

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <cmath>
#include <vector>

namespace engine {

// Decides which property Capture reads and Apply writes. Kinds up to GroupAlpha drive an object;
// the rest drive a setter or just a callback. A new object kind needs a case in both methods.
enum class TweenKind {
    Position, LocalPosition, Rotation, LocalRotation, Scale, AnchorPos, Size,
    GraphicAlpha, GraphicColor, GroupAlpha, Float, Vec2, Vec3, ColorValue, Call
};

// One slot, shared by all kinds. Single numbers use the x of from and to, vectors and colours use
// as many components as they have, and rotations use qFrom and qTo instead.
struct TweenState {
    uint64_t id = 0;
    bool alive = false;
    bool paused = false;
    bool started = false;
    bool hasTarget = false;
    bool unscaled = false;
    uint64_t createdTick = 0;
    TweenKind kind = TweenKind::Float;
    Ref<Object> target;
    // Kept for comparing addresses in OnTarget; access to the object goes through target.
    Object* targetRaw = nullptr;
    Vector4 from{0}, to{0};
    Quaternion qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
    // elapsed counts within the current loop, not since the start, because Tick subtracts the
    // duration at each loop end.
    double duration = 0, delayLeft = 0, elapsed = 0;
    // A negative loops value means endless.
    int loops = 1, loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    std::function<void(float)> setFloat;
    std::function<void(Vector2)> setVec2;
    std::function<void(Vector3)> setVec3;
    std::function<void(Color)> setColor;
    std::function<void()> onComplete, onUpdate;
};

namespace {

// These pad unused components with 0, so one blend in Apply serves each vector size.
Vector4 V4(const Vector3& v) { return {v.x, v.y, v.z, 0}; }
Vector4 V4(const Vector2& v) { return {v.x, v.y, 0, 0}; }
Vector4 V4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

class TweenModule final : public System {
public:
    TweenModule() {
        Runtime::Get().AddSystem(this);
        RegisterEaseNames();
        RegisterEnum<LoopType>({{"Restart", LoopType::Restart}, {"PingPong", LoopType::PingPong}});
        slots.reserve(64);
    }
    // Asleep while no tween lives; a new one wakes it.
    void OnAfterUpdate() override {
        Tick();
        if (freeSlots.size() == slots.size()) Sleep(SystemPhase::AfterUpdate);
    }
    // Drops tweens without running their completions. lastId is not reset, so a handle from before
    // cannot match a tween made later in the same slot.
    void OnReset() override {
        slots.clear();
        freeSlots.clear();
    }

    // The id test rejects handles whose slot has been reused. The pointer is good only until New
    // grows the vector.
    TweenState* Get(uint64_t id, uint32_t slot) {
        if (slot >= slots.size() || slots[slot].id != id || !slots[slot].alive) return nullptr;
        return &slots[slot];
    }

    Tween New(TweenKind kind, Object* target, float duration) {
        uint32_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        TweenState& s = slots[slot];
        // A reused slot must not inherit callbacks, delay or loop settings from its last tween.
        s = TweenState{};
        s.id = ++lastId;
        s.alive = true;
        Wake(SystemPhase::AfterUpdate);
        s.kind = kind;
        s.createdTick = tick;
        if (target) {
            s.hasTarget = true;
            s.target = target;
            s.targetRaw = target;
        }
        // Zero, negative, NaN and infinite durations all become 0, which Tick treats as finishing
        // on the first step after the delay.
        s.duration = std::isfinite(duration) && duration > 0 ? duration : 0.0;
        return MakeHandle(s.id, slot);
    }

    static Tween MakeHandle(uint64_t id, uint32_t slot);

    void Free(uint32_t slot) {
        TweenState& s = slots[slot];
        // A slot pushed twice would be handed to two tweens, and would also upset the size
        // comparison that decides when to sleep.
        if (!s.alive) return;
        s = TweenState{};
        freeSlots.push_back(slot);
    }

    // Runs when the delay ends, not when the tween is made, so a delayed move starts from wherever
    // the object is by then. The target must be alive, and the casts rely on each maker pairing
    // its kind with the right type. Value kinds already have their start and fall to the default.
    void Capture(TweenState& s) {
        Object* o = s.target.get();
        switch (s.kind) {
            case TweenKind::Position: s.from = V4(static_cast<Transform*>(o)->position()); break;
            case TweenKind::LocalPosition: s.from = V4(static_cast<Transform*>(o)->localPosition()); break;
            case TweenKind::Rotation: s.qFrom = static_cast<Transform*>(o)->rotation(); break;
            case TweenKind::LocalRotation: s.qFrom = static_cast<Transform*>(o)->localRotation(); break;
            case TweenKind::Scale: s.from = V4(static_cast<Transform*>(o)->localScale()); break;
            case TweenKind::AnchorPos: s.from = V4(static_cast<RectTransform*>(o)->anchoredPosition); break;
            case TweenKind::Size: s.from = V4(static_cast<RectTransform*>(o)->sizeDelta); break;
            case TweenKind::GraphicAlpha: s.from.x = static_cast<Graphic*>(o)->color.a; break;
            case TweenKind::GraphicColor: s.from = V4(static_cast<Graphic*>(o)->color); break;
            case TweenKind::GroupAlpha: s.from.x = static_cast<CanvasGroup*>(o)->alpha; break;
            default: break;
        }
    }

    void Apply(TweenState& s, float e) {
        Object* o = s.target.get();
        // e may leave 0..1 for overshooting eases: from 0 to 10 with e = 1.1 gives 11.
        Vector4 v = s.from + (s.to - s.from) * e;
        switch (s.kind) {
            case TweenKind::Position: static_cast<Transform*>(o)->SetPosition(Vector3(v)); break;
            case TweenKind::LocalPosition: static_cast<Transform*>(o)->SetLocalPosition(Vector3(v)); break;
            // Slerp follows the shorter arc, so a turn from 0 to 270 degrees runs 90 degrees the
            // other way.
            case TweenKind::Rotation: static_cast<Transform*>(o)->SetRotation(glm::slerp(s.qFrom, s.qTo, e)); break;
            case TweenKind::LocalRotation:
                static_cast<Transform*>(o)->SetLocalRotation(glm::slerp(s.qFrom, s.qTo, e));
                break;
            case TweenKind::Scale: static_cast<Transform*>(o)->SetLocalScale(Vector3(v)); break;
            case TweenKind::AnchorPos: static_cast<RectTransform*>(o)->anchoredPosition = Vector2(v); break;
            case TweenKind::Size: static_cast<RectTransform*>(o)->sizeDelta = Vector2(v); break;
            case TweenKind::GraphicAlpha: static_cast<Graphic*>(o)->color.a = v.x; break;
            case TweenKind::GraphicColor: static_cast<Graphic*>(o)->color = {v.x, v.y, v.z, v.w}; break;
            case TweenKind::GroupAlpha: static_cast<CanvasGroup*>(o)->alpha = v.x; break;
            case TweenKind::Float:
                if (s.setFloat) s.setFloat(v.x);
                break;
            case TweenKind::Vec2:
                if (s.setVec2) s.setVec2(Vector2(v));
                break;
            case TweenKind::Vec3:
                if (s.setVec3) s.setVec3(Vector3(v));
                break;
            case TweenKind::ColorValue:
                if (s.setColor) s.setColor({v.x, v.y, v.z, v.w});
                break;
            case TweenKind::Call: break;
        }
    }

    // The eased fraction at the end of the last play.
    static float EndFraction(const TweenState& s, int lastLoopIndex) {
        // Loop indexes count from 0, and odd ones run backwards. Two PingPong loops end on index
        // 1, back at the start value; three end on index 2, at the target value.
        bool back = s.loopType == LoopType::PingPong && lastLoopIndex % 2 == 1;
        return Evaluate(s.ease, back ? 0.f : 1.f);
    }

    bool TargetGone(const TweenState& s) const { return s.hasTarget && !s.target.IsAlive(); }

    // Runs the completion after freeing the slot, so the callback may start new tweens.
    void Finish(uint32_t slot, bool callComplete) {
        // Moved out first because Free resets the slot, and the callback with it.
        std::function<void()> done = std::move(slots[slot].onComplete);
        Free(slot);
        if (callComplete && done) done();
    }

    // Advances each live tween by one frame. The order is fixed: drop dead targets, spend the
    // delay, add the time, settle loops, write the value, then run callbacks.
    void Tick() {
        ++tick;
        float scaled = Time::deltaTime();
        float real = Time::unscaledDeltaTime();
        // The count is taken before any callback runs, so slots added during this pass wait for
        // the next one.
        size_t n = slots.size();
        for (size_t i = 0; i < n; ++i) {
            auto slot = static_cast<uint32_t>(i);
            // Catches a tween that a callback has just put into a reused slot further along. One
            // made between passes carries the previous tick number and does advance.
            if (!slots[i].alive || slots[i].createdTick == tick) continue;
            // A tween whose target has gone ends without its completion being called.
            if (TargetGone(slots[i])) {
                Free(slot);
                continue;
            }
            TweenState& s = slots[i];
            if (s.paused) continue;
            double step = s.unscaled ? real : scaled;
            if (!s.started) {
                s.delayLeft -= step;
                if (s.delayLeft > 0) continue;
                // Time left over from the delay goes into the play: with 0.05 s left and a step of
                // 0.08 s, the tween starts 0.03 s in. Without a delay the full step remains.
                step = -s.delayLeft;
                s.delayLeft = 0;
                s.started = true;
                Capture(s);
            }
            s.elapsed += step;
            bool done = false;
            // Handled apart because the loop below would never use up a zero duration, and the
            // progress would divide by zero.
            if (s.duration <= 0) {
                done = true;
            } else {
                // One long frame may complete several loops. With duration 1, elapsed 2.3 and
                // three loops, loopsDone becomes 2 and elapsed 0.3; with two loops the tween is
                // done instead.
                while (s.elapsed >= s.duration) {
                    if (s.loops < 0 || s.loopsDone + 1 < s.loops) {
                        s.loopsDone++;
                        s.elapsed -= s.duration;
                    } else {
                        done = true;
                        break;
                    }
                }
            }
            float p = done ? 1.f : static_cast<float>(s.elapsed / s.duration);
            // Odd PingPong loops run in reverse, so a p of 0.3 is evaluated at 0.7.
            bool back = s.loopType == LoopType::PingPong && s.loopsDone % 2 == 1;
            // Copied now because s may refer to moved or reused storage once user code has run.
            uint64_t id = s.id;
            // Setters and callbacks may start or kill tweens: look the slot up again after each.
            Apply(s, Evaluate(s.ease, back ? 1.f - p : p));
            if (slots[i].id != id || !slots[i].alive) continue;
            if (slots[i].onUpdate) {
                // Called through a copy, since the callback may replace onUpdate, kill this tween
                // or make the slots grow.
                auto fn = slots[i].onUpdate;
                fn();
                if (slots[i].id != id || !slots[i].alive) continue;
            }
            if (done) {
                slots[i].loopsDone++;
                Finish(slot, true);
            }
        }
    }

    std::vector<TweenState> slots;
    std::vector<uint32_t> freeSlots;
    uint64_t lastId = 0;
    uint64_t tick = 0;
};

TweenModule& M() {
    static TweenModule m;
    return m;
}

// Builds the module during static initialisation, so the system and the enum names are registered
// even before a first tween is made.
[[maybe_unused]] const bool kInstalled = (M(), true);

// Makers call this before taking a slot. For a null or dying target they log a warning and return
// an empty handle instead of throwing.
bool Usable(const Object* target, const char* what) {
    if (target && !target->IsDestroying()) return true;
    Log::Warning(std::string("tween: no live target for ") + what);
    return false;
}

Tween Dead() { return {}; }

}  // namespace

struct TweenAccess {
    static Tween Make(uint64_t id, uint32_t slot) { return Tween(id, slot); }
    static TweenState* State(const Tween& t) { return M().Get(t.id_, t.slot_); }
    static uint32_t Slot(const Tween& t) { return t.slot_; }
};

// Defined here because TweenAccess has to be complete first.
Tween TweenModule::MakeHandle(uint64_t id, uint32_t slot) { return TweenAccess::Make(id, slot); }

// ---------------------------------------------------------------- handle

bool Tween::IsActive() const { return TweenAccess::State(*this) != nullptr; }
// Also true while the delay is still running; only a pause or the end makes it false.
bool Tween::IsPlaying() const {
    TweenState* s = TweenAccess::State(*this);
    return s && !s->paused;
}
Tween& Tween::SetEase(Ease ease) {
    if (TweenState* s = TweenAccess::State(*this)) s->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Has no effect once the tween has started. Negative delays become 0, and NaN or infinity
    // leaves the old delay in place.
    if (TweenState* s = TweenAccess::State(*this); s && !s->started && std::isfinite(seconds))
        s->delayLeft = std::max(0.f, seconds);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenState* s = TweenAccess::State(*this)) {
        // Any negative count means endless, and 0 is raised to 1, so a tween plays at least once.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}
Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (TweenState* s = TweenAccess::State(*this)) s->unscaled = ignore;
    return *this;
}
// Ties a value tween or delayed call to an object, so that it ends with the object and can be
// found by Tweens::Kill. Null unties it.
Tween& Tween::SetTarget(Object* target) {
    if (TweenState* s = TweenAccess::State(*this)) {
        // Object tweens keep the object they drive.
        if (s->kind == TweenKind::Float || s->kind == TweenKind::Vec2 || s->kind == TweenKind::Vec3 ||
            s->kind == TweenKind::ColorValue || s->kind == TweenKind::Call) {
            s->hasTarget = target != nullptr;
            s->target = target;
            s->targetRaw = target;
        }
    }
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (TweenState* s = TweenAccess::State(*this)) s->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (TweenState* s = TweenAccess::State(*this)) s->onUpdate = std::move(fn);
    return *this;
}
void Tween::Pause() {
    if (TweenState* s = TweenAccess::State(*this)) s->paused = true;
}
void Tween::Play() {
    if (TweenState* s = TweenAccess::State(*this)) s->paused = false;
}
// With complete set, jumps to the final value and runs the completion. Otherwise the value stays
// where it is and the completion is dropped, as also happens when the target has gone.
void Tween::Kill(bool complete) {
    TweenState* s = TweenAccess::State(*this);
    if (!s) return;
    TweenModule& m = M();
    uint32_t slot = TweenAccess::Slot(*this);
    bool finish = complete && !m.TargetGone(*s);
    if (finish) {
        // A tween still in its delay has no start value yet, and one that ends on a backward loop
        // must return to it.
        if (!s->started) {
            s->started = true;
            m.Capture(*s);
        }
        // An endless tween has no last loop, so it ends the loop it is in. Four loops give index
        // 3.
        int last = s->loops < 0 ? s->loopsDone : s->loops - 1;
        m.Apply(*s, TweenModule::EndFraction(*s, last));
    }
    // The setter run by Apply may have killed this tween, so it is looked up again before
    // finishing.
    if (TweenAccess::State(*this)) m.Finish(slot, finish);
}
// Time within the current loop, without the delay; 0 once the tween has ended.
float Tween::Elapsed() const {
    TweenState* s = TweenAccess::State(*this);
    return s ? static_cast<float>(s->elapsed) : 0.f;
}
int Tween::CompletedLoops() const {
    TweenState* s = TweenAccess::State(*this);
    return s ? s->loopsDone : 0;
}

// ---------------------------------------------------------------- makers

namespace Tweens {

namespace {
// Sets only the destination, since Capture fills in the start later. The lookup cannot fail right
// after New.
Tween ObjectTween(TweenKind kind, Object* target, const Vector4& to, float duration) {
    Tween t = M().New(kind, target, duration);
    TweenAccess::State(t)->to = to;
    return t;
}
Tween RotationTween(TweenKind kind, Transform* t, const Vector3& euler, float duration) {
    Tween h = M().New(kind, t, duration);
    TweenAccess::State(h)->qTo = Euler(euler);
    return h;
}
}  // namespace

Tween Move(Transform* t, const Vector3& to, float d) {
    return Usable(t, "Move") ? ObjectTween(TweenKind::Position, t, V4(to), d) : Dead();
}
Tween MoveLocal(Transform* t, const Vector3& to, float d) {
    return Usable(t, "MoveLocal") ? ObjectTween(TweenKind::LocalPosition, t, V4(to), d) : Dead();
}
Tween Rotate(Transform* t, const Vector3& e, float d) {
    return Usable(t, "Rotate") ? RotationTween(TweenKind::Rotation, t, e, d) : Dead();
}
Tween RotateLocal(Transform* t, const Vector3& e, float d) {
    return Usable(t, "RotateLocal") ? RotationTween(TweenKind::LocalRotation, t, e, d) : Dead();
}
Tween Scale(Transform* t, const Vector3& to, float d) {
    return Usable(t, "Scale") ? ObjectTween(TweenKind::Scale, t, V4(to), d) : Dead();
}
Tween Scale(Transform* t, float to, float d) { return Scale(t, Vector3(to), d); }
Tween AnchorPos(RectTransform* rt, const Vector2& to, float d) {
    return Usable(rt, "AnchorPos") ? ObjectTween(TweenKind::AnchorPos, rt, V4(to), d) : Dead();
}
Tween Size(RectTransform* rt, const Vector2& to, float d) {
    return Usable(rt, "Size") ? ObjectTween(TweenKind::Size, rt, V4(to), d) : Dead();
}
// Alpha travels in x, where Capture and Apply expect it.
Tween Fade(Graphic* g, float a, float d) {
    return Usable(g, "Fade") ? ObjectTween(TweenKind::GraphicAlpha, g, {a, 0, 0, 0}, d) : Dead();
}
Tween Fade(CanvasGroup* g, float a, float d) {
    return Usable(g, "Fade") ? ObjectTween(TweenKind::GroupAlpha, g, {a, 0, 0, 0}, d) : Dead();
}
Tween ColorTo(Graphic* g, const Color& to, float d) {
    return Usable(g, "ColorTo") ? ObjectTween(TweenKind::GraphicColor, g, V4(to), d) : Dead();
}

// Both ends are given, so nothing is captured. With no target the tween runs until it finishes or
// is killed, and whatever the setter captures must live that long unless SetTarget ties it to an
// object.
Tween Value(float from, float to, float d, std::function<void(float)> setter) {
    Tween t = M().New(TweenKind::Float, nullptr, d);
    TweenState* s = TweenAccess::State(t);
    s->from = {from, 0, 0, 0};
    s->to = {to, 0, 0, 0};
    s->setFloat = std::move(setter);
    return t;
}
Tween Value(const Vector2& from, const Vector2& to, float d, std::function<void(Vector2)> setter) {
    Tween t = M().New(TweenKind::Vec2, nullptr, d);
    TweenState* s = TweenAccess::State(t);
    s->from = V4(from);
    s->to = V4(to);
    s->setVec2 = std::move(setter);
    return t;
}
Tween Value(const Vector3& from, const Vector3& to, float d, std::function<void(Vector3)> setter) {
    Tween t = M().New(TweenKind::Vec3, nullptr, d);
    TweenState* s = TweenAccess::State(t);
    s->from = V4(from);
    s->to = V4(to);
    s->setVec3 = std::move(setter);
    return t;
}
Tween Value(const Color& from, const Color& to, float d, std::function<void(Color)> setter) {
    Tween t = M().New(TweenKind::ColorValue, nullptr, d);
    TweenState* s = TweenAccess::State(t);
    s->from = V4(from);
    s->to = V4(to);
    s->setColor = std::move(setter);
    return t;
}
// A tween of zero length whose completion is fn, so it runs on the first Tick that uses up the
// delay. Calling OnComplete on the returned handle replaces fn, and killing with complete set runs
// it early.
Tween Call(float delay, std::function<void()> fn) {
    Tween t = M().New(TweenKind::Call, nullptr, 0.f);
    t.SetDelay(delay).OnComplete(std::move(fn));
    return t;
}

// Matches the exact object first. A GameObject also matches tweens on its components, but a
// component does not match tweens on its GameObject or siblings.
static bool OnTarget(const TweenState& s, const Object* target) {
    if (!s.hasTarget || !target) return false;
    if (s.targetRaw == target) return true;
    // Tweens on an object's components belong to the object too.
    if (auto* go = dynamic_cast<const GameObject*>(target)) {
        const Object* o = s.target.get();
        if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject() == go;
    }
    return false;
}

// Returns how many tweens were killed. Slots are reached by index and the size is read again each
// round, because completions may add tweens and move the storage; s is not used after the kill for
// the same reason.
int Kill(const Object* target, bool complete) {
    if (!target) return 0;
    TweenModule& m = M();
    int killed = 0;
    for (size_t i = 0; i < m.slots.size(); ++i) {
        TweenState& s = m.slots[i];
        if (!s.alive || !OnTarget(s, target)) continue;
        TweenAccess::Make(s.id, static_cast<uint32_t>(i)).Kill(complete);
        ++killed;
    }
    return killed;
}

// Goes through each handle's Kill, so completion and freeing follow the same path as for a single
// tween.
int KillAll(bool complete) {
    TweenModule& m = M();
    int killed = 0;
    for (size_t i = 0; i < m.slots.size(); ++i) {
        if (!m.slots[i].alive) continue;
        TweenAccess::Make(m.slots[i].id, static_cast<uint32_t>(i)).Kill(complete);
        ++killed;
    }
    return killed;
}

// Paused and delayed tweens count too.
bool IsTweening(const Object* target) {
    for (auto& s : M().slots)
        if (s.alive && OnTarget(s, target)) return true;
    return false;
}

int ActiveCount() {
    int n = 0;
    for (auto& s : M().slots) n += s.alive ? 1 : 0;
    return n;
}

}  // namespace Tweens
}  // namespace engine
