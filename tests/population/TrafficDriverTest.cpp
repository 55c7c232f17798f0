// The traffic driver: the way chosen at junctions, the lane offset, node following and the
// light stop, the throttle and the six rays against real Bullet colliders.
#include "TrafficTestSupport.hpp"

#include "engine/Time.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/CreateAI.hpp"
#include "population/TrafficReport.hpp"

#include <map>
#include <set>

namespace {

class TrafficDriverTest : public TrafficTest {
protected:
    // A driver on an object with no physics of its own, facing +z.
    AIVehicle* Driver(Vector3 at = {}, const std::string& name = "Car") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* driver = go->AddComponent<AIVehicle>();
        driver->vehicleStatus = VehicleStatus::AI;
        driver->layerMask = ~0u;
        return driver;
    }
    // A static box of size 1 at a point.
    GameObject* Obstacle(Vector3 at, const std::string& name = "Wall") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
        return go;
    }
};

TEST_F(TrafficDriverTest, AtAJunctionTheWayIsNeverTheOneTheCarCameFrom) {
    // Four ways; the car came from way 2.
    Node* w[4] = {MakeNode("1", {0, 0, 20}), MakeNode("5", {20, 0, 0}), MakeNode("1", {0, 0, -20}), MakeNode("7", {-20, 0, 0})};
    WaysControl* junction = MakeJunction("J", {}, {w[0], w[1], w[2], w[3]});
    junction->way3Mode = 1;
    for (Node* n : w) n->nodeState = n->gameObject()->name == "5" ? "NextPoint" : "PreviousPoint";
    Open();
    AIVehicle* car = Driver();
    std::map<engine::Transform*, int> taken;
    for (int i = 0; i < 400; ++i) {
        car->lastNode = w[1]->transform();
        engine::Transform* next = car->RandomWay(junction->transform(), junction->ways);
        ASSERT_NE(next, nullptr);
        ASSERT_NE(next, w[1]->transform());
        ++taken[next];
        // Named by the place on its path: 1 is driven toward nextNode, 2 and above backward.
        const int k = car->randomWays;
        EXPECT_EQ(next, junction->Way(k));
        EXPECT_EQ(car->wayMove, next->gameObject()->name == "1" ? WayMove::Right : WayMove::Left);
        EXPECT_EQ(car->oneWay, junction->WayMode(k) == 0);
        EXPECT_EQ(car->myStatue, next->GetComponent<Node>()->nodeState);
    }
    EXPECT_EQ(taken.size(), 3u) << "every other way is taken sometimes";
    for (auto& [way, count] : taken) EXPECT_GT(count, 80);
}

TEST_F(TrafficDriverTest, AJunctionWhoseOnlyWaysLeadBackNeverHoldsTheCarForEver) {
    Node* back = MakeNode("5", {0, 0, -20});
    Node* other = MakeNode("1", {20, 0, 0});
    WaysControl* deadEnd = MakeJunction("DeadEnd", {}, {back});
    WaysControl* same = MakeJunction("Twice", {}, {back, back, nullptr, back});
    WaysControl* empty = MakeJunction("NoWays", {}, {nullptr, nullptr});
    WaysControl* tooMany = MakeJunction("TooMany", {}, {back, other});
    tooMany->ways = 9;
    Open();
    AIVehicle* car = Driver();
    struct Case {
        WaysControl* junction;
        engine::Transform* expected;
    } cases[] = {{deadEnd, back->transform()}, {same, back->transform()}, {empty, nullptr}, {tooMany, other->transform()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.junction->gameObject()->name);
        car->lastNode = back->transform();
        EXPECT_EQ(car->RandomWay(c.junction->transform(), c.junction->ways), c.expected);
    }
    // A car at a junction with no way at all leaves the road instead of circling it.
    car->nextNode = empty->transform();
    car->currentNode = nullptr;
    car->AIVehiclePostUpdate();
    EXPECT_FALSE(car->gameObject()->activeSelf());
}

TEST_F(TrafficDriverTest, TheLaneOffsetIsDrawnPerNodeWidth) {
    Node* node = MakeNode("2", {});
    Open();
    AIVehicle* car = Driver();
    struct Case {
        bool oneWay;
        float width, lo, hi;
    } cases[] = {{false, 7, 3, 7}, {false, 2, 3, 3}, {false, 30, 3, 20}, {true, 5, -5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        car->oneWay = c.oneWay;
        node->widthDistance = c.width;
        std::set<float> drawn;
        for (int i = 0; i < 50; ++i) {
            car->maxWidthDistance -= 0.1f;  // what a junction does
            car->widthDistanceRefrash(node);
            EXPECT_GE(car->widthDistance, c.lo);
            EXPECT_LE(car->widthDistance, c.hi);
            drawn.insert(car->widthDistance);
        }
        if (c.hi > c.lo) {
            EXPECT_GT(drawn.size(), 10u);
        }
    }
    // The same width again draws nothing new (inside 3..20).
    car->oneWay = false;
    node->widthDistance = 7;
    car->maxWidthDistance = 0;
    car->widthDistanceRefrash(node);
    const float first = car->widthDistance;
    car->widthDistanceRefrash(node);
    EXPECT_EQ(car->widthDistance, first);
}

TEST_F(TrafficDriverTest, CarsStopAtLightsBeforeTheirJunctionOnly) {
    // A chain 1 - 2 - junction; node 2 is the light node before the junction.
    Node* n1 = MakeNode("1", {0, 0, 0});
    Node* n2 = MakeNode("2", {0, 0, 30});
    Link(n1, n2);
    WaysControl* junction = MakeJunction("J", {0, 0, 60}, {n2});
    n2->nextNode = junction->transform();
    n1->previousNode = nullptr;
    Open();
    Frames(1);
    ASSERT_EQ(n2->nodeState, "NextPoint");
    ASSERT_EQ(n1->nodeState, "PreviousPoint");
    struct Case {
        const char* name;
        WayMove move;
        std::string statue;
        TrafficMode light;
        bool stops;
    } cases[] = {
        {"toward the junction, red", WayMove::Right, "PreviousPoint", TrafficMode::Stop, true},
        {"toward the junction, amber", WayMove::Right, "PreviousPoint", TrafficMode::Wait, true},
        {"toward the junction, green", WayMove::Right, "PreviousPoint", TrafficMode::Go, false},
        {"leaving the junction", WayMove::Left, "NextPoint", TrafficMode::Stop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIVehicle* car = Driver({0, 0, 25});
        car->wayMove = c.move;
        car->myStatue = c.statue;
        car->nextNode = n2->transform();
        n2->trafficMode = c.light;
        car->AIVehiclePostUpdate();
        EXPECT_EQ(car->currentNode.get(), n2->transform());
        EXPECT_EQ(car->trafficStop, c.stops);
        EXPECT_EQ(car->AIBrake, c.stops);
        EXPECT_EQ(car->nextNode.get(), c.move == WayMove::Right ? junction->transform() : n1->transform());
        car->gameObject()->SetActive(false);
    }
    // The stop is in the report, once per stop.
    AIVehicle* car = Driver({0, 0, 25}, "Reported");
    car->wayMove = WayMove::Right;
    car->myStatue = "PreviousPoint";
    car->nextNode = n2->transform();
    n2->trafficMode = TrafficMode::Stop;
    for (int i = 0; i < 3; ++i) car->AIVehiclePostUpdate();
    int stops = 0;
    const engine::Json report = engine::Report::Build();
    for (const auto& e : report["events"])
        if (e["what"] == "car stopped at light" && e["detail"]["name"] == "Reported") {
            ++stops;
            EXPECT_EQ(e["detail"]["light"], "Stop");
            EXPECT_EQ(e["detail"]["junction"], "J");
            EXPECT_EQ(e["detail"]["state"], "AI");
        }
    EXPECT_EQ(stops, 1);
}

TEST_F(TrafficDriverTest, ThrottleRelaxesAndSteeringAimsAtTheNextNodeWithTheLaneOffset) {
    Node* ahead = MakeNode("3", {10, 0, 40});
    Open();
    AIVehicle* car = Driver();
    car->nextNode = ahead->transform();
    car->AIAccelSmoothnessValue = car->forwardSpeed;  // as the spawner places a car
    car->widthDistance = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(car->AIAccel, 1.f / (1.f + 30.f / 60.f)) << "the divisor has relaxed once";
    Frames(300);
    EXPECT_NEAR(car->AIAccel, 1.f / 50.f, 1e-6f);
    EXPECT_NEAR(car->targetAngle, std::atan2(10.f, 40.f) * engine::Mathf::Rad2Deg, 0.01f);
    EXPECT_GT(car->AISteer, 0.f) << "toward the node on the right";
    // The offset moves the aim to the right of the node.
    car->widthDistance = 5;
    Frames(6);
    EXPECT_NEAR(car->targetAngle, std::atan2(15.f, 40.f) * engine::Mathf::Rad2Deg, 0.01f);
}

TEST_F(TrafficDriverTest, AnObstacleCloseAheadStopsWaitsBacksOffAndDrivesOn) {
    Node* far = MakeNode("3", {0, 0, 200});
    Open();
    AIVehicle* car = Driver();
    car->nextNode = far->transform();
    GameObject* wall = Obstacle({-1, 0, 0.9f});  // 0.4 m ahead of ray 0's origin
    car->AIVehiclePostUpdate();
    EXPECT_TRUE(car->RearGear);
    EXPECT_GE(car->waitingTime, 1.f);
    EXPECT_LE(car->waitingTime, 2.5f);
    EXPECT_EQ(car->AIAccel, 0.f);
    // Waiting, then braking while blocked, then backing off at half throttle with the
    // steering turned the other way.
    Frames(60 * 60);
    EXPECT_EQ(car->stopTimer, 3.f);
    EXPECT_LT(car->AIAccel, 0.f);
    EXPECT_NEAR(car->AIAccel, car->currentFwdSpeed / (car->AIAccelSmoothnessValue * -2.f), 1e-6f);
    // Free for one unit of the hitting timer: drives on.
    wall->SetActive(false);
    Frames(6 * 60 + 12);
    EXPECT_FALSE(car->RearGear);
    EXPECT_EQ(car->stopTimer, 0.f);
    EXPECT_GT(car->AIAccel, 0.f);
}

TEST_F(TrafficDriverTest, ACarQueuesBehindAnAlignedCarHeldByALightButNotBehindACrossingOne) {
    Node* far = MakeNode("3", {0, 0, 200});
    Open();
    GameObject::Create("Spawner")->AddComponent<CreateAI>()->vehicleLayerMask = 1u << 11;
    auto leader = [&](float yaw) {
        GameObject* go = GameObject::Create("Leader");
        go->layer = 11;
        go->transform()->SetPosition({0, 0, 8});
        go->transform()->SetRotation(engine::Euler(0, yaw, 0));
        go->AddComponent<engine::Rigidbody>()->isKinematic = true;
        go->AddComponent<engine::BoxCollider>()->size = {2, 1.5f, 4};
        auto* driver = go->AddComponent<AIVehicle>();
        driver->vehicleStatus = VehicleStatus::EmptyOn;
        driver->trafficStop = true;
        driver->AIBrake = true;
        return go;
    };
    for (auto [yaw, brakes] : {std::pair{10.f, true}, std::pair{180.f, false}}) {
        SCOPED_TRACE(yaw);
        GameObject* lead = leader(yaw);
        AIVehicle* car = Driver({0, 0, 0});
        car->nextNode = far->transform();
        car->AIVehiclePostUpdate();
        EXPECT_EQ(car->aiVehicleOnRayCastHit.get(), lead->GetComponent<AIVehicle>());
        EXPECT_EQ(car->AIBrake, brakes);
        EXPECT_FALSE(car->RearGear) << "the leader is more than 5 m ahead";
        lead->SetActive(false);
        car->gameObject()->SetActive(false);
    }
}

TEST_F(TrafficDriverTest, APlayerInTheWayIsWaitedForThenPushedPast) {
    Node* far = MakeNode("3", {0, 0, 200});
    Open();
    AIVehicle* car = Driver();
    car->nextNode = far->transform();
    player->transform()->SetPosition({0, 0, 8});
    player->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
    Frames(60);
    EXPECT_TRUE(car->AIBrake);
    // The steering starts again from 0 at every tick: one step of the blend at most.
    EXPECT_LE(std::fabs(car->AISteer), AIVehicle::Ease(0.f, 65.f / 60.f, 1.f / 3.f) + 1e-6f);
    EXPECT_FALSE(car->brakeAreaRestrictions);
    // Past 6 units of waiting (one frame's time per tick): pushing on for 10.
    Frames(6 * 6 * 60 + 60);
    EXPECT_TRUE(car->brakeAreaRestrictions);
    EXPECT_FALSE(car->AIBrake);
    EXPECT_GT(car->AIAccel, 0.f);
}

}  // namespace

namespace {

TEST_F(TrafficDriverTest, ThePlayersCarStandingBeforeALightThatIsNotGreenIsReported) {
    // A lit junction at the origin; its south way node 20 m out.
    Node* south = MakeNode("5", {0, 0, -20});
    Node* beyond = MakeNode("4", {0, 0, -40});
    Link(beyond, south);
    WaysControl* junction = MakeJunction("Junction", {}, {south});
    south->nextNode = junction->transform();
    Open();
    Frames(1);
    south->trafficMode = TrafficMode::Stop;  // the junction's cycle is not running (TCActive off)
    GameObject* go = GameObject::Create("PlayerCar");
    go->transform()->SetPosition({3.5f, 0, -30});
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    auto* car = go->AddComponent<AIVehicle>();
    car->vehicleStatus = VehicleStatus::Player;
    scene->CurrentPlayer().ChangeCurrentPlayer(go->transform(), CurrentPlayerStateEnum::Driving);
    auto stops = [] {
        std::vector<engine::Json> out;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == "car stopped at light") out.push_back(e["detail"]);
        return out;
    };
    Frames(10);
    auto seen = stops();
    ASSERT_EQ(seen.size(), 1u) << "once per stop";
    EXPECT_EQ(seen[0]["state"], "Player");
    EXPECT_EQ(seen[0]["light"], "Stop");
    EXPECT_EQ(seen[0]["junction"], "Junction");
    // Turned away from the junction, or at green: nothing.
    go->transform()->SetRotation(engine::Euler(0, 180, 0));
    Frames(5);
    south->trafficMode = TrafficMode::Go;
    go->transform()->SetRotation(engine::Euler(0, 0, 0));
    Frames(5);
    EXPECT_EQ(stops().size(), 1u);
    // Out of the car and in again, standing before amber: a new stop.
    car->vehicleStatus = VehicleStatus::EmptyOn;
    Frames(1);
    car->vehicleStatus = VehicleStatus::Player;
    south->trafficMode = TrafficMode::Wait;
    Frames(5);
    seen = stops();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1]["light"], "Wait");
}

// With no car anywhere the report's hook sleeps; the countdown to its checks still runs as if
// it had counted every frame (the steps changing meanwhile), so the first check after a car
// arrives comes at the frame a countdown of every frame's step gives.
TEST_F(TrafficDriverTest, TheChecksCountdownRunsOnWhileNoCarExists) {
    struct Span {
        float timeScale;
        int frames;
    };
    const Span spans[] = {{1.f, 130}, {0.5f, 75}, {0.f, 20}, {1.f, 3}, {2.f, 41}, {1.f, 200}};
    Node* ahead = MakeNode("3", {0, 0, 40});
    Open();
    float model = TrafficReport::kCheckInterval;  // TrafficReport's countdown, frame by frame
    auto count = [&] {
        model -= engine::Time::deltaTime();
        if (model > 0.f) return false;
        model += TrafficReport::kCheckInterval;
        return true;
    };
    for (const Span& s : spans) {
        engine::Time::SetTimeScale(s.timeScale);
        for (int i = 0; i < s.frames; ++i) {
            Frames(1);
            count();
        }
    }
    EXPECT_FALSE(engine::Report::Game().contains("traffic")) << "nothing to report without cars";
    engine::Time::SetTimeScale(1.f);
    AIVehicle* car = Driver();
    car->nextNode = ahead->transform();
    int expected = 0, checkedAt = -1;
    for (int frame = 1; frame <= 120 && checkedAt < 0; ++frame) {
        Frames(1);
        if (expected == 0 && count()) expected = frame;
        if (engine::Report::Game().contains("traffic")) checkedAt = frame;
    }
    ASSERT_GT(expected, 0);
    EXPECT_EQ(checkedAt, expected);
    EXPECT_EQ(engine::Report::Game()["traffic"]["cars"], 1);
}
}  // namespace
