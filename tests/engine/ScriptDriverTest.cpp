/*
 * Runs scripts through ScriptDriver and checks order, timing, failure counts and saved
 * preferences. A test loads JSON, advances frames, then reads the result from a recorder
 * component, the input state, the log or the preference store. Steps can be due by frame or by
 * time, and the driver has to merge both kinds into one order. Driver, input and store are shared
 * by the whole process, so tests clean up what they leave there.
 */
#include "EngineTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Reflect.hpp"
#include "engine/ScriptDriver.hpp"

#include <filesystem>
#include <string>

using namespace engine;

namespace {

class ScriptStepRecorder : public Component {
    SKY_COMPONENT(ScriptStepRecorder, Component)
public:
    std::vector<int> got;
    void Note(int v) { got.push_back(v); }
};

}  // namespace
// The number given to Note is the step's own mark, so the recorded list shows both which steps ran
// and in what order.
SKY_DEFINE_COMPONENT(ScriptStepRecorder) { r.Method("Note", &ScriptStepRecorder::Note); }

class ScriptDriverTest : public EngineTest {
protected:
    void TearDown() override {
        ScriptDriver::Clear();
        EngineTest::TearDown();
    }
    // Builds count steps that are all due at the same moment, each with its index as argument. The
    // inner braces are key and value pairs, which the JSON library turns into one object per step.
    static Json Calls(int count, double at) {
        Json steps = Json::array();
        for (int i = 0; i < count; ++i) steps.push_back({{"at", at}, {"call", "Note"}, {"object", "Rec"}, {"arg", i}});
        return {{"steps", steps}};
    }
};

TEST_F(ScriptDriverTest, ThousandsOfStepsRunOnceEachInFileOrder) {
    auto* rec = GameObject::Create("Rec")->AddComponent<ScriptStepRecorder>();
    // Twenty thousand steps due in the same frame, then frame and timed steps mixed.
    ASSERT_TRUE(ScriptDriver::Load(Calls(20000, 0.1)));
    // The eighth frame is at 7/60, about 0.117 s, so it is the first past 0.1 s with one to spare
    // for nobody: all twenty thousand steps must run within a single frame's turn.
    Frames(8);
    ASSERT_EQ(rec->got.size(), 20000u);
    // Uses ASSERT so that a wrong order stops at the first mismatch and doesn't print thousands of
    // failures.
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(rec->got[i], i);
    EXPECT_EQ(ScriptDriver::Pending(), 0u);

    rec->got.clear();
    // The file order is scrambled on purpose. Frame 4 comes well before 0.5 s, so the frame steps
    // run ahead of the two timed ones, and those two share a time and must keep their file order,
    // 3 before 4.
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"at": 0.5, "call": "Note", "object": "Rec", "arg": 3},
        {"frame": 4, "call": "Note", "object": "Rec", "arg": 2},
        {"frame": 1, "call": "Note", "object": "Rec", "arg": 1},
        {"at": 0.5, "call": "Note", "object": "Rec", "arg": 4},
        {"at": 0.0, "call": "Note", "object": "Rec", "arg": 0}
    ]})")));
    Frames(40);
    EXPECT_EQ(rec->got, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ScriptDriverTest, HoldsReleaseAfterTheirTime) {
    // Fire is held from 0.1 to 0.6 s and Jump from 0.2 to 0.3 s. Jump starts later but ends first,
    // so releases must follow their own end times and not the order in which the holds began.
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"at": 0.1, "hold": "Fire", "for": 0.5},
        {"at": 0.2, "hold": "Jump", "for": 0.1}
    ]})")));
    Frames(10);  // 0.15 s
    EXPECT_TRUE(Input::GetButton("Fire"));
    Frames(10);  // 0.32 s: Jump came and went
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetButton("Fire"));
    Frames(20);  // 0.65 s
    EXPECT_FALSE(Input::GetButton("Fire"));
    EXPECT_EQ(ScriptDriver::Pending(), 0u);
}

TEST_F(ScriptDriverTest, StepsThatFindNothingAreCountedAndSaidOnce) {
    GameObject::Create("Rec")->AddComponent<ScriptStepRecorder>();
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"at": 0, "tap": "NoSuchButton"},
        {"at": 0.1, "tap": "NoSuchButton"},
        {"at": 0.15, "tap": "NoSuchButton"},
        {"at": 0.1, "call": "Note", "object": "Nobody", "arg": 1},
        {"at": 0.2, "call": "NoSuchMethod", "object": "Rec"},
        {"at": 0.2, "call": "Note", "object": "Rec", "arg": 1}
    ]})")));
    Frames(20);
    // Three taps, the call to a missing object and the call to a missing method make five. The
    // last step finds its target and isn't counted.
    EXPECT_EQ(ScriptDriver::FailedSteps(), 5);
    // One line for the three taps of the same name, one for each call.
    EXPECT_EQ(Log::WarningCount(), 3) << "later taps of the same name say nothing new";
    ScriptDriver::Clear();
    EXPECT_EQ(ScriptDriver::FailedSteps(), 0);
}

TEST_F(ScriptDriverTest, PrefsBlockSetsSavedKeysByType) {
    // The process id keeps test runs side by side out of each other's folder. Removing the folder
    // first clears what an earlier run with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() / ("skyline-script-prefs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(PrefStore::Global().Open((dir / "prefs.sqlite").string()));
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(
        R"({"prefs": {"CurrentLevel": 1, "Volume": -12.5, "Name": "Ray"}, "steps": []})")));
    // The store must be open and the script loaded by now, since this call carries the parsed
    // block over into the store. The JSON type picks the kind of value: 1 is read back as an int,
    // -12.5 as a float and "Ray" as a string.
    ScriptDriver::ApplyPrefs();
    EXPECT_EQ(PrefStore::Global().GetInt("CurrentLevel", 0), 1);
    EXPECT_FLOAT_EQ(PrefStore::Global().GetFloat("Volume", 0.f), -12.5f);
    EXPECT_EQ(PrefStore::Global().GetString("Name", ""), "Ray");
    // The database file lies in the temporary folder, so the store is closed before that folder is
    // removed. The store is global, and the keys set here must not reach other tests.
    PrefStore::Global().Close();
    PrefStore::Global().DeleteAll();
    std::filesystem::remove_all(dir);

    // Values the store cannot hold refuse the whole script.
    for (const char* bad : {R"({"prefs": [1], "steps": []})", R"({"prefs": {"A": true}, "steps": []})",
                            R"({"prefs": {"A": 1e40}, "steps": []})", R"({"prefs": {"A": [1]}, "steps": []})",
                            R"({"prefs": {"": 1}, "steps": []})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ScriptDriver::Load(Json::parse(bad)));
    }
}
