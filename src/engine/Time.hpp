#pragma once
// Game time, real time and the frame counter.
#include <cstdint>

namespace engine::Time {

float time();                  // game time since start, scaled
float deltaTime();             // this frame's game time; the physics step inside physics code
float unscaledDeltaTime();
float unscaledTime();
float realtimeSinceStartup();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float fixedTime();
float timeScale();
void SetTimeScale(float scale);  // negative or non-finite values are refused
float maximumDeltaTime();
void SetMaximumDeltaTime(float seconds);
uint64_t frameCount();
float timeSinceLevelLoad();
bool inFixedTimeStep();

}  // namespace engine::Time
