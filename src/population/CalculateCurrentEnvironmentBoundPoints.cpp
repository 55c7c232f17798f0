/*
 * Reduces the navigation mesh's vertices to one axis-aligned box and copies that box into the
 * matching entries of the game state. Between the two calls the measure lives in the component's
 * own fields, with isPointCalculated as the gate: measuring raises it, and handing over refuses
 * without it and lowers it again. A second hand-over therefore needs a second measure.
 */
#include "population/CalculateCurrentEnvironmentBoundPoints.hpp"

#include "core/base/GameStateController.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/navigation/NavMesh.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

SKY_DEFINE_COMPONENT(CalculateCurrentEnvironmentBoundPoints) {
    using C = CalculateCurrentEnvironmentBoundPoints;
    r.Field("minBoundsPoint", &C::minBoundsPoint);
    r.Field("maxBoundsPoint", &C::maxBoundsPoint);
    r.Field("boundsSize", &C::boundsSize);
    r.Field("environmentType", &C::environmentType);
    r.Field("isPointCalculated", &C::isPointCalculated);
    r.Method("CalculateBoundPoints", &C::CalculateBoundPoints);
    r.Method("AssignValuesToGameStateController", &C::AssignValuesToGameStateController);
}

void CalculateCurrentEnvironmentBoundPoints::CalculateBoundPoints() {
    const engine::NavMeshTriangulation mesh = engine::NavMesh::CalculateTriangulation();
    // Returning here leaves the flag alone too, so an earlier measure that was not handed over can
    // still be.
    if (mesh.vertices.empty()) {
        engine::Log::Error(this, "no navigation mesh is loaded: the environment's bounds stay as they were");
        return;
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The corners start reversed so that the first vertex replaces both. Vertices (2,0,5) and
    // (-1,3,4) give low (-1,0,4) and high (2,3,5), a diagonal of about 4.36.
    engine::Vector3 low{inf, inf, inf}, high{-inf, -inf, -inf};
    for (const engine::Vector3& v : mesh.vertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    minBoundsPoint = low;
    maxBoundsPoint = high;
    boundsSize = glm::distance(low, high);
    isPointCalculated = true;
}

void CalculateCurrentEnvironmentBoundPoints::AssignValuesToGameStateController() {
    if (!isPointCalculated) {
        engine::Log::Error(this, "the environment's bounds have not been measured: the game state keeps its own");
        return;
    }
    GameStateController* state = GameStateController::Instance();
    // The flag is still up on this exit, so the hand-over can be repeated once a game state
    // exists.
    if (!state) {
        engine::Log::Error(this, "no game state to take the environment's bounds");
        return;
    }
    for (BoundPoints& entry : state->boundPoints) {
        if (entry.environmentType != environmentType) continue;
        entry.minBoundsPoint = minBoundsPoint;
        entry.maxBoundsPoint = maxBoundsPoint;
        entry.boundsSize = boundsSize;
    }
    isPointCalculated = false;
    engine::Report::Note("environment measured",
                         {{"environment", engine::EnumToString(environmentType)},
                          {"min", {minBoundsPoint.x, minBoundsPoint.y, minBoundsPoint.z}},
                          {"max", {maxBoundsPoint.x, maxBoundsPoint.y, maxBoundsPoint.z}},
                          {"size", boundsSize}});
}
