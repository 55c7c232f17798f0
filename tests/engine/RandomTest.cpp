/*
 * Checks the engine's seeded random numbers: replay of a seed, exact pinned values, bounds,
 * evenness and empty ranges. The tests draw from one shared stream, so each seeds it with
 * InitState before its first draw, and the values that follow depend on the order and kind of the
 * draws. The statistical checks use fixed seeds too, so they give the same result on each run.
 */
#include "engine/Random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace Random = engine::Random;

namespace {

// A mixed run of every kind of draw, as a game frame would make them.
std::vector<double> Draws(uint64_t seed, int count) {
    Random::InitState(seed);
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        // Ints and floats both convert to double without rounding, so comparing two runs compares
        // the exact draws; 500 passes give 1500 values.
        out.push_back(Random::Range(-50, 50));
        out.push_back(Random::Range(-2.f, 8.f));
        out.push_back(Random::Value());
    }
    return out;
}

TEST(RandomTest, ASeedReplaysTheSameSequence) {
    const auto first = Draws(1234, 500);
    EXPECT_EQ(Random::Seed(), 1234u);
    EXPECT_EQ(Draws(1234, 500), first);
    EXPECT_NE(Draws(1235, 500), first);
    // Seeding mid-run restarts the stream.
    Random::InitState(1234);
    Random::Value();
    EXPECT_EQ(Draws(1234, 500), first);
}

TEST(RandomTest, SequenceForASeedIsPinned) {
    // Saved replays and seeded levels depend on these exact numbers, on every
    // compiler and standard library; changing them is a breaking change.
    Random::InitState(20240611);
    // The three blocks read on from one seed, so moving, adding or removing a draw changes the
    // numbers after it.
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(Random::Range(0, 1000000));
    EXPECT_EQ(ints, (std::vector<int>{221277, 276873, 996039, 967466, 623114, 147325}));
    std::vector<float> values;
    for (int i = 0; i < 4; ++i) values.push_back(Random::Value());
    // Nine significant digits name exactly one float, so plain equality holds.
    EXPECT_EQ(values, (std::vector<float>{0.629198372f, 0.180834427f, 0.621127307f, 0.931327283f}));
    std::vector<float> ranged;
    for (int i = 0; i < 4; ++i) ranged.push_back(Random::Range(-10.f, 10.f));
    EXPECT_EQ(ranged, (std::vector<float>{-2.00234699f, -2.71896172f, -3.81282139f, -9.78983879f}));
}

struct IntRange {
    int min, max;
};

TEST(RandomTest, IntRangeStaysInsideAndExcludesMax) {
    Random::InitState(7);
    const std::vector<IntRange> cases = {
        {0, 1}, {0, 2}, {-3, 3}, {10, 17}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MIN + 3}, {INT_MIN, INT_MAX}, {-1000000, 1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
        // Widened first: INT_MAX - INT_MIN is 4294967295, which overflows an int.
        const int64_t span = static_cast<int64_t>(c.max) - c.min;
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Small ranges: every value turns up.
        if (span <= 16) {
            // The widest case that gets here has 7 values, so 20000 draws all but surely reach
            // each one.
            EXPECT_EQ(static_cast<int64_t>(seen.size()), span);
        }
    }
}

TEST(RandomTest, IntRangeIsEven) {
    Random::InitState(99);
    constexpr int kBuckets = 10, kDraws = 100000;
    std::vector<int> counts(kBuckets);
    for (int i = 0; i < kDraws; ++i) counts[Random::Range(0, kBuckets)]++;
    // About five standard deviations either way.
    for (int c : counts) {
        // Each bucket expects 10000 with a deviation of about 95, so 9501 to 10499 passes.
        EXPECT_GT(c, kDraws / kBuckets - 500);
        EXPECT_LT(c, kDraws / kBuckets + 500);
    }
    // Top half of a range near 2^32 wide must come up as often as the bottom.
    int top = 0;
    for (int i = 0; i < kDraws; ++i) top += Random::Range(INT_MIN, INT_MAX) >= 0;
    EXPECT_GT(top, kDraws / 2 - 800);
    EXPECT_LT(top, kDraws / 2 + 800);
}

struct FloatRange {
    float a, b;
};

TEST(RandomTest, FloatRangeAndValueStayInsideBothEnds) {
    Random::InitState(3);
    const std::vector<FloatRange> cases = {
        {0.f, 1.f}, {-1.f, 1.f}, {0.1f, 0.3f}, {1e-38f, 2e-38f}, {-FLT_MAX, FLT_MAX}, {1000.f, 1000.0001f}, {3.f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.a << ", " << c.b << ")");
        // The case {3, 1} is given high end first, so the bounds are sorted before checking.
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        std::set<float> seen;
        for (int i = 0; i < 20000; ++i) {
            float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        // Even 1000 to 1000.0001 holds three floats, since neighbours there lie about 0.00006
        // apart; a draw stuck at one end fails.
        EXPECT_GT(seen.size(), 1u);
    }
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        sum += v;
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.005);
}

TEST(RandomTest, EmptyRangesGiveTheMinimum) {
    Random::InitState(5);
    // A reversed int range counts as empty: {5, 4} gives 5. Reversed floats, by contrast, are
    // drawn from between the two ends, as the test above shows.
    const std::vector<IntRange> ints = {{5, 5}, {5, 4}, {0, -1}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN}};
    for (const auto& c : ints) EXPECT_EQ(Random::Range(c.min, c.max), c.min) << c.min << ", " << c.max;
    const std::vector<FloatRange> floats = {{2.5f, 2.5f}, {-0.f, -0.f}, {FLT_MAX, FLT_MAX}};
    for (const auto& c : floats) EXPECT_EQ(Random::Range(c.a, c.b), c.a) << c.a;
}

}  // namespace
