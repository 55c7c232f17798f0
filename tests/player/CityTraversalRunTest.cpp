// The real executable, headless, in the open-world city (a level-1 save): the player flies up
// and along with the jet pack and lands, swims in the park's lake and up to just under its
// surface, throws the web line at a building's wall, is pulled onto it and climbs over its top
// onto the roof, pulls a practice enemy over with the web, is thrown out of a practice car as a
// ragdoll and gets up, and finally drowns in the deadly water, and the scene restarts. The report
// shows each stage with state, health and place.
#include "RunEvents.hpp"
#include "SkylineRun.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-traversal.json");

float Y(const engine::Json& e) { return e["detail"]["position"][1].get<float>(); }
float Z(const engine::Json& e) { return e["detail"]["position"][2].get<float>(); }

}  // namespace

using CityTraversalRunTest = SkylineRunTest;

TEST_F(CityTraversalRunTest, FlyingSwimmingWebClimbingRagdollAndDrowningInTheCity) {
    ASSERT_EQ(Run("--seed 3 --seconds 52 --script " + kScript + " --report " + (dir / "r.json").string()), 0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["warnings"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    const engine::Json& events = r["events"];

    const std::vector<RunStage> stages = {
        {"player mode EnableFlyingMode", "Flying", 100},     // 0
        {"player flew", nullptr, 100},                       // 1: straight up
        {"player hovered", nullptr, 100},                    // 2
        {"player flew", nullptr, 100},                       // 3: sprinting along the camera
        {"player hovered", nullptr, 100},                    // 4
        {"player mode DisableFlyingMode", "TPCombatMode", 100},
        {"player mode EnableSwimmingMode", "Swimming", 100}, // 6
        {"water entered", nullptr, 100},                     // 7
        {"player swam", nullptr, 100},                       // 8
        {"player floated", nullptr, 100},                    // 9
        {"player swam", nullptr, 100},                       // 10: up to the surface
        {"player floated", nullptr, 100},                    // 11
        {"water left", nullptr, 100},                        // 12
        {"web thrown", "IDLE", 100},                         // 13
        {"player mode EnableClimbingMode", "WallClimbing", 100},
        {"wall gripped", "Climbing", 100},                   // 15
        {"web dropped", "Climbing", 100},                    // 16
        {"wall top reached", "Climbing", 100},               // 17
        {"wall topped", "Climbing", 100},                    // 18
        {"wall left", "IDLE", 100},                          // 19
        {"web thrown", "IDLE", 100},                         // 20: at the enemy
        {"web pulled", nullptr, 30, "Enemy1"},               // 21
        {"web pull ended", nullptr, 30, "Enemy1"},           // 22
        {"ragdoll thrown", "Ragdoll", 100},                  // 23
        {"ragdoll woke", "Ragdoll", 100},                    // 24
        {"player got up", "IDLE", 100},                      // 25
        {"player died", nullptr, 0},                         // 26
        {"player drowned", nullptr, 0},                      // 27
    };
    const std::vector<engine::Json> s = FindInOrder(events, stages);
    ASSERT_EQ(s.size(), stages.size());
    // Up from the ragdoll the radio goes quiet, in the same frame.
    int radioPauses = 0;
    for (const engine::Json& e : AllEvents(events, "radio paused"))
        if (e["frame"] == s[24]["frame"]) ++radioPauses;
    EXPECT_EQ(radioPauses, 1);
    // Drowned, the scene restarts: in that frame the radar goes off and the radio pauses.
    const std::vector<engine::Json> restarts = AllEvents(events, "scene restart");
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_GT(restarts[0]["frame"], s[27]["frame"]);
    int radarOff = 0, restartPauses = 0;
    for (const engine::Json& e : AllEvents(events, "radar switched"))
        if (e["frame"] == restarts[0]["frame"] && e["detail"]["on"] == false) ++radarOff;
    for (const engine::Json& e : AllEvents(events, "radio paused"))
        if (e["frame"] == restarts[0]["frame"]) ++restartPauses;
    EXPECT_EQ(radarOff, 1);
    EXPECT_EQ(restartPauses, 1);

    // Jet pack: 8 m/s straight up, then sprinting at 14 m/s; hanging still in between.
    const engine::Json& up = s[1]["detail"]["velocity"];
    EXPECT_NEAR(up[1].get<float>(), 8.f, 0.01f);
    const engine::Json& sprint = s[3]["detail"]["velocity"];
    EXPECT_NEAR(std::hypot(sprint[0].get<float>(), sprint[1].get<float>(), sprint[2].get<float>()), 14.f, 0.01f);
    EXPECT_GT(Y(s[2]), Y(s[1]) + 10.f);
    EXPECT_GT(Z(s[4]), Z(s[3]) + 10.f);

    // Swimming at 2 m/s; rising stops 0.1 m under the lake volume's top (-0.345).
    const engine::Json& swim = s[8]["detail"]["velocity"];
    EXPECT_NEAR(std::hypot(swim[0].get<float>(), swim[1].get<float>(), swim[2].get<float>()), 2.f, 0.01f);
    EXPECT_NEAR(Y(s[11]), -0.445f, 0.05f);
    EXPECT_LT(Y(s[9]), Y(s[11]) - 0.5f);

    // The web went to the building's south wall; the climb ended on its roof (5.41 m up).
    EXPECT_EQ(s[13]["detail"]["tag"], "Wall");
    EXPECT_EQ(s[13]["detail"]["target"], "Building");
    EXPECT_NEAR(Z(s[15]), 69.6f - 0.5f, 0.05f);
    EXPECT_GT(Y(s[19]), 5.41f);
    EXPECT_GT(Z(s[19]), 69.6f);
    // The web aim found the wall, then the enemy.
    const std::vector<engine::Json> aims = AllEvents(events, "web target found");
    ASSERT_GE(aims.size(), 2u);
    EXPECT_EQ(aims[0]["detail"]["tag"], "Wall");
    EXPECT_EQ(aims[1]["detail"]["target"], "Enemy1");

    // The enemy was yanked towards the player (from 3 m north of it to the player's south).
    EXPECT_EQ(s[20]["detail"]["tag"], "Enemy");
    EXPECT_LT(Z(s[22]), Z(s[21]) - 3.f);

    // The ragdoll fell from 3 m and the character stood where it lay.
    EXPECT_LT(Y(s[24]), 1.f);
    EXPECT_LT(Y(s[25]), 0.5f);

    // Drowned: the deadly water took all the health, on its bed.
    EXPECT_LT(Y(s[27]), -5.f);
}
