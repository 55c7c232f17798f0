// The stunt and racing levels: the shipped files are what the generator writes, and every one of
// them can be finished. Each level is built in a real scene and its course is felt out with Bullet
// rays every metre from the player's vehicle through the checkpoints (racing: along the racers'
// path) to the finish: a drivable surface under the car's whole width, no step or slope a car
// cannot take, no death zone on the way, the checkpoints in course order, and a finish that
// counts the level's task when the player's vehicle drives through it.
#include "CityGenerator.hpp"
#include "CourseGenerator.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "missions/LevelController.hpp"
#include "missions/StuntModeController.hpp"
#include "missions/TasksToComplete.hpp"
#include "population/AIVehiclePathFollower.hpp"
#include "population/Node.hpp"
#include "population/VehiclePath.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using citygen::CourseKind;
using engine::Vector3;

// Read in binary so the later comparison is byte for byte. A file that can't be opened gives an
// empty string, which then shows up as a mismatch and not as an exception.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(CourseGeneratorTest, ShippedCoursesAreTheGeneratorsOutputAndDiffer) {
    // Shared by both kinds, so a stunt course that repeats a racing course fails too.
    std::vector<std::string> seen;
    for (CourseKind kind : {CourseKind::Stunt, CourseKind::Racing})
        for (int n = 1; n <= citygen::kShippedCourses; ++n) {
            const std::string name = citygen::CourseName(kind, n);
            SCOPED_TRACE(name);
            const std::string written = citygen::Serialize(citygen::GenerateCourse(kind, n));
            // Generating a second time in the same process catches state that one call would leave
            // behind for the next.
            EXPECT_EQ(written, citygen::Serialize(citygen::GenerateCourse(kind, n))) << "one seed, one level";
            // The comparison sits inside EXPECT_TRUE so that a mismatch prints the short hint and
            // not two whole level files.
            EXPECT_TRUE(ReadFile(std::string(SKYLINE_ASSETS_DIR "/templates/levels/") + name + ".json") == written)
                << name << ".json is stale: run coursegen";
            // The name aside, no two courses are the same.
            std::string body = written.substr(written.find("\"children\""));
            // The body runs from the first "children" key to the end, so courses that differ only
            // in what comes before it count as duplicates.
            EXPECT_EQ(std::find(seen.begin(), seen.end(), body), seen.end());
            seen.push_back(body);
        }
    // Course numbers start at 1; 0 has to be refused with an exception, not turned into some
    // level.
    EXPECT_THROW(citygen::GenerateCourse(CourseKind::Stunt, 0), std::invalid_argument);
}

// Runs once for each pair of course kind and number. The two static helpers probe the physics
// world, so they give answers only after a level has been instantiated and its transforms synced.
class CourseFinishTest : public ::testing::TestWithParam<std::pair<CourseKind, int>> {
protected:
    // The runtime is reset before the test as well as after it, so objects left by another test
    // can't be hit by the rays here.
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        engine::Assets::SetRoot(SKYLINE_ASSETS_DIR);
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }

    // Height of the drivable surface under a point. The ray starts at y = 80 and is 200 m long, so
    // it finds ground between 80 and -120. Only the Environment and Walls layers count, and
    // triggers are ignored, so a checkpoint or finish zone is never taken for road. A miss returns
    // 0, which is also a valid height: read `hit` first.
    static float Surface(float x, float z, bool& hit) {
        engine::RaycastHit h;
        const uint32_t mask = engine::Layers::Bit(engine::Layers::NameToLayer("Environment")) |
                              engine::Layers::Bit(engine::Layers::NameToLayer("Walls"));
        hit = engine::Physics::Raycast({x, 80, z}, {0, -1, 0}, h, 200.f, mask, engine::QueryTriggerInteraction::Ignore);
        return hit ? h.point.y : 0.f;
    }
    // Triggers are included here, unlike in Surface. The component is looked up on the collider's
    // own object, not on its parents.
    static bool InDeathZone(const Vector3& p) {
        for (engine::Collider* c : engine::Physics::OverlapSphere(p, 0.2f, engine::Physics::kAllLayers,
                                                                  engine::QueryTriggerInteraction::Collide))
            if (c->gameObject()->GetComponent<DeathColliderStuntMode>()) return true;
        return false;
    }
};

TEST_P(CourseFinishTest, TheCourseCanBeDrivenToTheFinish) {
    const auto [kind, number] = GetParam();
    const bool racing = kind == CourseKind::Racing;
    engine::GameObject* level = engine::Assets::Instantiate(citygen::CourseName(kind, number));
    ASSERT_TRUE(level);
    engine::Runtime::Get().RunFrames(1);
    // Rays read the poses held by the physics world, so these must match the transforms before the
    // first Surface call.
    engine::Physics::SyncTransforms();

    auto* controller = level->GetComponent<LevelController>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->gameModeType, racing ? GameModeType::Racing : GameModeType::Stunt);
    ASSERT_EQ(controller->tasksToComplete.size(), 1u);
    TasksToComplete* task = controller->tasksToComplete[0].get();
    ASSERT_TRUE(task);
    // One pass through the finish is enough to complete the task; the last part of this test takes
    // the count from 0 to 1.
    EXPECT_EQ(task->subTaskToComplete, 1);
    EXPECT_EQ(task->enemiesToKill, 0);

    auto* checkpoints = level->GetComponentInChildren<CheckPointsController>();
    ASSERT_TRUE(checkpoints);
    ASSERT_GE(checkpoints->currentCheckPointsCount, 3);
    engine::Transform* finish = nullptr;
    // Only direct children of the level are searched, so a "Finish" nested deeper would not be
    // found.
    for (int i = 0; i < level->transform()->childCount(); ++i)
        if (level->transform()->GetChild(i)->gameObject()->name == "Finish") finish = level->transform()->GetChild(i);
    ASSERT_TRUE(finish);

    // The line the player drives: from his vehicle through the checkpoints, or along the path.
    engine::GameObject* car = nullptr;
    std::vector<Vector3> line;
    int racers = 0;
    // A vehicle with a path follower is a racer; the first one without it is taken as the player's
    // car.
    for (auto* v : level->GetComponentsInChildren<VehicleCheckPointController>()) {
        if (v->GetComponent<AIVehiclePathFollower>())
            ++racers;
        else if (!car)
            car = v->gameObject();
    }
    ASSERT_TRUE(car);
    line.push_back(car->transform()->position());
    if (racing) {
        EXPECT_EQ(racers, 3);
        auto* path = level->GetComponentInChildren<VehiclePath>();
        ASSERT_TRUE(path);
        EXPECT_EQ(level->GetComponent<StuntModeController>()->vehiclePath.get(), path);
        // The order of the child nodes is the driving order.
        for (int i = 0; i < path->transform()->childCount(); ++i) line.push_back(path->transform()->GetChild(i)->position());
        EXPECT_LT(engine::Distance(line.back(), finish->position()), 1.f) << "the racers' path ends at the finish";
    } else {
        EXPECT_EQ(racers, 0);
        for (auto& cp : checkpoints->checkpointTriggers) line.push_back(cp->transform()->position());
        line.push_back(finish->position());
    }

    // Every metre of it: ground under the whole car, no step, no slope past 13 degrees, no zone.
    const float maxRise = std::tan(13.f * 3.14159265f / 180.f) + 0.05f;
    std::vector<float> along;  // distance along the line of each sample
    // One previous height for each of the three tracks (left, centre, right), so a road that tilts
    // sideways is not mistaken for a step.
    float travelled = 0.f, last[3] = {0, 0, 0};
    bool first = true;
    int samples = 0, problems = 0;
    // After five problems no new segment is begun, which keeps a broken course from flooding the
    // log; the segment under way is still finished.
    for (size_t i = 1; i < line.size() && problems < 5; ++i) {
        const Vector3 a = line[i - 1], b = line[i];
        Vector3 d = b - a;
        // Distances are measured on the ground plane; heights come from the rays alone.
        d.y = 0;
        const float len = engine::Magnitude(d);
        // Points that coincide, or lie straight above each other, have no direction, and dividing
        // by their length would give NaN.
        if (len < 1e-3f) continue;
        // Level and at a right angle to the travel: heading (0, 0, 1) gives right (1, 0, 0).
        const Vector3 dir = d / len, right{dir.z, 0, -dir.x};
        // A 10.5 m segment is sampled at 0, 1, ... 10. Its end point is the first sample of the
        // next segment, so centre samples are at most a metre apart.
        for (float s = 0; s < len; s += 1.f, travelled += 1.f) {
            const Vector3 p = a + dir * s;
            for (int k = 0; k < 3; ++k) {
                // k = 0, 1, 2 gives -3, 0 and 3 m, a strip 6 m wide.
                const float lateral = (k - 1) * 3.f;
                bool hit = false;
                const float y = Surface(p.x + right.x * lateral, p.z + right.z * lateral, hit);
                ++samples;
                if (!hit) {
                    ADD_FAILURE() << "no ground at " << p.x << ", " << p.z << " (lateral " << lateral << ")";
                    ++problems;
                    // The track keeps its last known height, so the far side of a gap is compared
                    // with the ground before it.
                    continue;
                }
                // tan 13° is about 0.231, so with the 0.05 allowance a track may change by about
                // 0.28 m between samples: 0.25 passes, 0.3 fails. The very first sample has
                // nothing to be compared with.
                if (!first && std::abs(y - last[k]) > maxRise) {
                    ADD_FAILURE() << "a step of " << y - last[k] << " m at " << p.x << ", " << p.z;
                    ++problems;
                }
                last[k] = y;
                // Checked on the centre track only, a metre above the ground, about where the
                // car's body passes.
                if (k == 1 && InDeathZone({p.x, y + 1.f, p.z})) {
                    ADD_FAILURE() << "a death zone on the course at " << p.x << ", " << y << ", " << p.z;
                    ++problems;
                }
            }
            first = false;
        }
        along.push_back(travelled);
    }
    // Three rays are cast at each stop, so this asks for more than 100 stops and keeps a nearly
    // empty line from passing.
    EXPECT_GT(samples, 300);

    // The checkpoints lie on the line, in their order.
    auto distanceAlong = [&](Vector3 q, float& off) {
        // Finds the point of the line nearest to q and returns how far along the line it lies;
        // `off` receives the distance from q to it. For a segment from (0, 0, 0) to (0, 0, 10) and
        // q = (3, 0, 4), t is 40 / 100 = 0.4, so the result is 4 m along and 3 m off.
        float best = 1e9f, at = 0.f, run = 0.f;
        for (size_t i = 1; i < line.size(); ++i) {
            Vector3 a = line[i - 1], b = line[i];
            // Height is dropped, so a checkpoint hanging above the road still counts as on it. All
            // three are copies, and the caller's points stay as they are.
            a.y = b.y = q.y = 0;
            const Vector3 ab = b - a;
            const float l2 = glm::dot(ab, ab);
            const float t = l2 > 0 ? std::clamp(glm::dot(q - a, ab) / l2, 0.f, 1.f) : 0.f;
            const float dist = engine::Distance(a + ab * t, q);
            // The strict comparison keeps the earlier segment when two are equally near, as at a
            // shared corner.
            if (dist < best) best = dist, at = run + t * std::sqrt(l2);
            run += std::sqrt(l2);
        }
        off = best;
        return at;
    };
    // Below any possible distance, so a checkpoint at the very start of the line still passes.
    float previous = -1.f;
    for (auto& cp : checkpoints->checkpointTriggers) {
        SCOPED_TRACE(cp->gameObject()->name);
        float off = 0;
        const float at = distanceAlong(cp->transform()->position(), off);
        EXPECT_LT(off, 2.f) << "off the line";
        // Strictly greater: two checkpoints at the same spot fail as well.
        EXPECT_GT(at, previous) << "out of course order";
        previous = at;
    }

    // The finish counts the task when the player's vehicle drives through it, not a racer.
    auto* managers = engine::GameObject::Create("Managers");
    auto* scene = managers->AddComponent<GameObjectsContainer>();
    auto* body = car->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    // A kinematic body is not pulled by gravity or pushed by contacts, so the car ends up exactly
    // where MovePosition sends it.
    body->isKinematic = true;
    // The car is already the current player's transform, but the state is not Driving, so this
    // first pass must count nothing.
    scene->CurrentPlayer().ChangeCurrentPlayer(car->transform(), CurrentPlayerStateEnum::TPCombatMode);
    body->MovePosition(finish->position() + Vector3(0, 0.3f, 0));
    engine::Runtime::Get().RunFrames(2);
    EXPECT_EQ(task->subTaskCompleted, 0) << "only the vehicle the player drives counts";
    // Leaves the finish by 30 m, so that the second pass enters it afresh.
    body->MovePosition(finish->position() + Vector3(0, 0.3f, 30));
    engine::Runtime::Get().RunFrames(2);
    scene->CurrentPlayer().ChangeCurrentPlayer(car->transform(), CurrentPlayerStateEnum::Driving);
    // Same place and same body as in the first pass; only the player's state differs, so the count
    // can be put down to that.
    body->MovePosition(finish->position() + Vector3(0, 0.3f, 0));
    engine::Runtime::Get().RunFrames(2);
    EXPECT_EQ(task->subTaskCompleted, 1);
}

std::vector<std::pair<CourseKind, int>> AllCourses() {
    std::vector<std::pair<CourseKind, int>> all;
    for (CourseKind kind : {CourseKind::Stunt, CourseKind::Racing})
        for (int n = 1; n <= citygen::kShippedCourses; ++n) all.emplace_back(kind, n);
    return all;
}

// Each case carries its course name, so a failure points straight to the level concerned.
INSTANTIATE_TEST_SUITE_P(Shipped, CourseFinishTest, ::testing::ValuesIn(AllCourses()),
                         [](const auto& info) { return citygen::CourseName(info.param.first, info.param.second); });

}  // namespace
