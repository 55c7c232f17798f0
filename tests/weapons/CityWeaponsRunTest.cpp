// The real executable, headless, in the open-world city (a level-1 save with the rack's guns
// bought): on a paved plaza the player takes each gun variant from the rack, empties its clip
// at a practice enemy and reloads it its own way; burns practice enemies with the
// flamethrower, throws a molotov and sets off a remote bomb among them; from a roof fires a
// rocket that locks on to an enemy in the street and homes in on it; and chooses the
// two-handed gun on the weapon wheel. A second run buys a gun in the walk-in gun store with
// coins and takes ammunition from the ammunition store; the SQLite file keeps both.
#include "SkylineRun.hpp"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kScripts = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/");

std::vector<engine::Json> Events(const engine::Json& report, const std::string& what) {
    std::vector<engine::Json> out;
    for (const auto& e : report["events"])
        if (e["what"] == what) out.push_back(e);
    return out;
}

// Events about a gun (or hitting a target) by name.
std::map<std::string, int> CountBy(const engine::Json& report, const std::string& what, const char* key) {
    std::map<std::string, int> n;
    for (const auto& e : Events(report, what)) {
        const engine::Json& d = e["detail"];
        if (std::string(key) == "target")
            ++n[d["target"]["name"].get<std::string>()];
        else
            ++n[d[key].get<std::string>()];
    }
    return n;
}

void ExpectClean(const engine::Json& r) {
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["warnings"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
}

using CityWeaponsRunTest = SkylineRunTest;

TEST_F(CityWeaponsRunTest, EveryGunAndSpecialWeaponOfTheRackInTheCity) {
    ASSERT_EQ(Run("--seed 1 --seconds 89 --script " + kScripts + "city-weapons.json --report " + (dir / "r.json").string()),
              0)
        << Output();
    const engine::Json r = ReadJson("r.json");
    ExpectClean(r);

    // Each variant is taken from the rack, fires more than a clip and reloads at least twice
    // (the first reload of a gun shown empty, then the one after its clip ran out).
    const auto shots = CountBy(r, "shot fired", "gun");
    const auto reloads = CountBy(r, "gun reloaded", "gun");
    struct Gun {
        const char* name;
        int clip;
    } guns[] = {{"Rifle", 20}, {"Minigun", 50}, {"Revolver", 6}, {"Shotgun", 8}, {"SniperRifle", 5}, {"Thumper", 2}};
    std::map<std::string, bool> switched;
    for (const auto& e : Events(r, "gun switched")) switched[e["detail"]["gun"].get<std::string>()] = true;
    for (const Gun& g : guns) {
        SCOPED_TRACE(g.name);
        EXPECT_TRUE(switched[g.name]);
        EXPECT_GT(shots.count(g.name) ? shots.at(g.name) : 0, g.clip);
        EXPECT_GE(reloads.count(g.name) ? reloads.at(g.name) : 0, 2);
    }
    // Their own ways of reloading: the revolver's chambers, the shotgun's shells, the Thumper's barrels.
    EXPECT_GE(Events(r, "chamber loading").size(), 6u);
    EXPECT_FALSE(Events(r, "shells loaded").empty());
    EXPECT_FALSE(Events(r, "gun pumped").empty());
    EXPECT_FALSE(Events(r, "bolt cycled").empty());
    bool oneBarrel = false;
    for (const auto& e : Events(r, "reload started"))
        if (e["detail"]["gun"] == "Thumper" && e["detail"].contains("barrels") && e["detail"]["barrels"] == 2) oneBarrel = true;
    EXPECT_TRUE(oneBarrel);
    // The hitscan rays reach the practice enemies around the plaza; each event says who fired,
    // with state and place.
    int rayHits = 0;
    for (const auto& [who, n] : CountBy(r, "ray hit", "target")) rayHits += who.rfind("Target", 0) == 0 ? n : 0;
    EXPECT_GT(rayHits, 0);
    for (const auto& e : Events(r, "shot fired")) {
        ASSERT_TRUE(e["detail"]["player"].contains("state"));
        ASSERT_TRUE(e["detail"]["player"].contains("health"));
        ASSERT_EQ(e["detail"]["player"]["position"].size(), 3u);
    }

    // The flamethrower burns the practice enemies it sprays; one unit a frame of spraying.
    const auto started = Events(r, "flames started"), stopped = Events(r, "flames stopped");
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(stopped.size(), 1u);
    const int frames = stopped[0]["frame"].get<int>() - started[0]["frame"].get<int>();
    EXPECT_EQ(started[0]["detail"]["count"].get<int>() - stopped[0]["detail"]["count"].get<int>(), frames - 1)
        << "one unit in each frame from the first spray to the last";
    int burns = 0;
    for (const auto& [who, n] : CountBy(r, "flame hit", "target")) burns += who.rfind("Dummy", 0) == 0 ? n : 0;
    EXPECT_GT(burns, 0);

    // The molotov's bottle and the remote bomb burst into blasts that hurt the practice enemies.
    ASSERT_EQ(Events(r, "bottle thrown").size(), 1u);
    ASSERT_EQ(Events(r, "bottle burst").size(), 1u);
    ASSERT_EQ(Events(r, "bomb placed").size(), 1u);
    ASSERT_EQ(Events(r, "bomb armed").size(), 1u);
    ASSERT_EQ(Events(r, "bomb detonated").size(), 1u);
    const auto bomb = Events(r, "bomb burst");
    ASSERT_EQ(bomb.size(), 1u);
    EXPECT_NEAR(bomb[0]["time"].get<double>() - Events(r, "bomb detonated")[0]["time"].get<double>(), 0.8, 0.05);
    const auto blasts = Events(r, "blast exploded");
    ASSERT_GE(blasts.size(), 2u);
    for (const auto& b : blasts) EXPECT_GT(b["detail"]["struck"].get<int>(), 0) << b["detail"]["blast"];

    // The rocket: paid at the press, released 0.8 s later, locked on to the enemy in the street.
    const auto fired = Events(r, "rocket fired"), launched = Events(r, "missile launched");
    ASSERT_EQ(fired.size(), 1u);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_NEAR(launched[0]["time"].get<double>() - fired[0]["time"].get<double>(), 0.8, 0.03);
    EXPECT_EQ(launched[0]["detail"]["target"]["name"], "RocketTarget");
    ASSERT_EQ(Events(r, "missile burst").size(), 1u);
    bool hit = false;
    for (const auto& e : Events(r, "blast hit"))
        if (e["detail"]["target"]["name"] == "RocketTarget") {
            hit = true;
            EXPECT_EQ(e["detail"]["target"]["health"], 0);
        }
    EXPECT_TRUE(hit) << "the homing missile hit its target";

    // A self-propelled rocket flies into the practice enemy ahead and bursts into a blast.
    const auto rocket = Events(r, "rocket burst");
    ASSERT_EQ(rocket.size(), 1u);
    EXPECT_GT(rocket[0]["detail"]["position"][2].get<double>(), -167.0) << "it flew forward";
    EXPECT_GT(Events(r, "blast exploded").back()["detail"]["struck"].get<int>(), 0);

    // The weapon wheel puts the two-handed gun of its slot in hand.
    const auto chose = Events(r, "weapon wheel chose");
    ASSERT_EQ(chose.size(), 1u);
    EXPECT_EQ(chose[0]["detail"]["slot"], 2);
    const auto last = Events(r, "gun switched").back();
    EXPECT_EQ(last["detail"]["gunId"], 18);
    EXPECT_GT(last["time"].get<double>(), chose[0]["time"].get<double>());
}

TEST_F(CityWeaponsRunTest, AGunBoughtInTheStoreAndAmmunitionFromTheAmmoStoreStayInTheSaves) {
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    const int code = Run("--seed 7 --seconds 25 --script " + kScripts + "city-stores.json --report " + (dir / "r.json").string());
    unsetenv("SKYLINE_REACHABILITY");
    ASSERT_EQ(code, 0) << Output();
    const engine::Json r = ReadJson("r.json");
    ExpectClean(r);
    const auto granted = Events(r, "ammo granted");
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(granted[0]["detail"]["amount"], 15);
    // The store's places in order, each behind its fade.
    const char* places[] = {"store entered", "store counter opened", "gun bought", "gun equipped", "store counter closed",
                            "store left"};
    double before = 0;
    for (const char* p : places) {
        SCOPED_TRACE(p);
        const auto e = Events(r, p);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_GT(e[0]["time"].get<double>(), before);
        before = e[0]["time"].get<double>();
    }
    const auto bought = Events(r, "gun bought");
    EXPECT_EQ(bought[0]["detail"]["gun"], "Carbine");
    EXPECT_EQ(bought[0]["detail"]["coins"], 25000 - 1800);
    EXPECT_LT(Events(r, "store entered")[0]["detail"]["at"][1].get<double>(), -30) << "inside, below the lot";
    EXPECT_GT(Events(r, "store left")[0]["detail"]["at"][1].get<double>(), 0) << "back on the street";

    engine::PrefStore store;
    ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
    EXPECT_EQ(store.GetInt("Coins", 0), 23200);
    EXPECT_EQ(store.GetInt("GunUnlocked29", 0), 1);
    EXPECT_EQ(store.GetInt("currentGun2", 0), 29) << "equipped in its slot";
    EXPECT_EQ(store.GetInt("_12Gauge", 0), 60 + 15);
    store.Close();
}

}  // namespace
