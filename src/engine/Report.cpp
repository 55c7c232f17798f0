#include "engine/Report.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"

#include <filesystem>
#include <fstream>

namespace engine::Report {
namespace {
Json& GameSection() {
    static Json j = Json::object();
    return j;
}
Json& Events() {
    static Json j = Json::array();
    return j;
}
}  // namespace

Json& Game() { return GameSection(); }

void Note(const std::string& what, const Json& detail) {
    auto& t = Runtime::Get().time;
    Json e = {{"frame", t.frameCount}, {"time", t.time}, {"what", what}};
    if (!detail.is_null()) e["detail"] = detail;
    Events().push_back(std::move(e));
}

Json Build() {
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
    r["events"] = Events();
    return r;
}

bool Write(const std::string& path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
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
    GameSection() = Json::object();
    Events() = Json::array();
}

}  // namespace engine::Report
