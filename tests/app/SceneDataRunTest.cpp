// Shipped templates survive a write and a reload unchanged, and the real executable runs
// through bad scene data: the load goes on, every report names its file and place.
#include "SkylineRun.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

namespace fs = std::filesystem;
using namespace engine;

// Checks scene data from two sides: inside this process, by building a template, writing it to
// JSON and building it again from that, and from outside, by launching the game on a copy of the
// assets with broken files added. The first test works on the one shared Runtime and the log's
// running totals, so it resets the Runtime before and after. Activation stays deferred until both
// trees are written, and is restored before they are destroyed and a frame is run.
TEST(TemplateRoundTrip, EveryShippedTemplateWritesAndReloadsTheSame) {
    Log::SetQuiet(true);
    Runtime& rt = Runtime::Get();
    rt.Reset();
    Assets::SetRoot(SKYLINE_ASSETS_DIR);
    auto templates = Assets::IndexFolder("templates");
    ASSERT_FALSE(templates.empty());
    for (auto& [name, path] : templates) {
        SCOPED_TRACE(name);
        // Built but not woken: what is compared is the data, not what Awake makes of it.
        rt.deferActivation = true;
        GameObject* loaded = Assets::Instantiate(name);
        ASSERT_NE(loaded, nullptr);
        Json first;
        Assets::WriteTree(loaded, first);
        // The counts are totals since earlier loads, so they are taken here to charge the second
        // build with its own reports alone.
        int warnings = Log::WarningCount(), errors = Log::ErrorCount();
        // BuildObjects takes a list of objects, so the single tree is wrapped in an array and one
        // root is expected back.
        auto again = Assets::BuildObjects(Json::array({first}), "written " + name, rt.activeSceneHandle());
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(Log::WarningCount(), warnings);
        EXPECT_EQ(Log::ErrorCount(), errors);
        Json second;
        Assets::WriteTree(again[0], second);
        EXPECT_TRUE(first == second) << Json::diff(first, second).dump(1);
        rt.deferActivation = false;
        Destroy(loaded);
        Destroy(again[0]);
        rt.RunFrames(1);
    }
    rt.Reset();
}

using SceneDataRunTest = SkylineRunTest;

TEST_F(SceneDataRunTest, BadSceneDataIsReportedWithItsPlaceAndTheRunGoesOn) {
    fs::copy(SKYLINE_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
    // Echo holds itself twice, so following the references would double the objects at each level:
    // 2, 4, 8 and so on without end. The temporary stream closes with the statement, so the file
    // is complete before the game starts.
    std::ofstream(dir / "assets" / "templates" / "Echo.json")
        << R"({"name": "Echo", "children": [{"template": "Echo"}, {"template": "Echo"}]})";
    // 1e308 is a valid double but far above the largest float, about 3.4e38, while 2.5 is in range
    // but not whole, so the two font sizes meet different checks.
    std::ofstream(dir / "assets" / "scenes" / "Bad.json") << R"({"format": 1, "objects": [
        {"name": 5, "components": [{"type": "Text", "fontSize": 1e308}]},
        {"template": "Echo"},
        {"name": "Label", "components": [{"type": "Text", "fontSize": 2.5, "text": "ok"}]}
    ]})";
    std::ofstream(dir / "assets" / "scenes" / "Newer.json") << R"({"format": 99, "objects": []})";
    // A key, not a named button: nothing in this scene reads "Jump", and a press nobody reads fails.
    std::string script = WriteFile("s.json", R"({"steps": [{"at": 0.2, "keyHold": "Space", "for": 0.1}]})");
    ASSERT_EQ(Run("--assets " + (dir / "assets").string() + " --scene Bad --frames 30 --script " + script +
                  " --report " + (dir / "r.json").string()),
              0);
    auto report = ReadJson("r.json");
    EXPECT_EQ(report["frames"], 30);
    // A lower bound, since the four messages looked for below are the least expected and the
    // second Echo child may add its own.
    EXPECT_GE(report["warnings"].get<int>(), 4);
    std::ifstream in(dir / "out.txt");
    std::stringstream out;
    out << in.rdbuf();
    for (const char* said : {"Bad: objects[0].name: expected a string",
                             "Bad: objects[0].components[0].fontSize: number out of range",
                             "Echo.json: children[0]: template cycle Echo -> Echo",
                             "Bad: objects[2].components[0].fontSize: expected a whole number"})
        EXPECT_NE(out.str().find(said), std::string::npos) << said << "\n" << out.str();
    // Unlike a bad value, which is reported and passed over, a format number above the supported
    // one fails the launch.
    EXPECT_NE(Run("--assets " + (dir / "assets").string() + " --scene Newer --frames 5"), 0);
    std::ifstream in2(dir / "out.txt");
    std::stringstream out2;
    out2 << in2.rdbuf();
    EXPECT_NE(out2.str().find("Newer: format 99 is newer than this build reads (1)"), std::string::npos) << out2.str();
}
