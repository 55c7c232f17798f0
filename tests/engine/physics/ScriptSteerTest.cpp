// Script steps that play like a player holding keys: a steer drives the named axes until a body
// moved by them reaches its target and has braked to a stop; a waitFor (or a steer that waits)
// holds the script clock until an event is in the run report.
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/ScriptDriver.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

// A body driven like a small car from two axes: throttle accelerates along its forward (and
// brakes while it rolls forward), turning needs speed. With `heading` set it walks instead:
// it moves along that object's forward and right, as a camera-relative walker does.
class AxisMover : public Component {
    SKY_COMPONENT(AxisMover, Component)
public:
    std::string turnAxis = "Horizontal", throttleAxis = "Vertical";
    GameObject* heading = nullptr;
    float maxSpeed = 12, speed = 0, topSeen = 0;
    void FixedUpdate() override {
        auto* body = gameObject()->GetComponent<Rigidbody>();
        const float dt = Runtime::Get().time.fixedDeltaTime;
        const float turn = Input::GetAxis(turnAxis), throttle = Input::GetAxis(throttleAxis);
        const Vector3 fall{0, body->velocity().y, 0};
        if (heading) {
            Vector3 f = heading->transform()->forward(), r = heading->transform()->right();
            body->SetVelocity((f * throttle + r * turn) * maxSpeed + fall);
            topSeen = std::max(topSeen, Magnitude(body->velocity() - fall));
            return;
        }
        if (throttle < 0 && speed > 0) speed = std::max(0.f, speed + throttle * 14 * dt);  // brakes
        else speed = std::clamp(speed + throttle * 6 * dt - speed * 0.1f * dt, -3.f, maxSpeed);
        topSeen = std::max(topSeen, speed);
        body->SetVelocity(transform()->forward() * speed + fall);
        body->SetAngularVelocity({0, turn * 1.2f * std::min(1.f, std::fabs(speed) / 3), 0});
    }
};

// Notes a report event when called: the thing a script waits for.
class EventMaker : public Component {
    SKY_COMPONENT(EventMaker, Component)
public:
    void Ring(const std::string& colour) { Report::Note("bell rang", {{"colour", colour}}); }
    int notes = 0;
    void Note(int) {
        ++notes;
        Report::Note("note taken", {{"frame", Runtime::Get().time.frameCount}});
    }
};

}  // namespace
SKY_DEFINE_COMPONENT(AxisMover) {}
SKY_DEFINE_COMPONENT(EventMaker) {
    r.Method("Ring", &EventMaker::Ring);
    r.Method("Note", &EventMaker::Note);
}

namespace {

class ScriptSteerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
        Log::ResetCounts();
        Report::Clear();
        GameObject* ground = GameObject::Create("Ground");
        auto* floor = ground->AddComponent<BoxCollider>();
        floor->size = {400, 1, 400};
        floor->center = {0, -0.5f, 0};
        GameObject::Create("Bell")->AddComponent<EventMaker>();
    }
    void TearDown() override {
        ScriptDriver::Clear();
        Input::ResetAll();
        Runtime::Get().Reset();
        Report::Clear();
    }
    AxisMover* Mover(const std::string& name, Vector3 at, float yaw) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPositionAndRotation(at, Euler(0, yaw, 0));
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {1.8f, 1.2f, 4};
        box->center = {0, 0.6f, 0};
        auto* body = go->AddComponent<Rigidbody>();
        body->mass = 1000;
        body->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
        return go->AddComponent<AxisMover>();
    }
    static Json Events(const std::string& what) {
        Json out = Json::array();
        const Json report = Report::Build();
        for (const Json& e : report["events"])
            if (e["what"] == what) out.push_back(e);
        return out;
    }
    static double Dist(const Json& p, Vector3 to) { return std::hypot(p[0].get<double>() - to.x, p[2].get<double>() - to.z); }
    static void Seconds(double s) { Runtime::Get().RunFrames(static_cast<int>(std::lround(s * 60))); }
};

TEST_F(ScriptSteerTest, ABodyIsSteeredToItsTargetAndBrakesToAStop) {
    const struct {
        const char* name;
        Vector3 to;
        float speed;  // 0: no speed target
    } cases[] = {
        {"straight ahead", {0, 0, 60}, 0},
        {"to the right", {40, 0, 30}, 0},
        {"behind on the left", {-25, 0, -30}, 6},
        {"far, at a set speed", {10, 0, 120}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report::Clear();
        Log::ResetCounts();
        AxisMover* car = Mover("Car", {0, 0.05f, 0}, 0);
        Json step = {{"at", 0.2}, {"steer", "Car"}, {"to", {c.to.x, c.to.y, c.to.z}}, {"arrive", 3}, {"timeout", 60}};
        if (c.speed > 0) step["speed"] = c.speed;
        ASSERT_TRUE(ScriptDriver::Load(Json{{"steps", Json::array({step})}}));
        for (int i = 0; i < 90 * 60 && ScriptDriver::Pending() > 0; ++i) Runtime::Get().RunFrames(1);
        EXPECT_EQ(ScriptDriver::Pending(), 0u);
        EXPECT_EQ(ScriptDriver::FailedSteps(), 0);
        const Json steered = Events("object steered"), arrived = Events("object arrived");
        ASSERT_EQ(steered.size(), 1u);
        ASSERT_EQ(arrived.size(), 1u);
        EXPECT_EQ(steered[0]["detail"]["object"], "Car");
        EXPECT_LT(Dist(steered[0]["detail"]["position"], {0, 0, 0}), 0.5);
        // It reached the circle and then braked: stopped, a little past it at most.
        EXPECT_LT(arrived[0]["detail"]["speed"].get<double>(), 0.6);
        EXPECT_LT(Dist(arrived[0]["detail"]["position"], c.to), 3 + 8.0);
        EXPECT_LT(std::fabs(car->speed), 0.6f);
        EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f) << "both axes let go";
        EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
        if (c.speed > 0) {
            EXPECT_LT(car->topSeen, c.speed + 1.5f) << "kept near its target speed";
        } else {
            EXPECT_GT(car->topSeen, 8.f) << "full ahead without a target speed";
        }
        engine::Destroy(car->gameObject());
        Runtime::Get().RunFrames(1);
    }
}

TEST_F(ScriptSteerTest, WaypointsDrivenThroughThenToAnObjectAndPlacedNearIt) {
    // A child of a moving object is the last target (plus an offset); the first two points are
    // driven through at speed, the last one braked for.
    AxisMover* car = Mover("Car", {0, 0.05f, 0}, 0);
    GameObject* goal = GameObject::Create("Goal");
    goal->transform()->SetPosition({30, 0, 80});
    GameObject* flag = GameObject::Create("Flag");
    flag->transform()->SetParent(goal->transform());
    flag->transform()->SetLocalPosition({-10, 0, 0});
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"at": 0.1, "steer": "Car", "to": [0, 0, 40], "speed": 8, "stop": false, "wait": true},
        {"at": 0.1, "steer": "Car", "to": [10, 0, 60], "speed": 8, "stop": false, "wait": true},
        {"at": 0.1, "steer": "Car", "to": "Goal/Flag", "offset": [0, 0, 5], "speed": 8, "wait": true, "timeout": 40},
        {"at": 0.2, "place": "Goal", "near": "Car", "position": [0, 0, 3]}
    ]})")));
    Seconds(1);
    goal->transform()->SetPosition({30, 0, 90});  // moved while the car drives to it
    for (int i = 0; i < 60 * 60 && ScriptDriver::Pending() > 0; ++i) Runtime::Get().RunFrames(1);
    EXPECT_EQ(ScriptDriver::FailedSteps(), 0);
    const Json arrived = Events("object arrived");
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_GT(arrived[0]["detail"]["speed"].get<double>(), 6.0) << "driven through, not braked for";
    EXPECT_GT(arrived[1]["detail"]["speed"].get<double>(), 5.0);
    EXPECT_LT(arrived[2]["detail"]["speed"].get<double>(), 0.6);
    EXPECT_LT(Dist(arrived[2]["detail"]["position"], {20, 0, 95}), 3 + 4.0) << "where the flag is now, plus the offset";
    EXPECT_EQ(arrived[2]["detail"]["to"], "Goal/Flag");
    const Vector3 carAt = car->transform()->position();
    EXPECT_NEAR(goal->transform()->position().x, carAt.x, 0.1f) << "placed near the car";
    EXPECT_NEAR(goal->transform()->position().z, carAt.z + 3, 0.1f);
}

TEST_F(ScriptSteerTest, AWalkerTakesItsHeadingFromTheObjectItMovesRelativeTo) {
    // The camera looks east; the walker moves along the camera's axes whatever its own rotation.
    GameObject* cam = GameObject::Create("Cam");
    cam->transform()->SetRotation(Euler(0, 90, 0));
    AxisMover* walker = Mover("Walker", {0, 0.05f, 0}, 180);
    walker->heading = cam;
    walker->maxSpeed = 3;
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(
        R"({"steps": [{"at": 0, "steer": "Walker", "heading": "Cam", "to": [20, 0, 12], "arrive": 1, "timeout": 30}]})")));
    Seconds(20);
    EXPECT_EQ(ScriptDriver::FailedSteps(), 0);
    const Json arrived = Events("object arrived");
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_LT(Dist(arrived[0]["detail"]["position"], {20, 0, 12}), 1.6);
}

TEST_F(ScriptSteerTest, WaitsHoldTheScriptClock) {
    Mover("Car", {0, 0.05f, 0}, 0);
    auto* bell = GameObject::Find("Bell")->GetComponent<EventMaker>();
    // A steer that waits, then a step 0.5 s later in the script; a waitFor that an earlier
    // "red" and a later "red" do not end, only "green"; then one more step.
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"at": 0.1, "call": "Ring", "object": "Bell", "arg": "green"},
        {"at": 0.5, "steer": "Car", "to": [0, 0, 40], "wait": true, "timeout": 40},
        {"at": 1.0, "call": "Note", "object": "Bell", "arg": 1},
        {"at": 1.0, "waitFor": "bell rang", "contains": "green", "timeout": 60},
        {"at": 1.5, "call": "Note", "object": "Bell", "arg": 2}
    ]})")));
    for (int i = 0; i < 60 * 60 && bell->notes == 0; ++i) Runtime::Get().RunFrames(1);
    ASSERT_EQ(bell->notes, 1);
    const Json arrived = Events("object arrived");
    ASSERT_EQ(arrived.size(), 1u);
    const Json first = Events("note taken")[0];
    // Half a second of script time after the arrival (the clock stood while it drove).
    EXPECT_NEAR(first["time"].get<double>() - arrived[0]["time"].get<double>(), 0.5, 0.05);
    EXPECT_GT(arrived[0]["time"].get<double>(), 4.0);

    // Waiting for green: red rung now and again does nothing; green lets it go on.
    Seconds(1);
    bell->Ring("red");
    Seconds(3);
    EXPECT_EQ(bell->notes, 1) << "the first green came before the wait began; red does not count";
    bell->Ring("green");
    const double rang = Report::Build()["gameTime"].get<double>();
    Seconds(1);
    ASSERT_EQ(bell->notes, 2);
    EXPECT_NEAR(Events("note taken")[1]["time"].get<double>() - rang, 0.5, 0.15);
    EXPECT_EQ(ScriptDriver::FailedSteps(), 0);
    EXPECT_EQ(ScriptDriver::Pending(), 0u);
}

TEST_F(ScriptSteerTest, TimeoutsAreFailedStepsAndTheScriptGoesOn) {
    AxisMover* stuck = Mover("Stuck", {0, 0.05f, 0}, 0);
    stuck->maxSpeed = 0;
    auto* bell = GameObject::Find("Bell")->GetComponent<EventMaker>();
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"at": 0, "steer": "Stuck", "to": [0, 0, 50], "timeout": 1, "wait": true},
        {"at": 0, "waitFor": "never said", "timeout": 1.5},
        {"at": 0, "steer": "Nobody", "to": [0, 0, 50]},
        {"at": 0, "steer": "Stuck", "to": "Nowhere"},
        {"at": 0.2, "call": "Note", "object": "Bell", "arg": 1}
    ]})")));
    Seconds(2);
    EXPECT_EQ(bell->notes, 0) << "still held by the wait";
    EXPECT_EQ(ScriptDriver::FailedSteps(), 1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f) << "a timed-out steer lets go of its axes";
    const Json failed = Events("object steer failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_LT(Dist(failed[0]["detail"]["position"], {0, 0, 0}), 0.5);
    Seconds(2);
    EXPECT_EQ(bell->notes, 1);
    EXPECT_EQ(ScriptDriver::FailedSteps(), 4) << "the wait, the steer of nothing and the steer to nothing";
}

TEST_F(ScriptSteerTest, MalformedStepsAreRefused) {
    for (const char* bad : {
             R"([{"at": 0, "steer": "Car"}])",
             R"([{"at": 0, "steer": "", "to": [0, 0, 1]}])",
             R"([{"at": 0, "steer": "Car", "to": [0, 1]}])",
             R"([{"at": 0, "steer": "Car", "to": [0, 0, 1], "turn": "Vertical"}])",
             R"([{"at": 0, "steer": "Car", "to": [0, 0, 1], "arrive": -1}])",
             R"([{"at": 0, "steer": "Car", "to": [0, 0, 1], "speed": "fast"}])",
             R"([{"at": 0, "steer": "Car", "to": [0, 0, 1], "wait": 1}])",
             R"([{"at": 0, "waitFor": ""}])",
             R"([{"at": 0, "waitFor": "x", "contains": 3}])",
             R"([{"at": 0, "waitFor": "x", "timeout": 0}])",
             R"([{"at": 0, "steer": "Car", "to": "Goal", "offset": [1, 2]}])",
             R"([{"at": 0, "steer": "Car", "to": [0, 0, 1], "stop": "no"}])",
             R"([{"at": 0, "place": "Car", "near": 4, "position": [0, 0, 0]}])",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ScriptDriver::Load(Json::parse(bad)));
    }
}

}  // namespace
