/*
 * Keeps the running camera shakes in one shared list and sums them for a listener. Adding an
 * impulse stamps it with the current time and three phases hashed from its id; sampling then
 * multiplies its velocity by envelope, reach and noise, all worked out from the elapsed time, so
 * no per-frame step is needed. Expired impulses are dropped lazily, by the calls that add, sample
 * or count.
 */
#include "engine/camera/CameraImpulse.hpp"

#include "engine/Time.hpp"
#include "engine/camera/CameraSystem.hpp"

#include <vector>

namespace engine {

namespace {
struct ImpulseEvent {
    ImpulseDefinition def;
    Vector3 origin;
    Vector3 velocity;
    float start = 0.f;
    uint32_t id = 0;
    float phase[3] = {0, 0, 0};
};

struct State {
    std::vector<ImpulseEvent> events;
    uint32_t nextId = 0;
    bool ignoreTimeScale = false;
};
State& S() {
    static State s = [] {
        State st;
        st.events.reserve(32);
        return st;
    }();
    return s;
}

// Integer hash to a phase in 0..2pi: the noise depends only on the impulse's id.
float PhaseFor(uint32_t id, uint32_t salt) {
    uint32_t x = id * 0x9E3779B1u ^ (salt * 0x85EBCA77u);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0x1000000) * 2.f * Mathf::PI;
}

// Three incommensurate sines, in -1..1.
float Noise(const ImpulseEvent& e, float t) {
    constexpr float kFreq[3] = {7.3f, 13.1f, 23.7f};
    constexpr float kAmp[3] = {0.6f, 0.3f, 0.1f};
    float f = e.def.frequencyGain > 0.f ? e.def.frequencyGain : 1.f;
    float s = 0.f;
    for (int i = 0; i < 3; ++i) s += kAmp[i] * std::sin(2.f * Mathf::PI * kFreq[i] * f * t + e.phase[i]);
    return s;
}

// With no dissipation distance the impulse is at full strength everywhere. Otherwise the fall-off
// is squared: with impactRadius 100 and dissipationDistance 50, a listener 125 away gives d = 25,
// u = 0.5 and a strength of 0.25.
float Reach(const ImpulseEvent& e, const Vector3& listener) {
    if (!(e.def.dissipationDistance > 0.f)) return 1.f;
    float d = Distance(e.origin, listener) - std::max(e.def.impactRadius, 0.f);
    if (d <= 0.f) return 1.f;
    float u = 1.f - d / e.def.dissipationDistance;
    return u > 0.f ? u * u : 0.f;
}

// Compacts in place and keeps the order: w never passes i, so no event is overwritten before it
// has been looked at.
void Prune(float now) {
    auto& ev = S().events;
    size_t w = 0;
    for (size_t i = 0; i < ev.size(); ++i)
        if (now - ev[i].start < ev[i].def.Duration()) ev[w++] = ev[i];
    ev.resize(w);
}
}  // namespace

float CameraImpulseManager::CurrentTime() { return S().ignoreTimeScale ? Time::unscaledTime() : Time::time(); }

uint32_t CameraImpulseManager::Add(const ImpulseDefinition& def, const Vector3& origin, const Vector3& velocity) {
    EnsureCameraSystem();
    ImpulseEvent e;
    e.def = def;
    // Clamped one by one so that a negative phase cannot shorten Duration() and expire the impulse
    // early.
    e.def.attackTime = std::max(0.f, def.attackTime);
    e.def.sustainTime = std::max(0.f, def.sustainTime);
    e.def.decayTime = std::max(0.f, def.decayTime);
    e.origin = origin;
    e.velocity = velocity * def.amplitudeGain;
    e.start = CurrentTime();
    e.id = ++S().nextId;
    for (uint32_t i = 0; i < 3; ++i) e.phase[i] = PhaseFor(e.id, i);
    // The id is used up and returned even when nothing is stored. A non-finite velocity must stay
    // out, as it would spoil the whole sum in GetImpulseAt.
    if (!(e.def.Duration() > 0.f) || !std::isfinite(glm::dot(e.velocity, e.velocity))) return e.id;
    Prune(e.start);
    S().events.push_back(e);
    return e.id;
}

bool CameraImpulseManager::GetImpulseAt(const Vector3& listener, int channelMask, Vector3& offset) {
    offset = Vec3::zero;
    float now = CurrentTime();
    Prune(now);
    bool any = false;
    for (const ImpulseEvent& e : S().events) {
        if ((e.def.channel & channelMask) == 0) continue;
        float t = now - e.start;
        float k = e.def.Envelope(t) * Reach(e, listener);
        // The result depends on envelope and reach, not on the noise, so it stays true while the
        // sines cross zero.
        if (k <= 0.f) continue;
        offset += e.velocity * (k * Noise(e, t));
        any = true;
    }
    return any;
}

// Leaves out the noise and adds lengths instead of vectors, so opposite shakes do not cancel here.
// Expired events need no pruning because their envelope is 0.
float CameraImpulseManager::GetIntensityAt(const Vector3& listener, int channelMask) {
    float now = CurrentTime();
    float sum = 0.f;
    for (const ImpulseEvent& e : S().events) {
        if ((e.def.channel & channelMask) == 0) continue;
        sum += glm::length(e.velocity) * e.def.Envelope(now - e.start) * Reach(e, listener);
    }
    return sum;
}

size_t CameraImpulseManager::ActiveCount() {
    Prune(CurrentTime());
    return S().events.size();
}

// Restarting the ids also restarts the noise: the next impulse gets id 1 and the same phases as
// the first one had.
void CameraImpulseManager::Clear() {
    S().events.clear();
    S().nextId = 0;
}

void CameraImpulseManager::SetIgnoreTimeScale(bool ignore) { S().ignoreTimeScale = ignore; }
bool CameraImpulseManager::ignoreTimeScale() { return S().ignoreTimeScale; }

}  // namespace engine
