/*
 * Reads and writes the one TimeState held by the Runtime. During a fixed step, time() and
 * deltaTime() switch to the fixed clock, so the same game code works in either place.
 */
#include "engine/Time.hpp"

#include "engine/Runtime.hpp"

#include <cmath>

namespace engine::Time {

static Runtime::TimeState& T() { return Runtime::Get().time; }

float time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float unscaledDeltaTime() { return T().unscaledDeltaTime; }
float unscaledTime() { return static_cast<float>(T().unscaledTime); }
float realtimeSinceStartup() { return static_cast<float>(T().realtime); }
float fixedDeltaTime() { return T().fixedDeltaTime; }
void SetFixedDeltaTime(float seconds) {
    // A refused value leaves the old step in force; the floor also keeps zero out.
    if (std::isfinite(seconds) && seconds >= 0.0001f) T().fixedDeltaTime = seconds;
}
float fixedTime() { return static_cast<float>(T().fixedTime); }
float timeScale() { return T().timeScale; }
void SetTimeScale(float scale) {
    // Zero is accepted and stops scaled time; 250 is stored as 100.
    if (std::isfinite(scale) && scale >= 0.f) T().timeScale = std::min(scale, 100.f);
}
float maximumDeltaTime() { return T().maximumDeltaTime; }
void SetMaximumDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0.f) T().maximumDeltaTime = seconds;
}
uint64_t frameCount() { return T().frameCount; }
// Counts on the frame clock even inside a fixed step, unlike time().
float timeSinceLevelLoad() { return static_cast<float>(T().time - T().levelLoadTime); }
bool inFixedTimeStep() { return T().inFixedStep; }

}  // namespace engine::Time
