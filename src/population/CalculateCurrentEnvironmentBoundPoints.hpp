#pragma once
// Measures the walkable area of one environment from the loaded navigation mesh and hands the
// bounds to the game state, where random placement reads them. Nothing calls it on its own:
// scene data runs the measure, then the hand-over, which spends the measure (the generated
// city does both when its free-roam task starts).
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <limits>

class CalculateCurrentEnvironmentBoundPoints : public engine::Component {
    SKY_COMPONENT(CalculateCurrentEnvironmentBoundPoints, engine::Component)
public:
    engine::Vector3 minBoundsPoint{0, 0, 0};
    engine::Vector3 maxBoundsPoint{0, 0, 0};
    // Nothing measured: as low as a float goes (scene data holds no infinity).
    float boundsSize = std::numeric_limits<float>::lowest();
    EnvironmentType environmentType = EnvironmentType::City;
    bool isPointCalculated = false;

    // The componentwise least and greatest vertex of the mesh's triangulation, and the length
    // of the diagonal between them. Without a mesh nothing changes and an error is logged.
    void CalculateBoundPoints();
    // Every entry of the game state's bounds for this environment takes the measure. Refused,
    // with an error, without a fresh measure or a game state.
    void AssignValuesToGameStateController();
};
