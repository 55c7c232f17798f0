#pragma once
// The game's random numbers. One seeded stream, computed by our own code
// rather than <random>'s distributions, so a seed replays the same run on every
// compiler and standard library.
#include <cstdint>

namespace engine::Random {

// Restarts the stream. Until the first call the stream is seeded from the
// machine; Seed() tells which seed that was, so the run can be replayed.
void InitState(uint64_t seed);
uint64_t Seed();

// Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// Uniform between the two, both ends included, in either order.
float Range(float minInclusive, float maxInclusive);
// Uniform in [0, 1], both ends included.
float Value();

}  // namespace engine::Random
