// The real executable, headless, in a small shooting range: the script enters shooting mode,
// aims and fires at a test enemy, a wooden crate and a breakable crate, reloads from the stored ammunition,
// switches guns and leaves the scene. The report shows every ray with its damage, the reticle
// colour over each target, and the stored counts in the SQLite file are the start minus the
// shots fired.
#include "SkylineRun.hpp"

#include "engine/PrefStore.hpp"

#include <map>
#include <string>

namespace {

class ShootingRangeRunTest : public SkylineRunTest {
protected:
    // The game's data with the range scene beside it.
    std::string Assets() {
        const std::filesystem::path assets = dir / "assets";
        std::filesystem::copy(SKYLINE_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(std::filesystem::path(SKYLINE_FIXTURES_DIR) / "weapons/scenes/ShootingRange.json",
                                   assets / "scenes/ShootingRange.json");
        return assets.string();
    }
};

TEST_F(ShootingRangeRunTest, FiresReloadsSwitchesAndSavesWhatIsLeft) {
    // The rifle was bought in an earlier run; the machine gun is the first of the rack.
    SaveInts({{"GunUnlocked19", 1}});
    const std::string script = WriteFile("play.json", R"({"steps": [
        {"at": 0.5, "call": "EnableShootingMode", "object": "PlayerCharacter"},
        {"at": 3.0, "hold": "Aim", "for": 3.2},
        {"at": 3.0, "hold": "Fire", "for": 1.0},
        {"frame": 260, "axis": "Mouse X", "value": 90},
        {"frame": 261, "axis": "Mouse X", "value": 0},
        {"at": 4.6, "hold": "Fire", "for": 0.8},
        {"frame": 340, "axis": "Mouse X", "value": 180},
        {"frame": 341, "axis": "Mouse X", "value": 0},
        {"at": 5.8, "hold": "Fire", "for": 0.3},
        {"at": 6.4, "hold": "Reload", "for": 0.1},
        {"at": 8.2, "press": "Select Next Weapon"},
        {"at": 11.0, "hold": "Aim", "for": 0.8},
        {"at": 11.0, "hold": "Fire", "for": 0.6},
        {"at": 12.5, "call": "LoadSceneByName", "object": "Exit", "arg": "Test"}
    ]})");
    ASSERT_EQ(Run("--seconds 14.5 --seed 7 --assets " + Assets() + " --scene ShootingRange --script " + script +
                  " --report " + (dir / "r.json").string()),
              0)
        << std::ifstream(dir / "out.txt").rdbuf();
    const engine::Json r = ReadJson("r.json");
    ASSERT_EQ(r["scene"], "Test") << "the range was left";
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["warnings"], 0);

    // Shots per gun, each with the clip and the count after it.
    std::map<std::string, int> shots;
    for (const auto& e : Events(r, "shot fired")) ++shots[e["detail"]["gun"].get<std::string>()];
    EXPECT_GE(shots["MachineGun"], 12);
    EXPECT_GE(shots["AssaultRifle"], 3);

    // Every ray that hit: the enemy loses 50 a ray; the crate is hit too.
    int enemyHits = 0, crateHits = 0, propHits = 0, lastHealth = 1000;
    for (const auto& e : Events(r, "ray hit")) {
        const engine::Json& target = e["detail"]["target"];
        EXPECT_TRUE(e["detail"].contains("damage"));
        EXPECT_TRUE(e["detail"]["player"].contains("state"));
        if (target["name"] == "TargetEnemy") {
            ++enemyHits;
            const int health = target["health"].get<int>();
            EXPECT_EQ(lastHealth - health, static_cast<int>(e["detail"]["damage"].get<double>()));
            lastHealth = health;
        } else if (target["name"] == "Crate") {
            ++crateHits;
            EXPECT_EQ(target["tag"], "Wood");
            EXPECT_EQ(e["detail"]["applied"], false) << "wood takes no damage";
        } else if (target["name"] == "BreakableCrate") {
            ++propHits;
            EXPECT_EQ(e["detail"]["applied"], true);
        }
    }
    EXPECT_GE(enemyHits, 8);
    EXPECT_GE(crateHits, 4);
    EXPECT_EQ(propHits, 1) << "the first ray breaks the prop, the next ones pass where it stood";
    const auto broken = Events(r, "prop broken");
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0]["detail"]["by"], "PlayerCharacter");
    // One ray a shot: each hit something (the debris of the prop too) or missed.
    EXPECT_EQ(Events(r, "ray hit").size() + Events(r, "ray missed").size(),
              static_cast<size_t>(shots["MachineGun"] + shots["AssaultRifle"]));

    // The reticle is red over the enemy and white over the crate.
    bool red = false, white = false;
    for (const auto& e : Events(r, "reticle changed")) {
        const engine::Json& d = e["detail"];
        if (d["colour"] == "red" && d["target"]["name"] == "TargetEnemy") red = true;
        if (d["colour"] == "white" && d.contains("target") && d["target"]["name"] == "Crate") white = true;
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(white);

    // Reloads from the stored ammunition: the first fills the clip, the manual one tops it up.
    const auto reloads = Events(r, "gun reloaded");
    ASSERT_GE(reloads.size(), 3u);
    EXPECT_EQ(reloads[0]["detail"]["gun"], "MachineGun");
    EXPECT_EQ(reloads[0]["detail"]["clip"], 20);
    EXPECT_EQ(reloads[0]["detail"]["count"], 100);
    EXPECT_EQ(reloads[1]["detail"]["clip"], 20);
    EXPECT_EQ(reloads[1]["detail"]["count"], reloads[0]["detail"]["count"].get<int>() - shots["MachineGun"]);
    EXPECT_EQ(reloads[2]["detail"]["gun"], "AssaultRifle");

    // The switch shows the rifle's ammunition: 80 bullets in clips of 30.
    const auto switches = Events(r, "gun switched");
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0]["detail"]["gunId"], 19);
    EXPECT_EQ(switches[0]["detail"]["ammoText"], "20/2");

    // What was left, in the SQLite file.
    engine::PrefStore store;
    ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
    EXPECT_EQ(store.GetInt("_5p56mm", -1), 100 - shots["MachineGun"]);
    EXPECT_EQ(store.GetInt("_7p62mm", -1), 80 - shots["AssaultRifle"]);
    EXPECT_EQ(store.GetInt("currentGun", -1), 19);
    store.Close();
}

}  // namespace
