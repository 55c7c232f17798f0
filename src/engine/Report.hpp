#pragma once
// The run report written at exit with --report: engine figures plus a section game code fills.
#include "engine/Json.hpp"

#include <string>

namespace engine::Report {

// Game code adds its own figures here (coins, level, player state...).
Json& Game();
// Adds a timestamped entry to the report's "events" list (what happened when).
void Note(const std::string& what, const Json& detail = {});
Json Build();
bool Write(const std::string& path);
void Clear();

}  // namespace engine::Report
