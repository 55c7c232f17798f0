#include "engine/ScriptDriver.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>

namespace engine::ScriptDriver {
namespace {

enum class Kind { Press, Hold, Release, Axis, Tap, KeyPress, KeyHold, KeyRelease, TouchBegin, TouchMove, TouchEnd, Call, Spawn, Place };

struct Step {
    double at = 0;
    long long frame = -1;
    Kind kind = Kind::Press;
    std::string name;
    float value = 0;
    double holdFor = -1;
    KeyCode key = KeyCode::None;
    Vector2 point{0, 0};
    int finger = 0;
    std::string object;  // a call: the object that receives it; a spawn: the new object's name
    Value arg;
    Vector3 position{0, 0, 0};  // spawn, place
    float yaw = 0;
    bool hasYaw = false;
};

Json Where(const Vector3& p) { return Json::array({p.x, p.y, p.z}); }

// Frame steps run in frame order before timed steps; timed steps run in time order, equal
// times in the order they were added.
struct TimedLater {
    bool operator()(const std::pair<uint64_t, Step>& a, const std::pair<uint64_t, Step>& b) const {
        if (a.second.at != b.second.at) return a.second.at > b.second.at;
        return a.first > b.first;
    }
};

class Driver final : public System {
public:
    Driver() { Runtime::Get().AddSystem(this); }
    int Order() const override { return -150; }
    void OnFrameStart() override {
        if (Pending() == 0) return;
        Runtime& rt = Runtime::Get();
        if (!started) {
            started = true;
            startReal = rt.time.realtime;
            startFrame = rt.time.frameCount;
        }
        // The frame being started: its real time is one step ahead of now.
        double now = rt.time.realtime - startReal;
        long long frame = static_cast<long long>(rt.time.frameCount - startFrame);
        // Every due step in order; a frame step not yet due does not hold back timed ones.
        // Each step leaves its list once, so a long script costs its length, not its square.
        while (nextFrameStep < frameSteps.size() && frame >= frameSteps[nextFrameStep].frame)
            Run(frameSteps[nextFrameStep++], now);
        // Releases added while running may be due at once; they run in this same pass.
        while (!timed.empty() && now + 1e-9 >= timed.top().second.at) {
            Step step = timed.top().second;
            timed.pop();
            Run(step, now);
        }
    }
    void OnReset() override {
        frameSteps.clear();
        nextFrameStep = 0;
        timed = {};
        prefs = Json::object();
        failed = 0;
        started = false;
    }
    size_t Pending() const { return frameSteps.size() - nextFrameStep + timed.size(); }
    void Insert(const Step& s) {
        if (s.frame >= 0)
            frameSteps.push_back(s);  // only at load, already in frame order
        else
            timed.emplace(sequence++, s);
    }
    // A step that found nothing: said once per message, counted every time.
    void Fail(const std::string& message, bool alreadySaid = false) {
        ++failed;
        if (!alreadySaid) Log::WarningOnce("script:" + message, "script: " + message);
    }
    // A release step `holdFor` seconds after `now`.
    void ReleaseLater(Kind kind, const Step& s, double now) {
        if (s.holdFor < 0) return;
        Step r = s;
        r.kind = kind;
        r.frame = -1;
        r.at = now + s.holdFor;
        Insert(r);
    }
    void Run(const Step& s, double now) {
        switch (s.kind) {
            case Kind::Press: Input::PressButton(s.name); break;
            case Kind::Hold:
                Input::SetButton(s.name, true);
                ReleaseLater(Kind::Release, s, now);
                break;
            case Kind::Release: Input::SetButton(s.name, false); break;
            case Kind::Axis: Input::SetAxis(s.name, s.value); break;
            case Kind::Tap: {
                // Nothing of that name at all: the script says so once. Otherwise the UI says why
                // it could not tap, and the script adds a line only when it did not.
                if (!GameObject::Find(s.name)) {
                    Fail("nothing to tap named " + s.name);
                    break;
                }
                const int said = Log::WarningCount();
                if (!Input::TapElement(s.name)) Fail("nothing to tap named " + s.name, Log::WarningCount() > said);
                break;
            }
            case Kind::KeyPress: Input::PressKey(s.key); break;
            case Kind::KeyHold:
                Input::SetKey(s.key, true);
                ReleaseLater(Kind::KeyRelease, s, now);
                break;
            case Kind::KeyRelease: Input::SetKey(s.key, false); break;
            case Kind::TouchBegin: {
                Input::BeginTouch(s.finger, s.point);
                // Without "for" the finger lifts at the next frame: a tap.
                Step r = s;
                if (r.holdFor < 0) r.holdFor = 0;
                ReleaseLater(Kind::TouchEnd, r, now);
                break;
            }
            case Kind::TouchMove: Input::MoveTouch(s.finger, s.point); break;
            case Kind::TouchEnd: Input::EndTouch(s.finger); break;
            case Kind::Call: {
                GameObject* go = GameObject::Find(s.object);
                if (!go) {
                    Fail("no active object named " + s.object + " to call " + s.name + " on");
                    break;
                }
                // By index: a receiver may add or destroy components.
                int received = 0;
                for (size_t i = 0; i < go->components().size(); ++i)
                    if (Component* c = go->components()[i].get(); !c->IsDestroying() && c->CallMethod(s.name, s.arg))
                        ++received;
                if (received == 0) Fail("nothing on " + s.object + " takes the call " + s.name);
                break;
            }
            case Kind::Spawn: {
                if (!Assets::TemplateExists(s.name)) {
                    Fail("no template named " + s.name + " to spawn");
                    break;
                }
                GameObject* go = Assets::Instantiate(s.name, s.position, Euler(0, s.yaw, 0));
                if (!go) {
                    Fail("template " + s.name + " could not be built");
                    break;
                }
                if (!s.object.empty()) go->name = s.object;
                Report::Note("object spawned", {{"object", std::string(go->name)}, {"template", s.name}, {"position", Where(s.position)}});
                break;
            }
            case Kind::Place: {
                GameObject* go = GameObject::Find(s.object);
                if (!go) {
                    Fail("no active object named " + s.object + " to place");
                    break;
                }
                Transform* t = go->transform();
                t->SetPositionAndRotation(s.position, s.hasYaw ? Euler(0, s.yaw, 0) : t->rotation());
                Report::Note("object placed", {{"object", s.object}, {"position", Where(s.position)}});
                break;
            }
        }
    }
    std::vector<Step> frameSteps;
    size_t nextFrameStep = 0;
    std::priority_queue<std::pair<uint64_t, Step>, std::vector<std::pair<uint64_t, Step>>, TimedLater> timed;
    uint64_t sequence = 0;
    Json prefs = Json::object();
    int failed = 0;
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
    Json prefs = Json::object();
    if (script.is_object() && script.contains("prefs")) {
        const Json& p = script["prefs"];
        if (!p.is_object()) {
            Log::Error(source + ": \"prefs\" is an object of saved keys and their values");
            return false;
        }
        for (auto it = p.begin(); it != p.end(); ++it) {
            const Json& v = it.value();
            const bool ok = it.key().size() > 0 &&
                            (v.is_string() || (v.is_number_integer() && v.get<long long>() >= INT32_MIN &&
                                               v.get<long long>() <= INT32_MAX) ||
                             (v.is_number_float() && std::isfinite(v.get<double>()) &&
                              std::fabs(v.get<double>()) <= 3.4e38));
            if (!ok) {
                Log::Error(source + ": prefs: \"" + it.key() +
                           "\" needs a whole number (32-bit), a finite number or a string");
                return false;
            }
        }
        prefs = p;
    }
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
        auto readFor = [&]() -> bool {
            if (!j.contains("for")) return true;
            if (!j["for"].is_number() || !std::isfinite(j["for"].get<double>()) || j["for"].get<double>() < 0) {
                Log::Error(where + "\"for\" must be seconds of at least 0");
                return false;
            }
            s.holdFor = j["for"].get<double>();
            return true;
        };
        if (name("press")) s.kind = Kind::Press;
        else if (name("hold")) {
            s.kind = Kind::Hold;
            if (!readFor()) return false;
        } else if (name("release")) s.kind = Kind::Release;
        else if (name("axis")) {
            s.kind = Kind::Axis;
            if (!j.contains("value") || !j["value"].is_number() || !std::isfinite(j["value"].get<double>())) {
                Log::Error(where + "an axis step needs a numeric \"value\"");
                return false;
            }
            s.value = j["value"].get<float>();
        } else if (name("tap")) s.kind = Kind::Tap;
        else if (name("key") || name("keyHold") || name("keyRelease")) {
            s.kind = j.contains("key") ? Kind::KeyPress : j.contains("keyHold") ? Kind::KeyHold : Kind::KeyRelease;
            if (!Input::KeyCodeFromName(s.name, s.key) || s.key == KeyCode::None) {
                Log::Error(where + "unknown key " + s.name);
                return false;
            }
            if (!readFor()) return false;
        } else if (j.contains("touch") || j.contains("touchMove") || j.contains("touchEnd")) {
            s.kind = j.contains("touch") ? Kind::TouchBegin : j.contains("touchMove") ? Kind::TouchMove : Kind::TouchEnd;
            if (j.contains("finger")) {
                if (!j["finger"].is_number_integer()) {
                    Log::Error(where + "\"finger\" must be a whole number");
                    return false;
                }
                s.finger = j["finger"].get<int>();
            }
            if (s.kind == Kind::TouchEnd) {
                if (j["touchEnd"].is_number_integer()) s.finger = j["touchEnd"].get<int>();
            } else {
                const Json& p = j[s.kind == Kind::TouchBegin ? "touch" : "touchMove"];
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
                    !std::isfinite(p[0].get<double>()) || !std::isfinite(p[1].get<double>())) {
                    Log::Error(where + "a touch needs a screen point [x, y]");
                    return false;
                }
                s.point = {p[0].get<float>(), p[1].get<float>()};
            }
            if (!readFor()) return false;
        } else if (name("call")) {
            s.kind = Kind::Call;
            if (!j.contains("object") || !j["object"].is_string() || j["object"].get<std::string>().empty()) {
                Log::Error(where + "a call needs the \"object\" name that receives it");
                return false;
            }
            s.object = j["object"].get<std::string>();
            if (j.contains("arg")) {
                const Json& a = j["arg"];
                if (a.is_boolean()) s.arg = a.get<bool>();
                else if (a.is_number_integer() && a.get<long long>() >= INT32_MIN && a.get<long long>() <= INT32_MAX)
                    s.arg = static_cast<int>(a.get<long long>());
                else if (a.is_number() && std::isfinite(a.get<double>())) s.arg = a.get<float>();
                else if (a.is_string()) s.arg = a.get<std::string>();
                else {
                    Log::Error(where + "a call's \"arg\" is a bool, a number or a string");
                    return false;
                }
            }
        } else if (name("spawn") || j.contains("place")) {
            s.kind = j.contains("spawn") ? Kind::Spawn : Kind::Place;
            const char* who = s.kind == Kind::Spawn ? "name" : "place";
            if (j.contains(who)) {
                if (!j[who].is_string() || j[who].get<std::string>().empty()) {
                    Log::Error(where + "\"" + who + "\" must be an object name");
                    return false;
                }
                s.object = j[who].get<std::string>();
            }
            const Json* p = j.contains("position") ? &j["position"] : nullptr;
            if (!p || !p->is_array() || p->size() != 3 || !(*p)[0].is_number() || !(*p)[1].is_number() ||
                !(*p)[2].is_number() || !std::isfinite((*p)[0].get<double>()) ||
                !std::isfinite((*p)[1].get<double>()) || !std::isfinite((*p)[2].get<double>())) {
                Log::Error(where + "a spawn or place needs a \"position\" [x, y, z]");
                return false;
            }
            s.position = {(*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>()};
            if (j.contains("yaw")) {
                if (!j["yaw"].is_number() || !std::isfinite(j["yaw"].get<double>())) {
                    Log::Error(where + "\"yaw\" is degrees");
                    return false;
                }
                s.yaw = j["yaw"].get<float>();
                s.hasYaw = true;
            }
        } else {
            Log::Error(where + "needs one of press, hold, release, axis, tap, key, keyHold, keyRelease, "
                               "touch, touchMove, touchEnd, call, spawn, place");
            return false;
        }
        steps.push_back(s);
    }
    // Frame steps in frame order, stable among equals; timed steps keep their file order on ties.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
        if ((a.frame >= 0) != (b.frame >= 0)) return a.frame >= 0;
        return a.frame >= 0 && a.frame < b.frame;
    });
    D().OnReset();
    for (const Step& s : steps) D().Insert(s);
    D().prefs = std::move(prefs);
    return true;
}

bool LoadFile(const std::string& path) {
    auto j = Assets::ReadJsonFile(path);
    if (!j) return false;
    return Load(*j, path);
}

void Clear() { D().OnReset(); }
size_t Pending() { return D().Pending(); }
int FailedSteps() { return D().failed; }

void ApplyPrefs() {
    PrefStore& store = PrefStore::Global();
    for (auto it = D().prefs.begin(); it != D().prefs.end(); ++it) {
        const Json& v = it.value();
        if (v.is_string())
            store.SetString(it.key(), v.get<std::string>());
        else if (v.is_number_integer())
            store.SetInt(it.key(), static_cast<int>(v.get<long long>()));
        else
            store.SetFloat(it.key(), v.get<float>());
    }
}

}  // namespace engine::ScriptDriver
