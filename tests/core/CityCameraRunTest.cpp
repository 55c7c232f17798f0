// The real executable, headless, in the open-world city: the camera as a player moves it with the
// mouse. Moving the mouse up raises the view; the same drag turns the view as far at 30 as at 60
// frames a second; starting and stopping a walk blends between the standing and running rigs
// without a jump and keeps the heading the player set; backed against a building, crashed into
// one in a car and flown into one with the jet pack, the camera is never inside it.
#include "SkylineRun.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR) + "/../../tools/scripts/city-camera.json";

struct View {
    float time, yaw, elevation, stepDegrees;
    bool inside;
    std::string camera;
    engine::Json position;
};

std::vector<View> Views(const engine::Json& events) {
    std::vector<View> out;
    for (const auto& e : events)
        if (e["what"] == "camera view") {
            const auto& d = e["detail"];
            out.push_back({e["time"].get<float>(), d["yaw"].get<float>(), d["elevation"].get<float>(),
                           d["stepDegrees"].get<float>(), d["insideGeometry"].get<bool>(),
                           d["camera"].get<std::string>(), d["position"]});
        }
    return out;
}

// The first view noted at or after `t` seconds of game time.
const View& At(const std::vector<View>& views, float t) {
    for (const View& v : views)
        if (v.time >= t) return v;
    return views.back();
}

float Turn(float from, float to) {
    float d = to - from;
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    return d;
}

class CityCameraRunTest : public SkylineRunTest {
protected:
    engine::Json RunAt(const std::string& step, const std::string& report) {
        EXPECT_EQ(Run("--seed 3 --seconds 42 --step " + step + " --script " + kScript + " --report " +
                      (dir / report).string()),
                  0)
            << Output();
        return ReadJson(report);
    }
};

TEST_F(CityCameraRunTest, TheMouseLooksLikeThePlayerExpectsAndTheViewStaysOutOfWalls) {
    const engine::Json fast = RunAt("0.0166667", "r60.json");
    const engine::Json slow = RunAt("0.0333333", "r30.json");
    for (const engine::Json* r : {&fast, &slow}) {
        EXPECT_EQ((*r)["scriptFailedSteps"], 0);
        EXPECT_EQ((*r)["errors"], 0);
    }
    const std::vector<View> v60 = Views(fast["events"]);
    const std::vector<View> v30 = Views(slow["events"]);
    ASSERT_GT(v60.size(), 80u);
    ASSERT_GT(v30.size(), 80u);

    // Mouse up (200 px) raises the view; mouse down brings it back.
    for (const auto* v : {&v60, &v30}) {
        EXPECT_GT(At(*v, 2.9f).elevation, At(*v, 1.6f).elevation + 8.f) << "mouse up looks up";
        EXPECT_NEAR(At(*v, 3.7f).elevation, At(*v, 1.6f).elevation, 2.f);
    }

    // 300 px to the right turns the view a quarter to the right, the same at both frame rates.
    const float turn60 = Turn(At(v60, 3.6f).yaw, At(v60, 5.2f).yaw);
    const float turn30 = Turn(At(v30, 3.6f).yaw, At(v30, 5.2f).yaw);
    EXPECT_NEAR(turn60, 90.f, 5.f);
    EXPECT_NEAR(turn30, turn60, 2.f) << "a mouse movement is a distance, not a rate";

    // Walking 2 s from a stand and stopping: the rigs change and blend, the heading stays.
    for (const auto* v : {&v60, &v30}) {
        bool ran = false;
        float worst = 0;
        for (const View& view : *v)
            if (view.time > 5.6f && view.time < 9.8f) {
                ran = ran || view.camera == "tpNormalCamera_Running";
                worst = std::max(worst, view.stepDegrees);
            }
        EXPECT_TRUE(ran) << "walking uses the running rig";
        EXPECT_LT(worst, 3.f) << "no frame turns the view by more than a few degrees";
        EXPECT_NEAR(Turn(At(*v, 5.6f).yaw, At(*v, 9.8f).yaw), 0.f, 6.f) << "the running rig keeps the heading";
        EXPECT_EQ(At(*v, 9.8f).camera, "tpNormalCamera");
    }

    // Backed against the building east of the player (its wall at x 17.3), the view looks west from
    // between him and the wall; crashed into the wall in a car, then flown into it: never inside.
    for (const auto* v : {&v60, &v30}) {
        const View& backed = At(*v, 12.f);
        EXPECT_LT(backed.position[0].get<float>(), 17.3f);
        EXPECT_GT(backed.position[0].get<float>(), 15.5f);
        int inside = 0;
        for (const View& view : *v) inside += view.inside;
        EXPECT_EQ(inside, 0) << "the camera was inside geometry";
        bool drove = false, flew = false;
        for (const View& view : *v) {
            drove = drove || view.camera == "carCamera";
            flew = flew || view.camera == "tpFlyingCamera" || view.camera == "tpFlyingCamera_Running";
        }
        EXPECT_TRUE(drove);
        EXPECT_TRUE(flew);
    }
}

}  // namespace
