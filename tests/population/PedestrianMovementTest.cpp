// Pedestrian walking on the game's pedestrian template on a real Bullet ground: its path in
// order with the waits, the wrap at either end, the first way point, no wait in the first five
// seconds or in danger, a wall and a drop ahead, the unstick jump, standing ready without a path.
#include "NpcTestSupport.hpp"

#include "engine/physics/Rigidbody.hpp"
#include "player/WayPointGroup.hpp"

#include <vector>

using namespace npc;

namespace {

class PedestrianMovementTest : public NpcTest {
protected:
    WayPointGroup* group = nullptr;

    // A path of way points (in walking order) under one group.
    WayPointGroup* Path(const std::vector<engine::Vector3>& points) {
        engine::GameObject* root = engine::Runtime::Get().CreateObject("Path");
        group = root->AddComponent<WayPointGroup>();
        for (size_t i = 0; i < points.size(); ++i) {
            engine::GameObject* p = engine::Runtime::Get().CreateObject("WayPoint" + std::to_string(i));
            p->transform()->SetParent(root->transform());
            p->transform()->SetPosition(points[i]);
            group->wayPoints.emplace_back(p->transform());
        }
        return group;
    }
    // A pedestrian on the path, walking forward from its first way point.
    AICharacterMovementController* Walker(engine::Vector3 at, float yaw = 0) {
        engine::GameObject* go = Spawn("Pedestrian", at, yaw);
        Parts(go)->wayPointGroup = group;
        Frames(1);
        AICharacterMovementController* m = Parts(go)->aICharacterMovementController.get();
        m->doReverseWalk = false;
        return m;
    }
    // The way points of "pedestrian arrived" notes, in order.
    static std::vector<int> Arrivals() {
        std::vector<int> out;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == "pedestrian arrived") out.push_back(e["detail"]["wayPoint"]);
        return out;
    }
};

}  // namespace

TEST_F(PedestrianMovementTest, NextWayPointWrapsAtEitherEnd) {
    struct Case {
        int index, count;
        bool reverse;
        int next;
    } cases[] = {{0, 3, false, 1}, {2, 3, false, 0}, {0, 3, true, 2}, {2, 3, true, 1}, {0, 1, false, 0}, {0, 1, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AICharacterMovementController::NextWayPointIndex(c.index, c.count, c.reverse), c.next)
            << c.index << "/" << c.count << (c.reverse ? " reverse" : "");
}

TEST_F(PedestrianMovementTest, WalksItsPathInOrderWaitingAtEachPoint) {
    Path({{0, 0, 4}, {4, 0, 4}, {4, 0, 0}});
    AICharacterMovementController* m = Walker({0, 0.05f, 0});
    const engine::Vector3 start = m->transform()->position();
    Seconds(3.f);
    EXPECT_GT(engine::Distance(m->transform()->position(), start), 2.f);
    EXPECT_EQ(m->enemyState(), UNITSTATE::WALK);
    Seconds(27.f);
    const std::vector<int> arrivals = Arrivals();
    ASSERT_GE(arrivals.size(), 4u);
    // Consecutive notes of one stop name the same point; the stops come in path order.
    std::vector<int> stops;
    for (int p : arrivals)
        if (stops.empty() || stops.back() != p) stops.push_back(p);
    ASSERT_GE(stops.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(stops[i], static_cast<int>(i % 3));
    // Stops after the first five seconds wait two seconds.
    bool waited = false;
    const engine::Json report = engine::Report::Build();
    for (const auto& e : report["events"])
        if (e["what"] == "pedestrian arrived" && e["time"].get<double>() > 6.0)
            waited = waited || e["detail"]["wait"].get<double>() == 2.0;
    EXPECT_TRUE(waited);
}

TEST_F(PedestrianMovementTest, ReverseWalkingWrapsToTheLastPointAndDangerNeverWaits) {
    Path({{0, 0, 3}, {3, 0, 3}, {3, 0, 0}, {0, 0, -3}});
    AICharacterMovementController* m = Walker({0, 0.05f, 0});
    m->doReverseWalk = true;
    m->Hit(0.1f);
    Seconds(0.5f);
    EXPECT_TRUE(m->isInDanger);
    EXPECT_EQ(m->enemyState(), UNITSTATE::RUN);
    Seconds(12.f);
    std::vector<int> stops;
    for (int p : Arrivals())
        if (stops.empty() || stops.back() != p) stops.push_back(p);
    ASSERT_GE(stops.size(), 2u);
    EXPECT_EQ(stops[0], 0);
    EXPECT_EQ(stops[1], 3);
    const engine::Json report = engine::Report::Build();
    for (const auto& e : report["events"])
        if (e["what"] == "pedestrian arrived") {
            EXPECT_EQ(e["detail"]["wait"], 0.0);
        }
}

TEST_F(PedestrianMovementTest, AHitPutsTheCharacterInDangerUntilTheSpawnersSetUp) {
    Path({{0, 0, 20}});
    AICharacterMovementController* m = Walker({0, 0.05f, 0});
    Seconds(1.f);
    ASSERT_EQ(m->enemyState(), UNITSTATE::WALK);
    m->Hit(1.f);
    EXPECT_TRUE(m->isInDanger);
    Seconds(1.2f);
    EXPECT_EQ(m->enemyState(), UNITSTATE::RUN);
    // The spawner's set-up takes the danger away again.
    m->Init();
    EXPECT_FALSE(m->isInDanger);
}

TEST_F(PedestrianMovementTest, TheFirstWayPointIsTheDesignersUnlessBeyondThePath) {
    Path({{0, 0, 5}, {5, 0, 5}, {5, 0, 0}});
    struct Case {
        int first, expected;
    } cases[] = {{1, 1}, {2, 2}, {7, 0}, {-1, 0}};
    float x = 0.f;
    for (const Case& c : cases) {
        engine::GameObject* go = Spawn("Pedestrian", {x += 30.f, 0.05f, 0});
        Parts(go)->wayPointGroup = group;
        auto* m = Parts(go)->aICharacterMovementController.get();
        m->firstWayPointIndex = c.first;
        Frames(2);
        EXPECT_EQ(m->currentWayPointIndex, c.expected) << c.first;
        EXPECT_EQ(m->currentWayPoint.get(), group->wayPoints[static_cast<size_t>(c.expected)].get());
    }
}

TEST_F(PedestrianMovementTest, AWallAheadTurnsItAsideAndNoProgressMakesItJump) {
    // The way point stands behind a wall 1.2 m ahead; turning aside (toward the point's right,
    // +x) meets a second wall: a corner it cannot walk out of.
    Box("Wall", {0, 1, 1.2f}, {6, 2, 0.4f});
    Box("SideWall", {1.2f, 1, 0}, {0.4f, 2, 6});
    Path({{0, 0, 2.5f}});
    AICharacterMovementController* m = Walker({0, 0.05f, 0});
    Seconds(0.5f);
    EXPECT_TRUE(m->wallspotted);
    EXPECT_FALSE(m->cliffSpotted);
    EXPECT_FLOAT_EQ(m->rotationSpeed, m->rotationSpeedStuck);
    Seconds(3.f);
    EXPECT_GE(Count("pedestrian jumped"), 1);
}

TEST_F(PedestrianMovementTest, ADropAheadStopsTheWalk) {
    // A raised deck ending at x = 2: the way point lies beyond its edge, 3 m below.
    Box("Deck", {-3, 2.5f, 0}, {10, 1, 6});
    Path({{6, 0, 0}});
    AICharacterMovementController* m = Walker({0, 3.05f, 0}, 90);
    Seconds(4.f);
    EXPECT_TRUE(m->cliffSpotted);
    EXPECT_LT(m->transform()->position().x, 2.f);
    EXPECT_GT(m->transform()->position().y, 2.9f);
    // Without the drop probe it walks off.
    m->ignoreCliffs = true;
    Seconds(4.f);
    EXPECT_FALSE(m->cliffSpotted);
    EXPECT_GT(m->transform()->position().x, 2.f);
}

TEST_F(PedestrianMovementTest, WithoutAPathItStandsReady) {
    engine::GameObject* go = Spawn("Pedestrian", {0, 0.05f, 0});
    Frames(30);
    auto* m = Parts(go)->aICharacterMovementController.get();
    EXPECT_FALSE(m->doWalkOnWayPoint);
    EXPECT_EQ(m->enemyState(), UNITSTATE::IDLE);
    EXPECT_LT(engine::Distance(go->transform()->position(), {0, 0, 0}), 0.1f);
    // An empty path is no better.
    Path({});
    Parts(go)->wayPointGroup = group;
    Frames(30);
    EXPECT_TRUE(m->doWalkOnWayPoint);
    EXPECT_EQ(m->enemyState(), UNITSTATE::IDLE);
}
