#pragma once
// Keyframed curves (Hermite between keys, clamped outside them), built in code or read from data.
//
//   "curve": [[0, 0], [0.5, 1, 0, 0], {"time": 1, "value": 0, "inTangent": -2}]
//   "curve": {"keys": [...]}  or  {"linear": [t0, v0, t1, v1]}  or  {"easeInOut": [t0, v0, t1, v1]}
// A key as a list is [time, value] or [time, value, inTangent, outTangent].
#include "engine/Json.hpp"
#include "engine/Reflect.hpp"

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    Keyframe() = default;
    Keyframe(float t, float v, float in = 0, float out = 0) : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // The value at `time`; the first or last key's value outside the keys; 0 with no keys.
    float Evaluate(float time) const;

    // Inserts in time order; returns the index, or -1 when a key already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);
    // Sets tangents that pass smoothly through the key (the average slope of its neighbours).
    void SmoothTangents(int index);

    int length() const { return static_cast<int>(keys_.size()); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }
    void SetKeys(std::vector<Keyframe> keys);

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

template <>
struct FieldCodec<AnimationCurve> {
    static constexpr FieldKind kKind = FieldKind::Curve;
    static void Read(AnimationCurve& out, const Json& j, LoadContext& ctx);
    // {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]}
    static void Write(const AnimationCurve& v, Json& out, const WriteContext& ctx);
};

}  // namespace engine
