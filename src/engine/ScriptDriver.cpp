#include "engine/ScriptDriver.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Network.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <queue>

namespace engine::ScriptDriver {
namespace {

enum class Kind { Press, Hold, Release, Axis, Tap, KeyPress, KeyHold, KeyRelease, TouchBegin, TouchMove, TouchEnd, Call, Spawn, Place, Steer, WaitFor, Network, Look };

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
    // steer: the object (in `object`) driven toward `position` through two axes
    std::string turnAxis = "Horizontal", throttleAxis = "Vertical";
    std::string headingFrom;  // the object whose forward is the heading (the steered one when empty)
    std::string toObject;     // steer toward this object (plus `offset`) rather than the fixed point
    Vector3 offset{0, 0, 0};
    bool stop = true;         // brake to a stop on arrival (else roll on for the next step)
    float arrive = 3, speed = -1, turnGain = 2;
    double timeout = 30;
    bool wait = false;     // the script clock stops until it arrives
    std::string contains;  // waitFor: a substring of the event's detail
    bool already = false;  // waitFor: events since the previous wait ended count too
};

// Below this a steered object counts as stopped.
constexpr float kStoppedSpeed = 0.5f;
// A speed target eases down toward the arrival circle like a driver lifting off (m/s^2).
constexpr float kEaseDeceleration = 3.f;
// A waited-for event is looked for this often (seconds): the report is copied to read it.
constexpr double kEventPoll = 0.1;

// A steer step while it runs.
struct Steering {
    Step step;
    double startReal = 0;
    bool braking = false;
    Vector3 lastPos{0, 0, 0};  // speed of an object without a body, over at least kSampleTime
    double lastSample = -1;
    float sampledSpeed = 0, sampledTotal = 0;
    static constexpr double kSampleTime = 0.1;
};

// A look step while it runs: the mouse moved by `total` pixels, evenly over script time.
struct Looking {
    Vector2 total{0, 0};
    Vector2 moved{0, 0};
    double start = 0, length = 0;
};

// A waitFor step (or a steer step with "wait") while it holds the clock.
struct Waiting {
    Step step;
    double startReal = 0;
    size_t nextEvent = 0;  // events counted from the run's first, dropped ones included
    double lastPoll = -1;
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
        const double real = rt.time.realtime - startReal;
        const long long realFrame = static_cast<long long>(rt.time.frameCount - startFrame);
        CheckPresses();
        for (size_t i = 0; i < steering.size();)
            if (Steer(steering[i], real)) ++i;
            else steering.erase(steering.begin() + static_cast<std::ptrdiff_t>(i));
        if (waiting && !Waited(*waiting, real)) {
            // The clock stands still: every later step moves by the wait.
            pausedReal = real - clockNow;
            pausedFrames = realFrame - clockFrame;
            return;
        }
        // The frame being started: its real time is one step ahead of now.
        double now = real - pausedReal;
        long long frame = realFrame - pausedFrames;
        clockNow = now;
        clockFrame = frame;
        for (size_t i = 0; i < looking.size();) {
            Looking& l = looking[i];
            const double f = l.length > 0 ? std::clamp((now - l.start) / l.length, 0.0, 1.0) : 1.0;
            const Vector2 want = l.total * static_cast<float>(f);
            Input::SetMousePosition(Input::mousePosition() + (want - l.moved));
            l.moved = want;
            if (f >= 1.0) looking.erase(looking.begin() + static_cast<std::ptrdiff_t>(i));
            else ++i;
        }
        // Every due step in order; a frame step not yet due does not hold back timed ones.
        // Each step leaves its list once, so a long script costs its length, not its square.
        // A step that holds the clock stops the pass: the steps after it wait with it.
        while (!waiting && nextFrameStep < frameSteps.size() && frame >= frameSteps[nextFrameStep].frame)
            Run(frameSteps[nextFrameStep++], now, real);
        // Releases added while running may be due at once; they run in this same pass.
        while (!waiting && !timed.empty() && now + 1e-9 >= timed.top().second.at) {
            Step step = timed.top().second;
            timed.pop();
            Run(step, now, real);
        }
    }
    void OnReset() override {
        Network::ClearStatedReachability();
        frameSteps.clear();
        nextFrameStep = 0;
        timed = {};
        steering.clear();
        presses.clear();
        looking.clear();
        waiting.reset();
        prefs = Json::object();
        failed = 0;
        started = false;
        pausedReal = clockNow = 0;
        pausedFrames = clockFrame = 0;
    }
    size_t Pending() const {
        return frameSteps.size() - nextFrameStep + timed.size() + steering.size() + presses.size() + looking.size() +
               (waiting && !waitingOnSteer() ? 1 : 0);
    }
    bool waitingOnSteer() const { return waiting && waiting->step.kind == Kind::Steer; }
    void Insert(const Step& s) {
        if (s.frame >= 0)
            frameSteps.push_back(s);  // only at load, already in frame order
        else
            timed.emplace(sequence++, s);
    }
    // A press that nothing read in its frame or the two after (frames without a physics step
    // skip the readers of fixed steps) acted on nothing, like a tap on nothing.
    struct Press {
        std::string name;
        uint64_t frame = 0;
    };
    std::vector<Press> presses;
    static constexpr uint64_t kPressReadFrames = 3;
    void CheckPresses() {
        const uint64_t now = Runtime::Get().framesBegun();
        for (size_t i = 0; i < presses.size();) {
            const Press& p = presses[i];
            if (Input::ButtonReadSince(p.name, p.frame)) {
                presses.erase(presses.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (now >= p.frame + kPressReadFrames) {
                Fail("nothing read the button " + p.name + " it pressed");
                presses.erase(presses.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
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
    // Speed along the object's forward and in all, m/s of game time: its movement sampled over
    // a tenth of a second, so frames without a physics step do not read as standing still.
    static std::pair<float, float> SpeedOf(Steering& st, GameObject* go) {
        const double t = Runtime::Get().time.time;
        const Vector3 p = go->transform()->position();
        if (st.lastSample < 0) {
            st.lastSample = t;
            st.lastPos = p;
        } else if (t - st.lastSample >= Steering::kSampleTime) {
            const Vector3 v = (p - st.lastPos) / static_cast<float>(t - st.lastSample);
            Vector3 forward = go->transform()->forward();
            forward.y = 0;
            st.sampledSpeed = glm::dot(v, SafeNormalize(forward));
            st.sampledTotal = Magnitude(v);
            st.lastSample = t;
            st.lastPos = p;
        }
        return {st.sampledSpeed, st.sampledTotal};
    }
    Json SteerDetail(const Step& s, GameObject* go, float speed, const Vector3& target) {
        Json d = {{"object", s.object}, {"position", Where(go->transform()->position())}, {"speed", speed},
                  {"target", Where(target)}};
        if (!s.toObject.empty()) d["to"] = s.toObject;
        return d;
    }
    // Where a steer goes: its point, or where the object it goes to is now.
    bool TargetOf(const Step& s, Vector3& out) {
        if (s.toObject.empty()) {
            out = s.position;
            return true;
        }
        Transform* to = Named(s.toObject);
        if (!to) return false;
        out = to->position() + s.offset;
        return true;
    }
    // The first active object of a name, or a child of it by path ("Motorbike/HandleLeft").
    static Transform* Named(const std::string& name) {
        const size_t slash = name.find('/');
        GameObject* go = GameObject::Find(name.substr(0, slash));
        if (!go) return nullptr;
        return slash == std::string::npos ? go->transform() : go->transform()->Find(name.substr(slash + 1));
    }
    void ReleaseAxes(const Step& s) {
        Input::SetAxis(s.turnAxis, 0);
        Input::SetAxis(s.throttleAxis, 0);
    }
    void EndSteer(const Steering& st, bool letGo = true) {
        if (letGo) ReleaseAxes(st.step);
        if (waiting && waiting->step.kind == Kind::Steer && waiting->step.object == st.step.object) waiting.reset();
    }
    // One frame of a steer step: the axes a player would hold. False when it is over.
    bool Steer(Steering& st, double real) {
        const Step& s = st.step;
        GameObject* go = GameObject::Find(s.object);
        if (!go) {
            Fail("the steered object " + s.object + " is gone");
            EndSteer(st);
            return false;
        }
        Transform* headingObject = s.headingFrom.empty() ? go->transform() : Named(s.headingFrom);
        if (!headingObject) {
            Fail("no active object named " + s.headingFrom + " to take the heading of " + s.object + " from");
            EndSteer(st);
            return false;
        }
        Vector3 target;
        if (!TargetOf(s, target)) {
            Fail("no active object named " + s.toObject + " to steer " + s.object + " to");
            EndSteer(st);
            return false;
        }
        Vector3 forward = headingObject->forward();
        forward.y = 0;
        forward = SafeNormalize(forward);
        const Vector3 pos = go->transform()->position();
        Vector3 toTarget = target - pos;
        toTarget.y = 0;
        const float distance = Magnitude(toTarget);
        const auto [forwardSpeed, speed] = SpeedOf(st, go);
        if (real - st.startReal > s.timeout) {
            Fail("steering " + s.object + " timed out " + std::to_string(distance) + " m from its target");
            Report::Note("object steer failed", SteerDetail(s, go, speed, target));
            EndSteer(st);
            return false;
        }
        if (!st.braking && distance <= s.arrive) {
            if (!s.stop) {
                // Rolling on: the axes stay as they are for the step that takes over.
                Json detail = SteerDetail(s, go, speed, target);
                detail["distance"] = distance;
                Report::Note("object arrived", detail);
                EndSteer(st, false);
                return false;
            }
            st.braking = true;
        }
        // Heading from another object (a walker moved relative to the camera): the two axes are a
        // stick pushed toward the target in that object's frame, as a player holds it whatever the
        // camera does; a stop lets go of the stick.
        const bool stick = headingObject != go->transform();
        if (st.braking && stick) {
            Input::SetAxis(s.turnAxis, 0);
            Input::SetAxis(s.throttleAxis, 0);
            if (speed > kStoppedSpeed) return true;
            Json detail = SteerDetail(s, go, speed, target);
            detail["distance"] = distance;
            Report::Note("object arrived", detail);
            EndSteer(st);
            return false;
        }
        if (st.braking) {
            Input::SetAxis(s.turnAxis, 0);
            if (forwardSpeed > kStoppedSpeed) {
                Input::SetAxis(s.throttleAxis, -1);
                return true;
            }
            Json detail = SteerDetail(s, go, speed, target);
            detail["distance"] = distance;
            Report::Note("object arrived", detail);
            EndSteer(st);
            return false;
        }
        const float error = distance > 1e-4f && Magnitude(forward) > 0.5f ? SignedAngle(forward, toTarget / distance, Vec3::up) : 0.f;
        const float errorRad = error * static_cast<float>(M_PI) / 180.f;
        if (stick) {
            float push = 1.f;
            if (s.speed >= 0) {
                const float ease = s.stop ? std::sqrt(2 * kEaseDeceleration * std::max(0.f, distance - s.arrive)) + 1.5f : s.speed;
                push = std::min(s.speed, ease) > speed ? 1.f : 0.f;
            }
            Input::SetAxis(s.turnAxis, std::sin(errorRad) * push);
            Input::SetAxis(s.throttleAxis, std::cos(errorRad) * push);
            return true;
        }
        Input::SetAxis(s.turnAxis, std::clamp(errorRad * s.turnGain, -1.f, 1.f));
        float throttle;
        if (s.speed >= 0) {
            // Ease toward the target speed, lifting off before the arrival circle when it stops
            // there and braking when well above it; slower through a sharp turn.
            const float ease = s.stop ? std::sqrt(2 * kEaseDeceleration * std::max(0.f, distance - s.arrive)) + 1.5f : s.speed;
            const float want = std::min(s.speed, ease) * std::max(0.35f, std::cos(std::min(std::fabs(errorRad), 1.4f)));
            const float short_ = want - forwardSpeed;
            if (short_ > 0) throttle = std::clamp(0.3f + short_ / 3.f, 0.f, 1.f);
            else if (short_ < -1.5f) throttle = std::clamp(short_ / 3.f, -1.f, 0.f);
            else throttle = 0;
        } else {
            // Full ahead, easing off while the target is well to a side or behind.
            throttle = std::max(0.3f, std::cos(std::min(std::fabs(errorRad), 1.5f)));
        }
        Input::SetAxis(s.throttleAxis, throttle);
        return true;
    }
    // True once the waited-for event (or the steered object's arrival) is there; a timeout is a
    // failed step and lets the clock go on.
    bool Waited(Waiting& w, double real) {
        const Step& s = w.step;
        if (s.kind == Kind::Steer) return false;  // the steer ends the wait itself
        if (real - w.startReal > s.timeout) {
            Fail("waited " + std::to_string(static_cast<int>(s.timeout)) + " s for \"" + s.name + "\" in vain");
            waiting.reset();
            return true;
        }
        if (w.lastPoll >= 0 && real - w.lastPoll < kEventPoll) return false;
        w.lastPoll = real;
        size_t visited = 0;
        const bool found = Report::FindSince(w.nextEvent, [&](const Json& e) {
            ++visited;
            if (e["what"] != s.name) return false;
            return s.contains.empty() || (e.contains("detail") && e["detail"].dump().find(s.contains) != std::string::npos);
        });
        if (found) {
            // The next "already" wait looks from just after the event found.
            lastWaitEnd = w.nextEvent + visited;
            waiting.reset();
            return true;
        }
        w.nextEvent = Report::NotedCount();
        return false;
    }
    static size_t NotedSoFar() { return Report::NotedCount(); }
    // Events counted up to the one the last waitFor found.
    size_t lastWaitEnd = 0;
    void Run(const Step& s, double now, double real) {
        switch (s.kind) {
            case Kind::Press: {
                Input::PressButton(s.name);
                Runtime& rt = Runtime::Get();
                presses.push_back({s.name, rt.InFrame() ? rt.framesBegun() : rt.framesBegun() + 1});
                break;
            }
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
            case Kind::Network: {
                using R = Network::NetworkReachability;
                Network::StateReachability(s.name == "none" ? R::NotReachable
                                           : s.name == "carrier" ? R::ReachableViaCarrierDataNetwork
                                                                 : R::ReachableViaLocalAreaNetwork);
                Report::Note("network stated", {{"reachability", s.name}});
                break;
            }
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
                // "near": the position is an offset from where that object is now.
                Vector3 at = s.position;
                if (!s.toObject.empty()) {
                    Transform* near = Named(s.toObject);
                    if (!near) {
                        Fail("no active object named " + s.toObject + " to place " + s.object + " near");
                        break;
                    }
                    at += near->position();
                }
                Transform* t = go->transform();
                t->SetPositionAndRotation(at, s.hasYaw ? Euler(0, s.yaw, 0) : t->rotation());
                Report::Note("object placed", {{"object", s.object}, {"position", Where(at)}});
                break;
            }
            case Kind::Steer: {
                GameObject* go = GameObject::Find(s.object);
                if (!go) {
                    Fail("no active object named " + s.object + " to steer");
                    break;
                }
                // A new steer of the same object takes over from the old one (and its speed).
                Steering st;
                auto old = std::find_if(steering.begin(), steering.end(),
                                        [&](const Steering& o) { return o.step.object == s.object; });
                if (old != steering.end()) {
                    st = *old;
                    steering.erase(old);
                }
                const bool speedKnown = st.lastSample >= 0;
                st.step = s;
                st.startReal = real;
                st.braking = false;
                const float speed = SpeedOf(st, go).second;
                Vector3 target;
                if (!TargetOf(s, target)) {
                    Fail("no active object named " + s.toObject + " to steer " + s.object + " to");
                    break;
                }
                Json detail = SteerDetail(s, go, speed, target);
                if (!speedKnown) detail.erase("speed");  // not measured yet
                Report::Note("object steered", detail);
                steering.push_back(st);
                if (s.wait) waiting = Waiting{s, real, 0, -1};
                break;
            }
            case Kind::WaitFor: waiting = Waiting{s, real, s.already ? lastWaitEnd : NotedSoFar(), -1}; break;
            case Kind::Look: {
                // The first share moves in this frame; the last lands `for` seconds later.
                // A pointer never seen yet has no motion: it first appears where it is.
                if (!Input::mousePresent()) Input::WarpMousePosition(Input::mousePosition());
                Looking l{s.point, {0, 0}, now - 1e-9, std::max(0.0, s.holdFor)};
                const double f = l.length > 0 ? 0.0 : 1.0;
                l.moved = l.total * static_cast<float>(f);
                Input::SetMousePosition(Input::mousePosition() + l.moved);
                if (f < 1.0) looking.push_back(l);
                break;
            }
        }
    }
    std::vector<Step> frameSteps;
    size_t nextFrameStep = 0;
    std::vector<Steering> steering;
    std::vector<Looking> looking;
    std::optional<Waiting> waiting;
    // Script time stands still while a step holds the clock: what has been held so far.
    double pausedReal = 0, clockNow = 0;
    long long pausedFrames = 0, clockFrame = 0;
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

// A finite point [x, y, z] under `key`.
bool ReadPoint(const Json& j, const char* key, Vector3& out) {
    if (!j.contains(key)) return false;
    const Json& p = j[key];
    if (!p.is_array() || p.size() != 3) return false;
    for (const Json& c : p)
        if (!c.is_number() || !std::isfinite(c.get<double>())) return false;
    out = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    return true;
}

// An optional number above 0 under `key` (left as it was when absent).
bool ReadPositive(const Json& j, const char* key, float& out, const std::string& where) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number() || !std::isfinite(j[key].get<double>()) || j[key].get<double>() <= 0 ||
        j[key].get<double>() > 1e6) {
        Log::Error(where + "\"" + key + "\" must be a number above 0");
        return false;
    }
    out = j[key].get<float>();
    return true;
}

bool ReadTimeout(const Json& j, double& out, const std::string& where) {
    float t = static_cast<float>(out);
    if (!ReadPositive(j, "timeout", t, where)) return false;
    out = t;
    return true;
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
        // Counted from 1, as a person counts the steps of the file.
        std::string where = source + ": step " + std::to_string(i + 1) + ": ";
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
        } else if (j.contains("look")) {
            // The mouse moved by [dx, dy] pixels (up is +y), spread over "for" seconds.
            s.kind = Kind::Look;
            const Json& p = j["look"];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
                !std::isfinite(p[0].get<double>()) || !std::isfinite(p[1].get<double>()) ||
                std::fabs(p[0].get<double>()) > 1e5 || std::fabs(p[1].get<double>()) > 1e5) {
                Log::Error(where + "a look needs the mouse's movement [dx, dy] in pixels");
                return false;
            }
            s.point = {p[0].get<float>(), p[1].get<float>()};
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
                else if (a.is_number() && std::fabs(a.get<double>()) <= std::numeric_limits<float>::max())
                    s.arg = static_cast<float>(a.get<double>());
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
            if (!ReadPoint(j, "position", s.position)) {
                Log::Error(where + "a spawn or place needs a \"position\" [x, y, z]");
                return false;
            }
            if (s.kind == Kind::Place && j.contains("near")) {
                if (!j["near"].is_string() || j["near"].get<std::string>().empty()) {
                    Log::Error(where + "\"near\" must be an object name");
                    return false;
                }
                s.toObject = j["near"].get<std::string>();
            }
            if (j.contains("yaw")) {
                if (!j["yaw"].is_number() || !std::isfinite(j["yaw"].get<double>())) {
                    Log::Error(where + "\"yaw\" is degrees");
                    return false;
                }
                s.yaw = j["yaw"].get<float>();
                s.hasYaw = true;
            }
        } else if (j.contains("steer")) {
            s.kind = Kind::Steer;
            if (!j["steer"].is_string() || j["steer"].get<std::string>().empty()) {
                Log::Error(where + "\"steer\" must be an object name");
                return false;
            }
            s.object = j["steer"].get<std::string>();
            if (j.contains("to") && j["to"].is_string() && !j["to"].get<std::string>().empty()) {
                s.toObject = j["to"].get<std::string>();
                if (j.contains("offset") && !ReadPoint(j, "offset", s.offset)) {
                    Log::Error(where + "a steer's \"offset\" is [x, y, z] from the object it goes to");
                    return false;
                }
            } else if (!ReadPoint(j, "to", s.position)) {
                Log::Error(where + "a steer needs a target \"to\": a point [x, y, z] or an object name");
                return false;
            }
            for (auto [key, out] : {std::pair{"turn", &s.turnAxis}, {"throttle", &s.throttleAxis}, {"heading", &s.headingFrom}}) {
                if (!j.contains(key)) continue;
                if (!j[key].is_string() || j[key].get<std::string>().empty()) {
                    Log::Error(where + "\"" + key + "\" must be a name");
                    return false;
                }
                *out = j[key].get<std::string>();
            }
            if (s.turnAxis == s.throttleAxis) {
                Log::Error(where + "a steer turns and throttles on two different axes");
                return false;
            }
            if (!ReadPositive(j, "arrive", s.arrive, where) || !ReadPositive(j, "speed", s.speed, where) ||
                !ReadPositive(j, "turnGain", s.turnGain, where) || !ReadTimeout(j, s.timeout, where))
                return false;
            for (auto [key, out] : {std::pair{"wait", &s.wait}, {"stop", &s.stop}}) {
                if (!j.contains(key)) continue;
                if (!j[key].is_boolean()) {
                    Log::Error(where + "\"" + key + "\" is true or false");
                    return false;
                }
                *out = j[key].get<bool>();
            }
        } else if (j.contains("waitFor")) {
            s.kind = Kind::WaitFor;
            if (!name("waitFor")) {
                Log::Error(where + "\"waitFor\" must be a report event name");
                return false;
            }
            if (j.contains("contains")) {
                if (!j["contains"].is_string()) {
                    Log::Error(where + "\"contains\" must be text");
                    return false;
                }
                s.contains = j["contains"].get<std::string>();
            }
            if (j.contains("already")) {
                if (!j["already"].is_boolean()) {
                    Log::Error(where + "\"already\" is true or false");
                    return false;
                }
                s.already = j["already"].get<bool>();
            }
            s.timeout = 40;
            if (!ReadTimeout(j, s.timeout, where)) return false;
        } else if (j.contains("network")) {
            // The phone losing or finding its network (airplane mode, a tunnel): what the platform reports from then on.
            s.kind = Kind::Network;
            if (!name("network") || (s.name != "none" && s.name != "carrier" && s.name != "lan")) {
                Log::Error(where + "\"network\" is \"none\", \"carrier\" or \"lan\"");
                return false;
            }
        } else {
            Log::Error(where + "needs one of press, hold, release, axis, tap, key, keyHold, keyRelease, "
                               "touch, touchMove, touchEnd, look, call, spawn, place, steer, waitFor, network");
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
