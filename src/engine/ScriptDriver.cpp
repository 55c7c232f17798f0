#include "engine/ScriptDriver.hpp"

#include "engine/Assets.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ScriptDriver {
namespace {

enum class Kind { Press, Hold, Release, Axis, Tap };

struct Step {
    double at = 0;
    long long frame = -1;
    Kind kind = Kind::Press;
    std::string name;
    float value = 0;
    double holdFor = -1;
};

class Driver final : public System {
public:
    Driver() { Runtime::Get().AddSystem(this); }
    int Order() const override { return -150; }
    void OnFrameStart() override {
        if (steps.empty()) return;
        Runtime& rt = Runtime::Get();
        if (!started) {
            started = true;
            startReal = rt.time.realtime;
            startFrame = rt.time.frameCount;
        }
        // The frame being started: its real time is one step ahead of now.
        double now = rt.time.realtime - startReal;
        long long frame = static_cast<long long>(rt.time.frameCount - startFrame);
        while (!steps.empty()) {
            const Step& s = steps.front();
            bool due = s.frame >= 0 ? frame >= s.frame : now + 1e-9 >= s.at;
            if (!due) break;
            Step step = s;
            steps.erase(steps.begin());
            Run(step);
        }
    }
    void OnReset() override {
        steps.clear();
        started = false;
    }
    void Run(const Step& s) {
        switch (s.kind) {
            case Kind::Press: Input::PressButton(s.name); break;
            case Kind::Hold:
                Input::SetButton(s.name, true);
                if (s.holdFor >= 0) {
                    Step r;
                    r.kind = Kind::Release;
                    r.name = s.name;
                    r.at = s.at + s.holdFor;
                    Insert(r);
                }
                break;
            case Kind::Release: Input::SetButton(s.name, false); break;
            case Kind::Axis: Input::SetAxis(s.name, s.value); break;
            case Kind::Tap:
                if (!Input::TapElement(s.name)) Log::Warning("script: nothing to tap named " + s.name);
                break;
        }
    }
    void Insert(const Step& s) {
        auto it = std::upper_bound(steps.begin(), steps.end(), s,
                                   [](const Step& a, const Step& b) { return a.at < b.at; });
        steps.insert(it, s);
    }
    std::vector<Step> steps;
    bool started = false;
    double startReal = 0;
    uint64_t startFrame = 0;
};

Driver& D() {
    static Driver d;
    return d;
}

}  // namespace

bool Load(const Json& script, const std::string& source) {
    const Json* list = &script;
    if (script.is_object() && script.contains("steps")) list = &script["steps"];
    if (!list->is_array()) {
        Log::Error(source + ": a script is a list of steps");
        return false;
    }
    std::vector<Step> steps;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& j = (*list)[i];
        std::string where = source + ": step " + std::to_string(i) + ": ";
        if (!j.is_object()) {
            Log::Error(where + "not an object");
            return false;
        }
        Step s;
        if (j.contains("frame")) {
            if (!j["frame"].is_number_integer() || j["frame"].get<long long>() < 0) {
                Log::Error(where + "\"frame\" must be a whole number of at least 0");
                return false;
            }
            s.frame = j["frame"].get<long long>();
        } else if (j.contains("at") && j["at"].is_number() && std::isfinite(j["at"].get<double>()) &&
                   j["at"].get<double>() >= 0) {
            s.at = j["at"].get<double>();
        } else {
            Log::Error(where + "needs \"at\" (seconds, at least 0) or \"frame\"");
            return false;
        }
        auto name = [&](const char* key) -> bool {
            if (!j.contains(key)) return false;
            if (!j[key].is_string() || j[key].get<std::string>().empty()) return false;
            s.name = j[key].get<std::string>();
            return true;
        };
        if (name("press")) s.kind = Kind::Press;
        else if (name("hold")) {
            s.kind = Kind::Hold;
            if (j.contains("for")) {
                if (!j["for"].is_number() || j["for"].get<double>() < 0) {
                    Log::Error(where + "\"for\" must be seconds of at least 0");
                    return false;
                }
                s.holdFor = j["for"].get<double>();
            }
        } else if (name("release")) s.kind = Kind::Release;
        else if (name("axis")) {
            s.kind = Kind::Axis;
            if (!j.contains("value") || !j["value"].is_number() || !std::isfinite(j["value"].get<double>())) {
                Log::Error(where + "an axis step needs a numeric \"value\"");
                return false;
            }
            s.value = j["value"].get<float>();
        } else if (name("tap")) s.kind = Kind::Tap;
        else {
            Log::Error(where + "needs one of press, hold, release, axis, tap with a name");
            return false;
        }
        steps.push_back(s);
    }
    // Frame steps and timed steps run in their own order; keep each stable.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
        double ta = a.frame >= 0 ? -1e18 + a.frame : a.at;
        double tb = b.frame >= 0 ? -1e18 + b.frame : b.at;
        return ta < tb;
    });
    D().steps = std::move(steps);
    D().started = false;
    return true;
}

bool LoadFile(const std::string& path) {
    auto j = Assets::ReadJsonFile(path);
    if (!j) return false;
    return Load(*j, path);
}

void Clear() { D().OnReset(); }
size_t Pending() { return D().steps.size(); }

}  // namespace engine::ScriptDriver
