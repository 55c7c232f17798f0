#include "EngineTestSupport.hpp"

#include "engine/Reflect.hpp"
#include "engine/ScriptDriver.hpp"

using namespace engine;

class Target : public Component {
    SKY_COMPONENT(Target, Component)
public:
    int taken = 0;
    void Take(int amount) { taken += amount; }
};
SKY_DEFINE_COMPONENT(Target) { r.Method("Take", &Target::Take); }

class ScriptCallTest : public EngineTest {
protected:
    void TearDown() override {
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
    Frames(29);
    EXPECT_EQ(t->taken, 0);
    Frames(2);
    EXPECT_EQ(t->taken, 7);
    EXPECT_EQ(Log::WarningCount(), 1);  // no object named Nobody
    EXPECT_EQ(ScriptDriver::Pending(), 0u);
}

TEST_F(ScriptCallTest, MalformedCallsRefuseTheWholeScript) {
    const char* bad[] = {
        R"([{"at": 1, "call": "Take"}])",
        R"([{"at": 1, "call": "Take", "object": ""}])",
        R"([{"at": 1, "call": "Take", "object": "Dummy", "arg": [1, 2]}])",
        R"([{"at": 1, "call": "", "object": "Dummy"}])",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ScriptDriver::Load(Json::parse(text)));
        EXPECT_EQ(ScriptDriver::Pending(), 0u);
    }
}
