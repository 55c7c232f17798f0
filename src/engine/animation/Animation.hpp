#pragma once
// The legacy clip player: named clips (length, speed, wrap, events) played one at a time.
//
//   "components": [{"type": "Animation", "clip": "Spin", "clips": [
//       {"name": "Spin", "length": 2, "wrapMode": "Loop", "events": [{"time": 0.5, "function": "Tick"}]}]}]
#include "engine/Component.hpp"
#include "engine/Reflect.hpp"
#include "engine/animation/AnimationTypes.hpp"

#include <string>
#include <vector>

namespace engine {

struct AnimationClip {
    SKY_RECORD(AnimationClip)
public:
    std::string name;
    float length = 1;  // seconds
    float speed = 1;
    WrapMode wrapMode = WrapMode::Default;
    std::vector<AnimationEvent> events;  // normalised times
};

// A clip's playback state inside one Animation component.
struct AnimationState {
    std::string name;
    float length = 1;
    float speed = 1;
    WrapMode wrapMode = WrapMode::Once;
    bool enabled = false;  // playing
    float time = 0;        // seconds into the clip (wrapped for loops)
    float normalizedTime() const { return length > 0 ? time / length : 0.f; }

private:
    friend class Animation;
    double phase = 0;  // unwrapped normalised time since Play
    bool fresh = false;
    std::vector<AnimationEvent> events;  // by time
};

class Animation : public Component {
    SKY_COMPONENT(Animation, Component)
public:
    std::vector<AnimationClip> clips;
    std::string clip;  // the default clip
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Once;  // for clips that say Default
    // UnscaledTime plays on real time: a HUD effect then ends on time whatever slow motion does.
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    Animation();

    // Plays the clip from its start, stopping any other; false (logged once) for an unknown clip.
    bool Play();
    bool Play(const std::string& clipName);
    // No poses to blend: a cross-fade plays the clip.
    bool CrossFade(const std::string& clipName, float fadeLength = 0.3f) { return Play(clipName); }
    void Stop();
    void Stop(const std::string& clipName);
    void Rewind();
    bool IsPlaying(const std::string& clipName) const;
    bool isPlaying() const;

    AnimationState* GetState(const std::string& clipName);
    AnimationState* operator[](const std::string& clipName) { return GetState(clipName); }
    float GetClipLength(const std::string& clipName) const;
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    void AddClip(const AnimationClip& c);
    void RemoveClip(const std::string& clipName);

    // One step; the frame's animation phase calls it.
    void Advance(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    // Put away, it stops: shown again it plays its default clip from the start.
    void OnDisable() override;

private:
    void EnsureStates();
    WrapMode EffectiveWrap(const AnimationState& s) const;
    void FireEvents(AnimationState& s, double from, double to, bool includeFrom);

    std::vector<AnimationState> states_;
    bool built_ = false;
    bool stepping_ = false;
    std::vector<std::pair<double, int>> scratch_;
};

}  // namespace engine
