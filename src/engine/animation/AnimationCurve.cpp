/*
 * Keeps a list of keys sorted by time and turns it into a value with cubic Hermite interpolation.
 * The constructors, the shape builders and the loader all end in SetKeys, which sorts, while
 * AddKey inserts at the right place, so Evaluate can rely on a binary search. Loading parses into
 * a local list first and hands it over once each key has been accepted, so a rejected list leaves
 * the curve as it was.
 */
#include "engine/animation/AnimationCurve.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }
}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

// The sort is stable, so keys sharing a time keep their given order, and unlike AddKey this
// doesn't refuse duplicates. Interior keys (1, 5) then (1, 8) make a jump: the curve approaches 5
// and continues from 8.
void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    std::stable_sort(keys_.begin(), keys_.end(), ByTime);
}

// With both inner tangents equal to the chord's slope, the Hermite cubic collapses to a straight
// line. From (0, 0) to (2, 10) the slope is 5 per unit of time.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below. The single key holds v0 everywhere and v1 is
    // dropped.
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

// Flat tangents at both ends reduce the cubic to 3s² - 2s³. Going from 0 to 10 over one second,
// the value at 0.25 is 1.5625.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    return AnimationCurve({Keyframe(t0, v0, 0, 0), Keyframe(t1, v1, 0, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, value)});
    return AnimationCurve({Keyframe(t0, value, 0, 0), Keyframe(t1, value, 0, 0)});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.f;
    // NaN fails both range tests below and would make the search return end(), which must not be
    // dereferenced.
    if (std::isnan(time)) return keys_.front().value;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key whose time is above `time`; the segment ends there.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    // The two clamps above guarantee that the search lands past the first key and before end(), so
    // both neighbours exist.
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0.f) return k1.value;
    // An infinite tangent is a step: hold the left key.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time while the basis works in s, hence the factor dt. For
    // (0, 0) to (2, 10) with slope 5, time 0.5 gives s = 0.25 and 1.40625 + 1.5625 - 0.46875 =
    // 2.5.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// The time match is exact float equality. A successful insert shifts the index of every later key
// by one.
int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, ByTime);
    if (it != keys_.end() && it->time == key.time) return -1;
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index) {
    if (index < 0 || index >= length() || length() < 2) return;
    size_t i = static_cast<size_t>(index);
    // An end key stands in for its own missing neighbour, giving a one-sided slope. With (0, 0),
    // (1, 4), (2, 2) the first key gets 4 and the middle one gets (2 - 0) / 2 = 1.
    const Keyframe& a = keys_[i == 0 ? 0 : i - 1];
    const Keyframe& b = keys_[std::min(i + 1, keys_.size() - 1)];
    float dt = b.time - a.time;
    float slope = dt > 0 ? (b.value - a.value) / dt : 0.f;
    keys_[i].inTangent = keys_[i].outTangent = slope;
}

namespace {

// On failure k may be partly filled, so the caller must discard it.
bool ReadKey(Keyframe& k, const Json& j, LoadContext& ctx) {
    if (j.is_array()) {
        float f[4] = {0, 0, 0, 0};
        if (!ReadFloats(j, f, 2, 4, "")) {
            ctx.Report("a key is [time, value] or [time, value, inTangent, outTangent]");
            return false;
        }
        // Three numbers pass the length range above, so this case has to be refused separately.
        if (j.size() == 3) {
            ctx.Report("a key with an in tangent needs an out tangent too");
            return false;
        }
        k = Keyframe(f[0], f[1], f[2], f[3]);
        return true;
    }
    if (j.is_object()) {
        bool hasTime = false, hasValue = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            if (it.key() == "time") {
                // A time of the wrong type counts as absent, so the key is rejected after the
                // loop.
                hasTime = it.value().is_number();
                ReadField(k.time, it.value(), ctx);
            } else if (it.key() == "value") {
                hasValue = it.value().is_number();
                ReadField(k.value, it.value(), ctx);
            } else if (it.key() == "inTangent") {
                ReadField(k.inTangent, it.value(), ctx);
            } else if (it.key() == "outTangent") {
                ReadField(k.outTangent, it.value(), ctx);
            } else {
                // Reported only: the key is still accepted if its time and value are numbers.
                ctx.Report("unknown field of a key");
            }
        }
        if (!hasTime || !hasValue) {
            ctx.Report("a key needs a time and a value");
            return false;
        }
        return true;
    }
    ctx.Report("expected a key, found " + JsonTypeName(j));
    return false;
}

// Carries on after a bad key so that one load reports them all, then returns false. An empty list
// succeeds and yields a curve that evaluates to 0.
bool ReadKeys(std::vector<Keyframe>& keys, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.Report("expected a list of keys, found " + JsonTypeName(j));
        return false;
    }
    keys.clear();
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, "[", i);
        Keyframe k;
        if (ReadKey(k, j[i], ctx)) keys.push_back(k);
        else ok = false;
    }
    return ok;
}

}  // namespace

// Writes the explicit key form whatever the curve was built from, so a "linear" curve is saved as
// its two keys.
void FieldCodec<AnimationCurve>::Write(const AnimationCurve& v, Json& out, const WriteContext&) {
    Json keys = Json::array();
    for (const Keyframe& k : v.keys())
        keys.push_back({{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}});
    out = Json{{"keys", std::move(keys)}};
}

void FieldCodec<AnimationCurve>::Read(AnimationCurve& out, const Json& j, LoadContext& ctx) {
    std::vector<Keyframe> keys;
    if (j.is_array()) {
        if (ReadKeys(keys, j, ctx)) out.SetKeys(std::move(keys));
        return;
    }
    // Exactly one member is required, which lets the code below take the first key as the name of
    // the form.
    if (!j.is_object() || j.size() != 1) {
        ctx.Report("expected a list of keys or {\"keys\"|\"linear\"|\"easeInOut\": ...}, found " + JsonTypeName(j));
        return;
    }
    auto it = j.begin();
    LoadContext::Scope s(ctx, it.key());
    if (it.key() == "keys") {
        if (ReadKeys(keys, it.value(), ctx)) out.SetKeys(std::move(keys));
        return;
    }
    if (it.key() == "linear" || it.key() == "easeInOut") {
        float f[4];
        if (!ReadFloats(it.value(), f, 4, 4, "")) {
            ctx.Report("expected [timeStart, valueStart, timeEnd, valueEnd]");
            return;
        }
        out = it.key() == "linear" ? AnimationCurve::Linear(f[0], f[1], f[2], f[3])
                                   : AnimationCurve::EaseInOut(f[0], f[1], f[2], f[3]);
        return;
    }
    ctx.Report("unknown curve form");
}

}  // namespace engine
