/*
 * Gathers what happened in a run into one JSON document and writes it to disk. Notes, the game
 * section and the error text live in function-local statics, made on first use, and pile up until
 * Build copies them out beside the engine's own counters. Build runs the refreshers before it
 * reads that state, and Write opens its file before it calls Build.
 */
#include "engine/Report.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptDriver.hpp"

#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine::Report {
namespace {
Json& GameSection() {
    static Json j = Json::object();
    return j;
}
struct EventLog {
    std::vector<Json> first;
    std::deque<Json> last;
    size_t dropped = 0;
};
EventLog& Events() {
    static EventLog log;
    return log;
}
std::string& Error() {
    static std::string e;
    return e;
}
}  // namespace

Json& Game() { return GameSection(); }

void Note(const std::string& what, const Json& detail) {
    auto& t = Runtime::Get().time;
    Json e = {{"frame", t.frameCount}, {"time", t.time}, {"what", what}};
    if (!detail.is_null()) e["detail"] = detail;
    EventLog& log = Events();
    if (log.first.size() < kKeptFirst) {
        log.first.push_back(std::move(e));
        return;
    }
    // With both limits at 5000, entry 10001 makes the tail 5001 long, so its oldest entry is
    // popped and dropped becomes 1.
    log.last.push_back(std::move(e));
    if (log.last.size() > kKeptLast) {
        log.last.pop_front();
        ++log.dropped;
    }
}

size_t DroppedEvents() { return Events().dropped; }

size_t NotedCount() {
    const EventLog& log = Events();
    return log.first.size() + log.dropped + log.last.size();
}

bool FindSince(size_t index, const std::function<bool(const Json&)>& visit) {
    const EventLog& log = Events();
    for (size_t k = index; k < log.first.size(); ++k)
        if (visit(log.first[k])) return true;
    // The kept tail starts after the first block and the dropped ones.
    const size_t tailStart = log.first.size() + log.dropped;
    // Turns a run-wide index into a place in the tail. After 10300 notes 300 are dropped and the
    // tail starts at 5300, so index 6000 begins at 700, while 5100, itself dropped, begins at 0.
    for (size_t k = index > tailStart ? index - tailStart : 0; k < log.last.size(); ++k)
        if (visit(log.last[k])) return true;
    return false;
}
void SetError(const std::string& message) { Error() = message; }

namespace {
std::vector<std::function<void()>>& Refreshers() {
    static std::vector<std::function<void()>> refreshers;
    return refreshers;
}
}  // namespace

void AddRefresher(std::function<void()> refresh) { Refreshers().push_back(std::move(refresh)); }

Json Build() {
    // Must come before the reads below, so that what a hook notes or adds to the game section is
    // in this report.
    for (auto& refresh : Refreshers()) refresh();
    Runtime& rt = Runtime::Get();
    Json r;
    r["frames"] = rt.time.frameCount;
    r["gameTime"] = rt.time.time;
    r["realTime"] = rt.time.realtime;
    r["scene"] = SceneManager::GetActiveScene().name();
    r["objectCount"] = rt.ObjectCount();
    r["warnings"] = Log::WarningCount();
    r["errors"] = Log::ErrorCount();
    r["game"] = GameSection();
    Json events = Json::array();
    const EventLog& log = Events();
    for (const Json& e : log.first) events.push_back(e);
    for (const Json& e : log.last) events.push_back(e);
    r["events"] = std::move(events);
    r["eventsDropped"] = log.dropped;
    r["scriptFailedSteps"] = ScriptDriver::FailedSteps();
    if (!Error().empty()) r["error"] = Error();
    return r;
}

bool Write(const std::string& path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // The error code keeps this from throwing; a folder that could not be made shows up as the
    // failed open below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        Log::Error("cannot write the report to " + path);
        return false;
    }
    out << Build().dump(2) << "\n";
    return static_cast<bool>(out);
}

void Clear() {
    // Refreshers are not cleared, so they still run at the next Build.
    GameSection() = Json::object();
    Events() = EventLog{};
    Error().clear();
}

}  // namespace engine::Report
