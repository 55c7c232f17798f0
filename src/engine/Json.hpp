#pragma once
// JSON for data files, reports and web bodies.
#include <nlohmann/json.hpp>

namespace engine {
using Json = nlohmann::json;
}
