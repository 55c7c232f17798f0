/*
 * Sends log lines to stderr and, once a file is opened, to that file as well. The public calls for
 * a message put the object's name in front where there is one and end in Write, which counts,
 * informs the sink and then passes the line to one shared spdlog logger. The counts, the keys
 * already seen and the sink are process-wide, with atomics or a mutex around them because messages
 * may come from several threads.
 */
#include "engine/Log.hpp"

#include "engine/GameObject.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace engine::Log {
namespace {
std::atomic<int> g_warnings{0};
std::atomic<int> g_errors{0};
std::atomic<bool> g_quiet{false};
std::mutex g_onceMutex;
// Shared by WarningOnce and ErrorOnce: a key used for a warning also holds back an error with the
// same key.
std::unordered_set<std::string> g_once;
std::mutex g_sinkMutex;
std::function<void(bool, std::string_view)> g_sink;

std::shared_ptr<spdlog::sinks::basic_file_sink_mt> g_file;

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("skyline");
        l->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        return l;
    }();
    return *logger;
}

std::string Named(const GameObject* go, std::string_view msg) {
    if (!go) return std::string(msg);
    std::string s = "[";
    s += go->name;
    s += "] ";
    s += msg;
    return s;
}

// Counting and the sink come before the quiet and level checks, so neither setting hides a warning
// from the counts or from a test's sink.
void Write(spdlog::level::level_enum lvl, std::string_view msg) {
    if (lvl == spdlog::level::warn) g_warnings++;
    if (lvl >= spdlog::level::err) g_errors++;
    if (lvl >= spdlog::level::warn) {
        // The sink runs with this lock held, so it must not log a warning or error itself, nor
        // call SetSink: the mutex is not recursive.
        std::lock_guard lock(g_sinkMutex);
        if (g_sink) g_sink(lvl >= spdlog::level::err, msg);
    }
    if (g_quiet) return;
    // The message is passed as an argument, not as the format, so braces in it are printed as they
    // stand.
    Logger().log(lvl, "{}", msg);
    // The file holds what was said even if the run is killed a moment later.
    if (g_file && lvl >= spdlog::level::warn) g_file->flush();
}
}  // namespace

void Info(std::string_view m) { Write(spdlog::level::info, m); }
void Warning(std::string_view m) { Write(spdlog::level::warn, m); }
void Error(std::string_view m) { Write(spdlog::level::err, m); }
void Info(const GameObject* c, std::string_view m) { Write(spdlog::level::info, Named(c, m)); }
void Warning(const GameObject* c, std::string_view m) { Write(spdlog::level::warn, Named(c, m)); }
void Error(const GameObject* c, std::string_view m) { Write(spdlog::level::err, Named(c, m)); }
void Info(const Component* c, std::string_view m) { Info(c ? c->gameObject() : nullptr, m); }
void Warning(const Component* c, std::string_view m) { Warning(c ? c->gameObject() : nullptr, m); }
void Error(const Component* c, std::string_view m) { Error(c ? c->gameObject() : nullptr, m); }

static bool First(const std::string& key) {
    std::lock_guard lock(g_onceMutex);
    // insert reports true only for a key that was not there yet, so of several threads racing on
    // one key a single one logs.
    return g_once.insert(key).second;
}
void WarningOnce(const std::string& key, std::string_view m) {
    if (First(key)) Warning(m);
}
void ErrorOnce(const std::string& key, std::string_view m) {
    if (First(key)) Error(m);
}

int WarningCount() { return g_warnings; }
int ErrorCount() { return g_errors; }
void ResetCounts() {
    g_warnings = 0;
    g_errors = 0;
    std::lock_guard lock(g_onceMutex);
    // Forgetting the keys lets each once-only message appear again after a reset.
    g_once.clear();
}
void SetQuiet(bool q) { g_quiet = q; }

bool OpenFile(const std::string& path) {
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> sink;
    try {
        // The new file is made before the old one is closed, so a failure leaves the earlier log
        // running. The `true` empties the file.
        sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    } catch (const std::exception&) {
        return false;
    }
    CloseFile();
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    Logger().sinks().push_back(sink);
    g_file = sink;
    return true;
}

void CloseFile() {
    if (!g_file) return;
    auto& sinks = Logger().sinks();
    std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(g_file));
    g_file->flush();
    g_file.reset();
}

bool SetLevel(std::string_view name) {
    static constexpr std::pair<std::string_view, spdlog::level::level_enum> kLevels[] = {
        {"debug", spdlog::level::debug}, {"info", spdlog::level::info}, {"warning", spdlog::level::warn},
        {"error", spdlog::level::err},   {"off", spdlog::level::off}};
    for (auto [n, level] : kLevels)
        if (n == name) {
            Logger().set_level(level);
            return true;
        }
    return false;
}
void SetSink(std::function<void(bool, std::string_view)> sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

}  // namespace engine::Log
