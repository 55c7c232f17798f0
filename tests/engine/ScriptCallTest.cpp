/*
 * Loads small JSON scripts into ScriptDriver, runs a fixed number of frames and checks what the
 * steps did to the objects in the world. A call step finds an object by name and hands its
 * argument to a method registered for reflection; spawn and place steps build and move objects.
 * Faults are handled at two moments: a malformed step makes Load refuse the whole script, while a
 * step that finds no target fails when it runs and lets the others go on. The driver is static, so
 * the fixture clears it after each test.
 */
#include "EngineTestSupport.hpp"

#include "engine/Reflect.hpp"
#include "engine/ScriptDriver.hpp"

#include <limits>

using namespace engine;

class Target : public Component {
    SKY_COMPONENT(Target, Component)
public:
    int taken = 0;
    void Take(int amount) { taken += amount; }
};
// A call step reaches the method through this registered name, so the string must match the one in
// the script.
SKY_DEFINE_COMPONENT(Target) { r.Method("Take", &Target::Take); }

class Tally : public Component {
    SKY_COMPONENT(Tally, Component)
public:
    // Keeps each argument apart and in order of arrival. A running total could hide a wrong value
    // and would overflow near the limits of int.
    std::vector<int> got;
    void Take(int amount) { got.push_back(amount); }
};
SKY_DEFINE_COMPONENT(Tally) { r.Method("Take", &Tally::Take); }

class ScriptCallTest : public EngineTest {
protected:
    void TearDown() override {
        // Steps left by a test that ended early would otherwise stay in the static driver and run
        // in the next test.
        ScriptDriver::Clear();
        EngineTest::TearDown();
    }
};

TEST_F(ScriptCallTest, ACallStepSendsANamedMessageAtItsTime) {
    auto* t = GameObject::Create("Dummy")->AddComponent<Target>();
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"at": 0.5, "call": "Take", "object": "Dummy", "arg": 7},
        {"at": 0.5, "call": "Take", "object": "Nobody", "arg": 1}
    ]})")));
    // Frames are a sixtieth of a second apart and the first is at time 0, so the 29th is at 28/60,
    // about 0.47 s, still short of 0.5. Two more reach 30/60, exactly 0.5 s, where the step is
    // due.
    Frames(29);
    EXPECT_EQ(t->taken, 0);
    Frames(2);
    EXPECT_EQ(t->taken, 7);
    EXPECT_EQ(Log::WarningCount(), 1);  // no object named Nobody
    EXPECT_EQ(ScriptDriver::Pending(), 0u);
}

TEST_F(ScriptCallTest, AWholeNumberParameterTakesOnlyFloatsThatFitAnInt) {
    auto* t = GameObject::Create("Dummy")->AddComponent<Tally>();
    // The fraction of 7.9 is dropped, giving 7. The lowest int is a power of two and exact as a
    // float, and 2147483520 is the largest float below 2147483648, so both ends fit. From
    // 2147483648 up a cast to int would be undefined behaviour, so those values must be refused
    // before the cast; the integer 3000000000 is refused like the floats.
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"frame": 1, "call": "Take", "object": "Dummy", "arg": 7.9},
        {"frame": 1, "call": "Take", "object": "Dummy", "arg": -2147483648.0},
        {"frame": 1, "call": "Take", "object": "Dummy", "arg": 2147483520.0},
        {"frame": 1, "call": "Take", "object": "Dummy", "arg": 2147483648.0},
        {"frame": 1, "call": "Take", "object": "Dummy", "arg": -3.4e38},
        {"frame": 1, "call": "Take", "object": "Dummy", "arg": 3.4e38},
        {"frame": 1, "call": "Take", "object": "Dummy", "arg": 3000000000}
    ]})")));
    Frames(3);
    // Four of the seven calls are refused without reaching the method, and the three that fit
    // arrive in file order.
    EXPECT_EQ(t->got, (std::vector<int>{7, std::numeric_limits<int>::min(), 2147483520}));
    EXPECT_EQ(Log::WarningCount(), 1);  // the refusals, said once
    EXPECT_EQ(ScriptDriver::Pending(), 0u);
}

TEST_F(ScriptCallTest, MalformedCallsRefuseTheWholeScript) {
    const char* bad[] = {
        R"([{"at": 1, "call": "Take"}])",
        R"([{"at": 1, "call": "Take", "object": ""}])",
        R"([{"at": 1, "call": "Take", "object": "Dummy", "arg": [1, 2]}])",
        R"([{"at": 1, "call": "", "object": "Dummy"}])",
        R"([{"at": 1, "call": "Take", "object": "Dummy", "arg": 1e39}])",  // past any float
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Nothing may stay queued after a refusal, or half of a faulty script would still run.
        // 1e39 is a valid double but above the float limit of about 3.4e38, so it is caught here
        // and not at call time.
        EXPECT_FALSE(ScriptDriver::Load(Json::parse(text)));
        EXPECT_EQ(ScriptDriver::Pending(), 0u);
    }
}

TEST_F(ScriptCallTest, SpawnBuildsATemplateAndPlaceMovesAnObject) {
    GameObject::Create("Walker");
    // The spawns run a frame before the places, because a place step looks its object up by name
    // and Fixture doesn't exist until then. Yaw is in degrees about the y axis.
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"frame": 1, "spawn": "Marker", "name": "Fixture", "position": [4, 0, 2], "yaw": 90},
        {"frame": 1, "spawn": "Marker", "position": [0, 0, 0]},
        {"frame": 2, "place": "Walker", "position": [1, 30, -2], "yaw": 180},
        {"frame": 2, "place": "Fixture", "position": [5, 1, 2]},
        {"frame": 2, "spawn": "NoSuchTemplate", "position": [0, 0, 0]},
        {"frame": 2, "place": "Nobody", "position": [0, 0, 0]}
    ]})")));
    Frames(4);
    GameObject* fixture = GameObject::Find("Fixture");
    ASSERT_NE(fixture, nullptr);
    EXPECT_NE(GameObject::Find("Marker"), nullptr);  // no "name": the template's own
    // Placing keeps the rotation the spawn gave when no yaw is given.
    EXPECT_NEAR(Distance(fixture->transform()->position(), {5, 1, 2}), 0, 1e-4);
    EXPECT_NEAR(fixture->transform()->eulerAngles().y, 90, 1e-3);
    GameObject* walker = GameObject::Find("Walker");
    EXPECT_NEAR(Distance(walker->transform()->position(), {1, 30, -2}), 0, 1e-4);
    EXPECT_NEAR(walker->transform()->eulerAngles().y, 180, 1e-3);
    // The missing template and the missing object count one each. Neither stops the steps beside
    // it.
    EXPECT_EQ(ScriptDriver::FailedSteps(), 2);
}

TEST_F(ScriptCallTest, MalformedSpawnsAndPlacesRefuseTheWholeScript) {
    // A position is required and must be exactly three numbers. The name and yaw may be left out,
    // but a wrong one is an error and not a reason to fall back to a default.
    const char* bad[] = {
        R"([{"at": 1, "spawn": "Marker"}])",
        R"([{"at": 1, "spawn": "Marker", "position": [1, 2]}])",
        R"([{"at": 1, "spawn": "Marker", "position": [1, 2, "x"]}])",
        R"([{"at": 1, "spawn": "Marker", "position": [1, 2, 3], "name": ""}])",
        R"([{"at": 1, "spawn": "Marker", "position": [1, 2, 3], "yaw": "east"}])",
        R"([{"at": 1, "place": "", "position": [1, 2, 3]}])",
        R"([{"at": 1, "place": 7, "position": [1, 2, 3]}])",
        R"([{"at": 1, "place": "Walker"}])",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ScriptDriver::Load(Json::parse(text)));
        EXPECT_EQ(ScriptDriver::Pending(), 0u);
    }
}
