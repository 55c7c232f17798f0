// The real executable in the city with what the physics cannot hold: one building's scale made
// 1e38 in the level file, and a script placing the player (and spawning a crate) at 3e38. Each
// once ended in a corrupted heap; now the run goes on with one warning naming each object.
#include "SkylineRun.hpp"

#include <string>

namespace fs = std::filesystem;

using WorldBoundRunTest = SkylineRunTest;

namespace {

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(WorldBoundRunTest, NumbersBeyondTheWorldBoundAreKeptOutWithOneWarning) {
    const std::string level1 = R"("prefs": {"CurrentLevel": 1, "LevelUnlocked": 2})";
    const struct Row {
        const char* name;
        std::string building;  // the changed text of the level's first building of that scale
        std::string steps;
        std::string warned;  // the one line said about it
    } rows[] = {
        {"a building scaled to 1e38 in the level", R"("scale":[1e38,42.46,41.77])", "",
         "[Building] Physics: its collider"},
        {"the player placed at 3e38 by a script", "",
         R"({"at": 0.5, "place": "PlayerCharacter", "position": [3e38, 3e38, 3e38]},
            {"at": 0.6, "spawn": "BreakableCrate", "name": "FarCrate", "position": [3e38, 0, 0]},
            {"at": 1.5, "place": "PlayerCharacter", "position": [29.6, 41.7, 40.4], "yaw": 180})",
         "[PlayerCharacter] Physics: the place of its body"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string assets;
        if (!row.building.empty()) {
            fs::remove_all(dir / "assets");
            fs::copy(SKYLINE_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
            const fs::path level = dir / "assets" / "templates" / "levels" / "GenericLevel.json";
            std::string text = ReadText(level);
            const std::string was = R"("position":[-60.69,21.38,156.23],"scale":[26.81,42.46,41.77])";
            const size_t at = text.find(was);
            ASSERT_NE(at, std::string::npos);
            text.replace(at + was.find("\"scale\""), was.size() - was.find("\"scale\""), row.building);
            std::ofstream(level, std::ios::trunc) << text;
            assets = " --assets " + (dir / "assets").string();
        }
        const std::string script = WriteFile("s.json", "{" + level1 + ", \"steps\": [" + row.steps + "]}");
        ASSERT_EQ(Run("--seed 3 --seconds 3" + assets + " --script " + script + " --report " + (dir / "r.json").string()),
                  0)
            << Output();
        const engine::Json r = ReadJson("r.json");
        EXPECT_EQ(r["scriptFailedSteps"], 0);
        EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
        EXPECT_EQ(Count(Output(), row.warned), 1) << Output();
    }
}
