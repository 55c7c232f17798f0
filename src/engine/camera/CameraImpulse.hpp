#pragma once
// Camera shake as impulses: each one is a velocity with an envelope (attack, sustain, decay)
// and a fixed noise signal, so a shake replays the same way on every run. Brains sample the
// sum at the camera's position and add it to the camera.
#include "engine/camera/CameraTypes.hpp"

#include <cstddef>
#include <cstdint>

namespace engine {

class CameraImpulseManager {
public:
    // Starts an impulse now. Returns its id.
    static uint32_t Add(const ImpulseDefinition& definition, const Vector3& origin, const Vector3& velocity);
    // Sum of the live impulses on the channels in `channelMask` at `listener`; false when none.
    static bool GetImpulseAt(const Vector3& listener, int channelMask, Vector3& offset);
    // Sum of the envelopes times the impulse strengths: the size the shake can reach right now.
    static float GetIntensityAt(const Vector3& listener, int channelMask);
    static size_t ActiveCount();
    static void Clear();
    // Game time by default, so a paused game does not shake.
    static void SetIgnoreTimeScale(bool ignore);
    static bool ignoreTimeScale();
    static float CurrentTime();
};

}  // namespace engine
