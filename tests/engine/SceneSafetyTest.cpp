// Bad scene data and failing hooks: the load goes on, the report names the place, the
// default stands, and a failing component is the only thing switched off.
#include "EngineTestSupport.hpp"
#include "SceneDataFiles.hpp"

#include "engine/Reflect.hpp"
#include "engine/SceneManager.hpp"

#include <stdexcept>

using namespace engine;

namespace {

// No enumerator is zero, so a gear that was zeroed by mistake differs from the default Low, and 7
// is a number that names nothing.
enum class Gear { Low = 1, High = 2 };

// Carries one field of each kind the loader must check. The plain fields start at values other
// than zero, so a test can tell a default that was kept from a field that was cleared or half
// written.
class Gauge : public Component {
    SKY_COMPONENT(Gauge, Component)
public:
    int fontSize = 14;
    unsigned char level = 3;
    int64_t big = 5;
    float ratio = 0.5f;
    Gear gear = Gear::Low;
    Vector3 offset{1, 2, 3};
    Ref<GameObject> target;
    TemplateRef spawns;
    Event<> fired;
};
SKY_DEFINE_COMPONENT(Gauge) {
    // Ties the enum to the names scene files may use. "High" then loads as Gear::High, while
    // "Reverse" is reported as an unknown name and 7 as no value of the enum.
    RegisterEnum<Gear>({{"Low", Gear::Low}, {"High", Gear::High}});
    r.Field("fontSize", &Gauge::fontSize);
    r.Field("level", &Gauge::level);
    r.Field("big", &Gauge::big);
    r.Field("ratio", &Gauge::ratio);
    r.Field("gear", &Gauge::gear);
    r.Field("offset", &Gauge::offset);
    r.Field("target", &Gauge::target);
    r.Field("spawns", &Gauge::spawns);
    r.Field("fired", &Gauge::fired);
}

// Throws from the hook its "where" names; counts the calls that got through.
class Thrower : public Component {
    SKY_COMPONENT(Thrower, Component)
public:
    // The loader has to fill this before it calls Awake. Awake already compares it, so a later
    // fill would let the "Awake" row pass through without a throw.
    std::string where;
    int updates = 0;
    void Awake() override { Maybe("Awake"); }
    void Start() override {
        // Runs before the coroutine is started, so a throw here leaves no routine behind. The
        // "Start" row then yields a report for Start alone.
        Maybe("Start");
        StartCoroutine(Run());
    }
    void Update() override {
        Maybe("Update");
        // Reached only when Maybe returns, so a frame whose Update throws isn't counted.
        updates++;
    }
    void Fire() { Maybe("Fire"); }

private:
    // Compares text, not pointers, because where is a std::string. One loaded word thus picks the
    // single place that throws, and the message repeats that word for the test to look for.
    void Maybe(const char* hook) {
        if (where == hook) throw std::runtime_error(std::string("boom in ") + hook);
    }
    Routine Run() {
        // Waits a frame first, so the throw comes when the scheduler resumes the routine and not
        // from inside Start. Without the wait, the routine's failure could be mistaken for one in
        // Start.
        co_await NextFrame();
        Maybe("routine");
    }
};
SKY_DEFINE_COMPONENT(Thrower) {
    r.Field("where", &Thrower::where);
    r.Method("Fire", &Thrower::Fire);
}

// The healthy neighbour on the same object. Its count keeps rising only if the object and the
// frame loop outlive another component's exception.
class Counter : public Component {
    SKY_COMPONENT(Counter, Component)
public:
    int updates = 0;
    void Update() override { updates++; }
};
SKY_DEFINE_COMPONENT(Counter) {}

class SceneSafetyTest : public SceneFileTest {
protected:
    void TearDown() override {
        // The cap is static and outlasts a test. It is put back here as well as in the test that
        // lowers it, because a failed ASSERT leaves that test early and later ones would build
        // under a cap of 50.
        Assets::SetObjectCap(0);
        SceneFileTest::TearDown();
    }
};

// One bad value per row: the field keeps its default and the report names file and path.
TEST_F(SceneSafetyTest, BadValuesKeepTheDefaultAndNameTheirPlace) {
    struct Case {
        const char* field;
        const char* json;
        const char* says;
    };
    // Many rows would pass unnoticed through a bare cast: 300 in an unsigned char becomes 44, -1
    // becomes 255, and 4294967296 cut to 32 bits becomes 0. 1e19 lies above the int64_t limit of
    // about 9.22e18, and 1e308 is a valid double that no finite float can hold.
    const Case cases[] = {
        {"fontSize", "1e308", "out of range"},
        {"fontSize", "2.5", "whole number"},
        {"fontSize", "4294967296", "out of range"},
        {"fontSize", "18446744073709551615", "out of range"},
        {"fontSize", "\"big\"", "expected a number"},
        {"level", "300", "out of range"},
        {"level", "-1", "out of range"},
        {"big", "1e19", "out of range"},
        {"ratio", "1e308", "out of range"},
        {"gear", "7", "no enumeration value"},
        {"gear", "\"Reverse\"", "unknown name"},
        {"offset", "[1e300, 0, 0]", "expected [x, y, z]"},
        {"target", "5", "expected a reference"},
        {"target", "\"@nobody\"", "broken reference"},
        {"fired", "[{\"target\": \"@Dial\", \"method\": \"X\", \"arg\": 1e300}]", "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        // Dropping the earlier messages keeps a report from one row from satisfying the next,
        // since several rows share a field and a reason.
        said.clear();
        Log::ResetCounts();
        // Each row writes the same template name again, so the build has to use the new text and
        // not what an earlier row left.
        files.Write("templates/Dial.json", std::string(R"({"name": "Dial", "components": [{"type": "Gauge", ")") +
                                               c.field + "\": " + c.json + "}]}");
        GameObject* go = Assets::Instantiate("Dial");
        ASSERT_NE(go, nullptr);
        auto* g = go->GetComponent<Gauge>();
        ASSERT_NE(g, nullptr);
        // All the plain fields are compared in each row, not just the bad one, so a refused value
        // can't spill into a neighbour unseen.
        EXPECT_EQ(g->fontSize, 14);
        EXPECT_EQ(g->level, 3);
        EXPECT_EQ(g->big, 5);
        EXPECT_FLOAT_EQ(g->ratio, 0.5f);
        EXPECT_EQ(g->gear, Gear::Low);
        EXPECT_EQ(g->offset, Vector3(1, 2, 3));
        EXPECT_TRUE(Said({"Dial.json", std::string("components[0].") + c.field, c.says})) << AllSaid();
        Destroy(go);
        Frames(1);
    }
}

// Whole numbers reach integer fields in any JSON spelling; the limits of the type are kept.
TEST_F(SceneSafetyTest, WholeNumbersInEverySpellingLoad) {
    struct Case {
        const char* json;
        int fontSize;
    };
    // "3.0" and "1e3" parse as floating point yet hold whole numbers, so the loader must judge the
    // value and not the JSON type. 2147483647 is the largest int and must load exactly, which a
    // trip through float would spoil by rounding it to 2147483648.
    const Case cases[] = {{"3.0", 3}, {"-7", -7}, {"2147483647", 2147483647}, {"1e3", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Log::ResetCounts();
        files.Write("templates/Dial.json",
                    std::string(R"({"name": "Dial", "components": [{"type": "Gauge", "fontSize": )") + c.json + "}]}");
        GameObject* go = Assets::Instantiate("Dial");
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->GetComponent<Gauge>()->fontSize, c.fontSize);
        EXPECT_EQ(Log::WarningCount(), 0);
        Destroy(go);
        Frames(1);
    }
}

TEST_F(SceneSafetyTest, BadObjectKeysAreReportedAndTheObjectStillLoads) {
    // The first object gets a wrong value for nearly every key but a good component list, so it
    // must still be built. The layer is 2 to the power 32 plus 3: cut to 32 bits it would load as
    // 3, where the test wants 0. The number 7 as a template and the bare string build nothing,
    // which leaves two roots out of four entries.
    files.Write("scenes/Odd.json", R"({"objects": [
        {"name": 5, "tag": [], "layer": 4294967299, "scale": 1e308, "id": 3, "children": {},
         "components": [{"type": "Counter"}]},
        {"template": 7},
        "not an object",
        {"name": "Fine"}
    ]})");
    ASSERT_TRUE(SceneManager::LoadScene("Odd"));
    Frames(1);
    auto roots = Runtime::Get().RootObjects();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name, "GameObject");
    EXPECT_EQ(roots[0]->layer, 0);
    EXPECT_EQ(roots[0]->transform()->localScale(), Vector3(1));
    EXPECT_NE(roots[0]->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(roots[1]->name, "Fine");
    for (const char* path : {"objects[0].name", "objects[0].tag", "objects[0].layer", "objects[0].scale",
                             "objects[0].id", "objects[0]: \"children\"", "objects[1]", "objects[2]"})
        EXPECT_TRUE(Said({"Odd", path})) << path << "\n" << AllSaid();
}

// A template that includes itself twice is refused at the first repeat, not grown without end.
TEST_F(SceneSafetyTest, TemplateCyclesAreReportedAndBuildNothingMore) {
    // Two self-references show that the refusal holds for each child: childCount must be 0, not 1.
    // Were they followed, every level would double the number of objects.
    files.Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}, {"template": "Loop"}]})");
    files.Write("templates/Ping.json", R"({"name": "Ping", "children": [{"template": "Pong"}]})");
    files.Write("templates/Pong.json", R"({"name": "Pong", "children": [{"template": "Ping"}]})");
    GameObject* loop = Assets::Instantiate("Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->transform()->childCount(), 0);
    EXPECT_TRUE(Said({"Loop.json", "children[0]", "template cycle Loop -> Loop"})) << AllSaid();
    // A longer loop: Ping builds Pong, and Pong's child is refused because Ping is still being
    // built further up. The check therefore needs the whole chain of open templates, not just the
    // direct parent.
    GameObject* ping = Assets::Instantiate("Ping");
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(Runtime::Get().ObjectCount(), 3u);  // Loop, Ping, Pong
    EXPECT_TRUE(Said({"Pong.json", "template cycle Ping -> Pong -> Ping"})) << AllSaid();
}

// A part that spawns, while playing, the template it was built inside would grow by a copy of
// everything each time: the reference is left out there, and kept where it builds no loop.
TEST_F(SceneSafetyTest, AReferenceToATemplateBeingBuiltAroundItIsLeftOut) {
    files.Write("templates/Dust.json", R"({"name": "Dust", "children": [{"template": "Track"}, {"template": "Track"}]})");
    files.Write("templates/Track.json", R"({"name": "Track", "children": [{"template": "Kart"}]})");
    files.Write("templates/Kart.json", R"({"name": "Kart", "components": [{"type": "Gauge", "spawns": "Dust"}]})");
    // Built alone, the chain is Track, then Kart. Dust isn't being built, so Kart may keep its
    // reference to it.
    GameObject* track = Assets::Instantiate("Track");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetComponentInChildren<Gauge>()->spawns.name, "Dust");
    EXPECT_FALSE(Said({"Kart.json", "spawn itself"})) << AllSaid();
    // The same Kart file is now reached through Dust, then Track, then Kart, so its reference
    // points back to an open template and is cleared. The outcome depends on the build at hand and
    // not on the file, so it can't be decided once per template. Both Karts must lose it.
    GameObject* dust = Assets::Instantiate("Dust");
    ASSERT_NE(dust, nullptr);
    auto gauges = dust->GetComponentsInChildren<Gauge>();
    ASSERT_EQ(gauges.size(), 2u);
    for (Gauge* g : gauges) EXPECT_FALSE(g->spawns.IsSet());
    EXPECT_TRUE(Said({"Kart.json", "spawns", "template Dust would spawn itself from inside"})) << AllSaid();
}

// Fan-out without a cycle: ten of ten of ten is stopped at the cap, reported once.
TEST_F(SceneSafetyTest, OneBuildMakesAtMostTheCapOfObjects) {
    files.Write("templates/Leaf.json", R"({"name": "Leaf"})");
    std::string tens = R"([{"template": "T"}, {"template": "T"}, {"template": "T"}, {"template": "T"},
        {"template": "T"}, {"template": "T"}, {"template": "T"}, {"template": "T"}, {"template": "T"}, {"template": "T"}])";
    auto with = [&](const std::string& t) {
        std::string s = tens;
        // Swaps the placeholder together with its quotes, three characters at a time, until none
        // is left. The loop ends only because the new name is not itself T; passing "T" would put
        // back what it had just replaced and run forever.
        for (size_t p; (p = s.find("\"T\"")) != std::string::npos;) s.replace(p, 3, "\"" + t + "\"");
        return s;
    };
    files.Write("templates/Mid.json", R"({"name": "Mid", "children": )" + with("Leaf") + "}");
    files.Write("templates/Top.json", R"({"name": "Top", "children": )" + with("Mid") + "}");
    // The full tree has 1 + 10 + 100 = 111 objects, so a cap of 50 cuts it partway. The root
    // counts towards the cap and the partial tree is still returned.
    Assets::SetObjectCap(50);
    GameObject* top = Assets::Instantiate("Top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Runtime::Get().ObjectCount(), 50u);
    int reports = 0;
    // Adds one for each message that mentions the cap. Every template left to build after the cap
    // is reached could repeat it, so the sum must be exactly 1.
    for (auto& m : said) reports += m.find("more than 50 objects") != std::string::npos;
    EXPECT_EQ(reports, 1) << AllSaid();
    Assets::SetObjectCap(0);
    Destroy(top);
    Frames(1);
    // With the cap put back, the same template gives all 111 objects. The exact count also shows
    // that the 50 from the first build are gone.
    ASSERT_NE(Assets::Instantiate("Top"), nullptr);
    EXPECT_EQ(Runtime::Get().ObjectCount(), 111u);
}

// Nesting far beyond any real tree: bounded and reported in every walk, never a stack overflow.
TEST_F(SceneSafetyTest, DeepNestingIsBoundedInEveryWalk) {
    const int n = 100000;
    // Builds the text in loops with the space reserved up front, so the helper itself neither
    // recurses nor keeps reallocating at a depth of 100000.
    auto nest = [n](const std::string& open, const std::string& leaf, const std::string& close) {
        std::string s;
        s.reserve((open.size() + close.size()) * n + leaf.size());
        for (int i = 0; i < n; ++i) s += open;
        s += leaf;
        for (int i = 0; i < n; ++i) s += close;
        return s;
    };
    files.Write("templates/Deep.json", R"({"name": "Deep", "children": [)" +
                                           nest(R"({"name": "N", "children": [)", R"({"name": "Leaf"})", "]}") + "]}");
    // Puts the deep value in three spots read in different ways: a reference field, an event's
    // target and the name in a template override. A bound in the walk over children alone would
    // not cover these.
    files.Write("templates/DeepRef.json",
                R"({"name": "DeepRef", "components": [{"type": "Gauge", "target": )" + nest(R"({"ref": )", "1", "}") +
                    R"(, "fired": [{"target": )" + nest("[", "1", "]") + R"(, "method": "X"}]}],
                    "children": [{"template": "Dial", "overrides": [{"path": "X", "name": )" + nest("[", "1", "]") +
                    "}]}]}");
    files.Write("templates/Dial.json", R"({"name": "Dial", "children": [{"name": "X"}]})");
    GameObject* deep = Assets::Instantiate("Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(Said({"Deep.json", "children[0]", "nest deeper than"})) << said.size();
    // The chain holds one object per level, so the object count also measures how deep the build
    // went.
    EXPECT_LE(Runtime::Get().ObjectCount(), static_cast<size_t>(Assets::kMaxNesting));
    GameObject* ref = Assets::Instantiate("DeepRef");
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(Said({"DeepRef.json", "components[0].target", "expected a reference"}));
    EXPECT_TRUE(Said({"DeepRef.json", "components[0].fired[0].target", "expected a reference"}));
    EXPECT_TRUE(Said({"DeepRef.json", "overrides[0].name", "expected a string"})) << AllSaid();
}

// Each row throws from one place; that component alone is switched off and the frame goes on.
TEST_F(SceneSafetyTest, AnExceptionDisablesOnlyTheComponentItLeftFrom) {
    // The first four rows throw while frames run. "Fire" throws only when the test calls it below,
    // through the event and by name.
    for (const char* hook : {"Awake", "Start", "Update", "routine", "Fire"}) {
        SCOPED_TRACE(hook);
        // Each row starts from an empty world, so Find can't return the Bomb of the row before,
        // whose Thrower is already disabled.
        Runtime::Get().Reset();
        said.clear();
        files.Write("scenes/Boom.json", std::string(R"({"objects": [{"name": "Bomb", "components": [
            {"type": "Thrower", "where": ")") + hook + R"("}, {"type": "Counter"},
            {"type": "Gauge", "fired": [{"target": "@Bomb", "component": "Thrower", "method": "Fire"}]}]}]})");
        ASSERT_TRUE(SceneManager::LoadScene("Boom"));
        Frames(1);
        GameObject* bomb = GameObject::Find("Bomb");
        ASSERT_NE(bomb, nullptr);
        bomb->GetComponent<Gauge>()->fired.Invoke();
        bomb->GetComponent<Thrower>()->Invoke("Fire", 0.f);
        // Leaves room for what comes late: the routine resumes a frame after Start, and the call
        // made by name has its turn. With the frame above that makes five, so a Counter that kept
        // running reaches at least 4.
        Frames(4);
        EXPECT_FALSE(bomb->GetComponent<Thrower>()->enabled());
        EXPECT_TRUE(bomb->GetComponent<Counter>()->enabled());
        EXPECT_GE(bomb->GetComponent<Counter>()->updates, 4);
        EXPECT_TRUE(Said({"[Bomb]", std::string("Thrower.") + hook, std::string("boom in ") + hook, "disabled"}))
            << AllSaid();
    }
}

TEST_F(SceneSafetyTest, DataFilePathsStayInsideTheAssets) {
    // A path is refused when it starts at the root or has ".." as a whole step, and a backslash
    // separates steps just as a slash does. Looking for two dots anywhere would be too strict:
    // "a..b.wav" is an ordinary file name and "./" stays in the same folder.
    for (const char* bad : {"../secret.wav", "/etc/passwd", "sounds/../../x.wav", "sounds\\..\\x.wav"})
        EXPECT_NE(Assets::CheckDataPath(bad), "") << bad;
    for (const char* good : {"", "sounds/shot.wav", "a..b.wav", "sounds/./x.wav"})
        EXPECT_EQ(Assets::CheckDataPath(good), "") << good;
}

}  // namespace
