#include "engine/Random.hpp"

#include <cmath>
#include <mutex>
#include <random>

namespace engine::Random {
namespace {

// xoshiro256** seeded through splitmix64: small, fast, and fully ours.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Stream {
    std::mutex mutex;
    uint64_t seed = 0;
    uint64_t s[4] = {};

    void Init(uint64_t newSeed) {
        seed = newSeed;
        uint64_t x = newSeed;
        for (uint64_t& w : s) w = SplitMix(x);
    }

    uint64_t Next() {
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }

    // 2^24 evenly spaced steps from 0 to 1: every one is an exact float.
    float Unit() { return static_cast<float>(Next() >> 40) / 16777215.f; }
};

Stream& TheStream() {
    static Stream* stream = [] {
        auto* s = new Stream();
        std::random_device device;
        s->Init((static_cast<uint64_t>(device()) << 32) ^ device());
        return s;
    }();
    return *stream;
}

}  // namespace

void InitState(uint64_t seed) {
    Stream& r = TheStream();
    std::lock_guard lock(r.mutex);
    r.Init(seed);
}

uint64_t Seed() {
    Stream& r = TheStream();
    std::lock_guard lock(r.mutex);
    return r.seed;
}

int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    Stream& r = TheStream();
    std::lock_guard lock(r.mutex);
    // Multiply-shift with rejection: no modulo bias, even for spans near 2^32.
    uint64_t m = (r.Next() >> 32) * span;
    if (static_cast<uint32_t>(m) < span) {
        const uint32_t threshold = static_cast<uint32_t>(-span) % span;
        while (static_cast<uint32_t>(m) < threshold) m = (r.Next() >> 32) * span;
    }
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float Range(float minInclusive, float maxInclusive) {
    float lo = std::fmin(minInclusive, maxInclusive);
    float hi = std::fmax(minInclusive, maxInclusive);
    if (!(lo < hi)) return minInclusive;
    float t;
    {
        Stream& r = TheStream();
        std::lock_guard lock(r.mutex);
        t = r.Unit();
    }
    // In double so wide spans cannot overflow, and so the error stays far below
    // one float step: the ends come out exact. The clamp is only a backstop.
    double v = static_cast<double>(minInclusive) +
               (static_cast<double>(maxInclusive) - static_cast<double>(minInclusive)) * t;
    float f = static_cast<float>(v);
    return f < lo ? lo : (f > hi ? hi : f);
}

float Value() {
    Stream& r = TheStream();
    std::lock_guard lock(r.mutex);
    return r.Unit();
}

}  // namespace engine::Random
