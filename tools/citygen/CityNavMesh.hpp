#pragma once
// Bakes the walkers' navigation mesh of a generated city from the level's own static colliders,
// built in a real scene through the engine.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace citygen {

// The areas of the city's mesh, by index.
const std::vector<std::string>& CityAreaNames();

// The baked file's bytes; empty with `error` set when the build fails.
std::vector<uint8_t> BakeNavMesh(const nlohmann::ordered_json& level, std::string* error, int threads = 0);

}  // namespace citygen
