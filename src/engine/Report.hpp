#pragma once
// The run report written at exit with --report: engine figures plus a section game code fills.
#include "engine/Json.hpp"

#include <functional>
#include <string>

namespace engine::Report {

// Game code adds its own figures here (coins, level, player state...).
Json& Game();
// Adds a timestamped entry to the report's "events" list (what happened when). A long run
// keeps the first kKeptFirst and the last kKeptLast entries; the count of those dropped in
// between is "eventsDropped".
void Note(const std::string& what, const Json& detail = {});
inline constexpr size_t kKeptFirst = 5000;
inline constexpr size_t kKeptLast = 5000;
size_t DroppedEvents();
// Events noted since the run began, dropped ones included.
size_t NotedCount();
// Visits the kept events noted at or after `index` (counted from the run's start), oldest first,
// until `visit` returns true; says whether it did. Nothing is copied.
bool FindSince(size_t index, const std::function<bool(const Json&)>& visit);
// A run that could not start says why ("error" in the report).
void SetError(const std::string& message);
// Called at the start of every Build, in the order added: a hook that sleeps while the
// frames have nothing for it writes what it holds back then.
void AddRefresher(std::function<void()> refresh);
Json Build();
bool Write(const std::string& path);
void Clear();

}  // namespace engine::Report
