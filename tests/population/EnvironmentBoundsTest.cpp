// The walkable area of the generated city measured from its navigation mesh and handed to the
// game state (by the city's own free roam as it starts, and again by hand), and the random target
// points of a character drawn inside it; a measure without a mesh, or a hand-over without a
// measure, changes nothing.
#include "NpcTestSupport.hpp"

#include "engine/navigation/NavMesh.hpp"
#include "population/CalculateCurrentEnvironmentBoundPoints.hpp"

#include <glm/geometric.hpp>

using namespace npc;

namespace {

using EnvironmentBoundsTest = NpcTest;

bool Inside(const engine::Vector3& p, const BoundPoints& b) {
    for (int i = 0; i < 3; ++i)
        if (p[i] < b.minBoundsPoint[i] || p[i] > b.maxBoundsPoint[i]) return false;
    return true;
}

TEST_F(EnvironmentBoundsTest, TheCitysBoundsReachTheGameStateAndHoldEveryRandomTarget) {
    GameStateController* state = GameStateController::Instance();
    // Two entries of the city: both take the measure. The last one is what the game state answers.
    state->boundPoints = {BoundPoints{}, BoundPoints{}};
    state->boundPoints[1].minBoundsPoint = {-1, -1, -1};
    state->boundPoints[1].maxBoundsPoint = {1, 1, 1};
    state->boundPoints[1].boundsSize = 3.5f;
    auto* bounds = managers->AddComponent<CalculateCurrentEnvironmentBoundPoints>();

    // Nothing to measure yet, and nothing measured to hand over: the game state keeps its own.
    const int errors = engine::Log::ErrorCount();
    bounds->CalculateBoundPoints();
    EXPECT_FALSE(bounds->isPointCalculated);
    bounds->AssignValuesToGameStateController();
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 2);
    EXPECT_FLOAT_EQ(state->GetBoundPoint().boundsSize, 3.5f);

    ASSERT_NE(engine::Assets::Instantiate("GenericLevel"), nullptr);
    Frames(1);
    ASSERT_TRUE(engine::NavMesh::HasData());
    // The city's free roam has measured itself as it started: both entries hold its bounds.
    const BoundPoints own = state->GetBoundPoint();
    EXPECT_GT(own.boundsSize, 1000.f);
    EXPECT_EQ(state->boundPoints[0].minBoundsPoint, own.minBoundsPoint);
    EXPECT_EQ(state->boundPoints[0].maxBoundsPoint, own.maxBoundsPoint);
    bounds->CalculateBoundPoints();
    ASSERT_TRUE(bounds->isPointCalculated);
    bounds->AssignValuesToGameStateController();
    EXPECT_FALSE(bounds->isPointCalculated) << "the measure is spent by the hand-over";
    for (const BoundPoints& entry : state->boundPoints) {
        EXPECT_EQ(entry.minBoundsPoint, bounds->minBoundsPoint);
        EXPECT_EQ(entry.maxBoundsPoint, bounds->maxBoundsPoint);
        EXPECT_FLOAT_EQ(entry.boundsSize, bounds->boundsSize);
    }
    const BoundPoints city = state->GetBoundPoint();
    // Eight blocks of 120 m a side with the ring road around them, its streets at the bottom.
    const engine::Vector3 span = city.maxBoundsPoint - city.minBoundsPoint;
    EXPECT_GT(span.x, 900.f);
    EXPECT_LT(span.x, 1100.f);
    EXPECT_GT(span.z, 900.f);
    EXPECT_LT(span.z, 1100.f);
    EXPECT_LT(city.minBoundsPoint.y, 0.2f);
    EXPECT_FLOAT_EQ(city.boundsSize, glm::distance(city.minBoundsPoint, city.maxBoundsPoint));
    // The mesh's own box holds them; the player's spawn on the sidewalk lies inside.
    const engine::Bounds mesh = engine::NavMesh::TriangulationBounds();
    BoundPoints meshBox;
    meshBox.minBoundsPoint = mesh.min() - engine::Vector3(0.01f);
    meshBox.maxBoundsPoint = mesh.max() + engine::Vector3(0.01f);
    EXPECT_TRUE(Inside(city.minBoundsPoint, meshBox));
    EXPECT_TRUE(Inside(city.maxBoundsPoint, meshBox));
    EXPECT_TRUE(Inside({11, 0.15f, 11}, city));

    // A character's random targets: inside the bounds every time, spread over them.
    engine::GameObject* walker = Spawn("Pedestrian", {11, 0.2f, 11});
    AIAdvanceController* brain = Brain(walker);
    engine::Vector3 low = city.maxBoundsPoint, high = city.minBoundsPoint;
    for (int i = 0; i < 200; ++i) {
        const engine::Vector3 p = brain->GetRandomTargetPoint();
        ASSERT_TRUE(Inside(p, city)) << p.x << ", " << p.y << ", " << p.z;
        EXPECT_EQ(brain->randomPoint, p);
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    EXPECT_EQ(brain->minBoundsPoint, city.minBoundsPoint);
    EXPECT_EQ(brain->maxBoundsPoint, city.maxBoundsPoint);
    EXPECT_FLOAT_EQ(brain->boundsSize, city.boundsSize);
    EXPECT_GT(high.x - low.x, 0.8f * span.x);
    EXPECT_GT(high.z - low.z, 0.8f * span.z);
}

}  // namespace
