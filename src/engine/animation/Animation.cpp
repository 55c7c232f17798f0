/*
 * Plays named clips by moving a phase along and sending the events it passes as messages. Clip
 * records become states, built once when first needed, and Play enables one of them. Advance moves
 * each enabled state's phase, which counts clip lengths and keeps growing in looping modes, lets
 * FireEvents send what lies between the old and new phase, then derives the time in seconds.
 * Receivers may change clips or playback, so states are looked up again by name after messages are
 * sent.
 */
#include "engine/animation/Animation.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/animation/AnimationSystem.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

SKY_DEFINE_RECORD(AnimationClip) {
    r.Field("name", &AnimationClip::name);
    r.Field("length", &AnimationClip::length);
    r.Field("speed", &AnimationClip::speed);
    r.Field("wrapMode", &AnimationClip::wrapMode);
    r.Field("events", &AnimationClip::events);
}

SKY_DEFINE_COMPONENT(Animation) {
    r.Field("clips", &Animation::clips);
    r.Field("clip", &Animation::clip);
    r.Field("playAutomatically", &Animation::playAutomatically);
    r.Field("wrapMode", &Animation::wrapMode);
    r.Field("updateMode", &Animation::updateMode);
    // A string argument names the clip; any other argument, or none, plays the default one.
    r.MethodFn("Play", [](Animation& a, const Value& v) {
        if (auto s = ValueToString(v)) a.Play(*s);
        else a.Play();
    });
    r.MethodFn("Stop", [](Animation& a, const Value&) { a.Stop(); });
}

namespace {
constexpr int kMaxCrossings = 64;
}

Animation::Animation() { AnimationSystem::Ensure(); }

void Animation::Awake() { EnsureStates(); }

void Animation::OnEnable() {
    // A clip that is already playing is not started over.
    if (playAutomatically && !clip.empty() && !isPlaying()) Play();
}

void Animation::OnDisable() { Stop(); }

void Animation::EnsureStates() {
    if (built_) return;
    built_ = true;
    states_.clear();
    for (const AnimationClip& c : clips) AddClip(c);
}

void Animation::AddClip(const AnimationClip& c) {
    if (c.name.empty()) {
        Log::WarningOnce("anim-clip-noname:" + (gameObject() ? gameObject()->name : std::string()),
                         "a clip without a name on the Animation of " +
                             (gameObject() ? gameObject()->name : std::string("?")) + " is left out");
        return;
    }
    AnimationState s;
    s.name = c.name;
    // Advance divides by the length, so zero, negative, infinite and NaN lengths are replaced by
    // 1.
    s.length = c.length > 0 && std::isfinite(c.length) ? c.length : 1.f;
    if (s.length != c.length)
        Log::WarningOnce("anim-clip-length:" + c.name, "clip " + c.name + " needs a length above 0; 1 s is used");
    s.speed = std::isfinite(c.speed) ? c.speed : 1.f;
    s.wrapMode = c.wrapMode;
    // Event times are compared with the phase, so they are fractions of the clip: 0.5 is halfway
    // whatever its length. A NaN time fails the test and is left out.
    for (const AnimationEvent& e : c.events)
        if (!e.functionName.empty() && e.time >= 0.f) s.events.push_back(e);
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    built_ = true;
    // A clip with a known name replaces its state in place, so names stay unique and the order is
    // kept.
    for (auto& existing : states_)
        if (existing.name == s.name) {
            existing = std::move(s);
            return;
        }
    states_.push_back(std::move(s));
}

void Animation::RemoveClip(const std::string& clipName) {
    EnsureStates();
    std::erase_if(states_, [&](const AnimationState& s) { return s.name == clipName; });
}

// The pointer goes into the states vector, so adding or removing a clip can make it dangle.
AnimationState* Animation::GetState(const std::string& clipName) {
    EnsureStates();
    for (auto& s : states_)
        if (s.name == clipName) return &s;
    return nullptr;
}

float Animation::GetClipLength(const std::string& clipName) const {
    for (auto& s : states_)
        if (s.name == clipName) return s.length;
    // Being const, this cannot build the states; before they exist it answers with the length as
    // written in the data.
    for (auto& c : clips)
        if (c.name == clipName) return c.length;
    return 0.f;
}

WrapMode Animation::EffectiveWrap(const AnimationState& s) const {
    // The state's own mode wins, then the component's, and Once when both are Default.
    WrapMode w = s.wrapMode == WrapMode::Default ? wrapMode : s.wrapMode;
    return w == WrapMode::Default ? WrapMode::Once : w;
}

bool Animation::Play() {
    EnsureStates();
    if (clip.empty()) {
        if (states_.empty()) return false;
        return Play(states_.front().name);
    }
    return Play(clip);
}

bool Animation::Play(const std::string& clipName) {
    AnimationState* target = GetState(clipName);
    if (!target) {
        Log::WarningOnce("anim-clip:" + (gameObject() ? gameObject()->name : std::string()) + ":" + clipName,
                         "the Animation of " + (gameObject() ? gameObject()->name : std::string("?")) +
                             " has no clip " + clipName);
        return false;
    }
    // One clip plays at a time, so starting one ends the others.
    for (auto& s : states_) s.enabled = false;
    target->enabled = true;
    target->phase = 0;
    target->time = 0;
    // Makes the next Advance include the phase it starts from, so an event at time 0 is sent.
    target->fresh = true;
    return true;
}

void Animation::Stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.phase = 0;
        s.time = 0;
    }
}

void Animation::Stop(const std::string& clipName) {
    if (AnimationState* s = GetState(clipName)) {
        s->enabled = false;
        s->phase = 0;
        s->time = 0;
    }
}

void Animation::Rewind() {
    for (auto& s : states_) {
        s.phase = 0;
        s.time = 0;
        s.fresh = true;
    }
}

bool Animation::IsPlaying(const std::string& clipName) const {
    for (auto& s : states_)
        if (s.name == clipName) return s.enabled;
    return false;
}

bool Animation::isPlaying() const {
    for (auto& s : states_)
        if (s.enabled) return true;
    return false;
}

// The range leaves out its start and includes its end, so steps 0.2 to 0.5 and 0.5 to 0.8 send an
// event at 0.5 once. Playing backwards mirrors this, and includeFrom adds the start for a fresh
// play.
void Animation::FireEvents(AnimationState& s, double from, double to, bool includeFrom) {
    if (s.events.empty() || (from == to && !includeFrom)) return;
    bool forward = to >= from;
    double lo = forward ? from : to, hi = forward ? to : from;
    auto inside = [&](double v) {
        if (v > lo && v < hi) return true;
        if (v == (forward ? hi : lo)) return true;
        return includeFrom && v == from;
    };
    WrapMode w = EffectiveWrap(s);
    scratch_.clear();
    for (size_t i = 0; i < s.events.size(); ++i) {
        double t = s.events[i].time;
        // Collects each phase in the range where a repeating event falls. With base 0.25, period 1
        // and a step from 0.9 to 2.3, k runs from 1 to 2 and gives 1.25 and 2.25.
        auto series = [&](double base, double period) {
            double kmin = std::ceil((lo - base) / period), kmax = std::floor((hi - base) / period);
            // Bounds the work when a huge step or a tiny clip would cross an event very many
            // times.
            kmax = std::min(kmax, kmin + kMaxCrossings);
            for (double k = kmin; k <= kmax; k += 1.0)
                if (inside(base + k * period)) scratch_.emplace_back(base + k * period, static_cast<int>(i));
        };
        if (w == WrapMode::Loop) {
            series(t, 1.0);
        } else if (w == WrapMode::PingPong) {
            // Forward passes meet the event at t, backward passes at 2 - t.
            series(t, 2.0);
            // At exactly 0 or 1 both passes meet at the same phase, and a second series would send
            // the event twice.
            if (t > 0.0 && t < 1.0) series(2.0 - t, 2.0);
        } else if (inside(t)) {
            scratch_.emplace_back(t, static_cast<int>(i));
        }
    }
    // Puts the crossings in the order playback meets them; ties keep the order of the events.
    std::stable_sort(scratch_.begin(), scratch_.end(),
                     [forward](const auto& a, const auto& b) { return forward ? a.first < b.first : a.first > b.first; });
    GameObject* go = gameObject();
    std::string name = s.name;  // a receiver may change the clip list
    for (size_t i = 0; i < scratch_.size() && i < static_cast<size_t>(kMaxCrossings); ++i) {
        // Looked up for every message, as the receiver before may have removed or replaced the
        // clip, switched the object off or begun destroying this component.
        AnimationState* live = GetState(name);
        if (!live || !go->activeInHierarchy() || IsDestroying()) break;
        size_t ei = static_cast<size_t>(scratch_[i].second);
        if (ei >= live->events.size()) break;
        go->SendMessage(live->events[ei].functionName, live->events[ei].arg, SendMessageOptions::RequireReceiver);
    }
}

void Animation::Advance(float deltaTime) {
    // A receiver that calls Advance from within a message is ignored, which keeps the scratch list
    // and the loop below intact.
    if (stepping_ || !std::isfinite(deltaTime)) return;
    EnsureStates();
    stepping_ = true;
    // By index, since a receiver may add or remove states and invalidate iterators.
    for (size_t i = 0; i < states_.size(); ++i) {
        if (!states_[i].enabled) continue;
        std::string name = states_[i].name;
        AnimationState& s = states_[i];
        double from = s.phase;
        // A step of 0.5 s at speed 1 in a 2 s clip adds 0.25 to the phase.
        double to = from + static_cast<double>(deltaTime) * s.speed / s.length;
        WrapMode w = EffectiveWrap(s);
        // A clip held at its end then has equal old and new phases, so its last event is not sent
        // again.
        if (w == WrapMode::Once || w == WrapMode::ClampForever) to = std::clamp(to, 0.0, 1.0);
        bool fresh = s.fresh;
        s.fresh = false;
        // Stored before any message goes out, so that a receiver's Play or Stop has the last word
        // and shows up in the check after FireEvents.
        s.phase = to;
        FireEvents(s, from, to, fresh);
        AnimationState* live = GetState(name);
        if (!live || !live->enabled || live->phase != to) continue;  // a receiver stopped or replayed it
        switch (w) {
            // Using floor keeps backward play in range: phase 2.25 gives 0.25 of the clip and
            // -0.25 gives 0.75.
            case WrapMode::Loop: live->time = static_cast<float>((to - std::floor(to)) * live->length); break;
            case WrapMode::PingPong: {
                // Folds the phase into one round trip of length 2: 3.5 becomes 1.5, which on the
                // way back is 0.5 of the clip.
                double m = to - 2.0 * std::floor(to / 2.0);
                live->time = static_cast<float>((m <= 1.0 ? m : 2.0 - m) * live->length);
                break;
            }
            case WrapMode::ClampForever: live->time = static_cast<float>(to * live->length); break;
            default:
                // Phase 0 is an end only when playing backwards, so a zero step at the start of a
                // forward clip does not stop it.
                if (to >= 1.0 || (to <= 0.0 && live->speed < 0)) {
                    // A clip played once stops and rewinds.
                    live->enabled = false;
                    live->phase = 0;
                    live->time = 0;
                } else {
                    live->time = static_cast<float>(to * live->length);
                }
        }
    }
    stepping_ = false;
}

}  // namespace engine
