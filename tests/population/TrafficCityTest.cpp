// The driver's route decisions and the light cycle on the generated city: a driver carried
// from target to target (no car physics) keeps to the lane chains, passes junctions by
// their ways without turning back, and is held by the lights only on its way into a
// junction.
#include "TrafficTestSupport.hpp"

#include "engine/Assets.hpp"
#include "population/TrafficLight.hpp"

#include <map>
#include <set>

namespace {

class TrafficCityTest : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        level = engine::Assets::Instantiate("GenericLevel");
        ASSERT_NE(level, nullptr);
        Frames(1);
    }
    static WaysControl* JunctionAt(engine::Transform* t) { return t ? t->GetComponent<WaysControl>() : nullptr; }
    // A driver set on the first node of a path, running along it.
    AIVehicle* PlaceOn(Node* node, WayMove move, const std::string& name) {
        GameObject* go = GameObject::Create(name);
        engine::Transform* toward = move == WayMove::Right ? node->nextNode.get() : node->previousNode.get();
        go->transform()->SetPosition(node->transform()->position());
        go->transform()->SetRotation(engine::LookRotation(toward->position() - node->transform()->position()));
        auto* driver = go->AddComponent<AIVehicle>();
        driver->vehicleStatus = VehicleStatus::AI;
        driver->wayMove = move;
        driver->myStatue = move == WayMove::Right ? "PreviousPoint" : "NextPoint";
        driver->currentNode = node->transform();
        driver->nextNode = toward;
        return driver;
    }
    GameObject* level = nullptr;
};

TEST_F(TrafficCityTest, DriversCarriedAlongTheirTargetsKeepToTheLanesAndPassJunctionsByTheirWays) {
    auto nodes = level->GetComponentsInChildren<Node>(true);
    ASSERT_GT(nodes.size(), 500u);
    // Lights never hold these drivers: every way green.
    for (Node* n : nodes) n->trafficMode = TrafficMode::Go;
    std::vector<AIVehicle*> cars;
    for (int i = 0; i < 20; ++i)
        cars.push_back(PlaceOn(nodes[(i * 37) % nodes.size()], i % 2 ? WayMove::Left : WayMove::Right, "Car" + std::to_string(i)));

    std::map<AIVehicle*, std::set<WaysControl*>> junctionsSeen;
    int passes = 0;
    for (int step = 0; step < 400; ++step) {
        for (AIVehicle* car : cars) {
            engine::Transform* before = car->nextNode.get();
            engine::Transform* cameFrom = car->lastNode.get();
            ASSERT_NE(before, nullptr) << car->gameObject()->name << " lost its target";
            // Carried to the target, facing along the way it came.
            const Vector3 from = car->transform()->position(), to = before->position();
            if (engine::Distance(from, to) > 0.01f) car->transform()->SetRotation(engine::LookRotation(to - from));
            car->transform()->SetPosition(to);
            car->AIVehiclePostUpdate();
            ASSERT_TRUE(car->gameObject()->activeSelf()) << car->gameObject()->name << " left the lanes";
            engine::Transform* after = car->nextNode.get();
            ASSERT_NE(after, nullptr);
            if (WaysControl* junction = JunctionAt(before)) {
                // At the junction: the new target is one of its ways, never the way it came by.
                ++passes;
                junctionsSeen[car].insert(junction);
                bool isWay = false;
                for (int k = 1; k <= junction->ways; ++k) isWay |= junction->Way(k) == after;
                EXPECT_TRUE(isWay);
                EXPECT_NE(after, cameFrom);
                // The way is driven away from the junction.
                Node* way = after->GetComponent<Node>();
                engine::Transform* beyond = car->wayMove == WayMove::Right ? way->nextNode.get() : way->previousNode.get();
                EXPECT_NE(beyond, before) << "driven back into the junction";
            } else {
                // Along a chain: the next node is the neighbour in the driving direction.
                Node* node = before->GetComponent<Node>();
                EXPECT_EQ(after, car->wayMove == WayMove::Right ? node->nextNode.get() : node->previousNode.get());
                EXPECT_FALSE(car->trafficStop) << "every light is green";
            }
        }
    }
    EXPECT_GT(passes, 20 * 400 / 7) << "a junction about every six nodes";
    for (AIVehicle* car : cars) EXPECT_GE(junctionsSeen[car].size(), 5u) << car->gameObject()->name;
}

TEST_F(TrafficCityTest, LightsCycleNearThePlayerAndHoldOnlyCarsDrivingIntoTheirJunction) {
    // The player stands at the four-way crossing nearest the middle; crossings are 138 m apart.
    WaysControl* middle = nullptr;
    for (WaysControl* j : level->GetComponentsInChildren<WaysControl>(true))
        if (j->ways == 4 && (!middle || engine::Magnitude(j->transform()->position()) < engine::Magnitude(middle->transform()->position())))
            middle = j;
    ASSERT_NE(middle, nullptr);
    ASSERT_TRUE(middle->TCActive);
    const Vector3 centre = middle->transform()->position();
    player->transform()->SetPosition(centre);
    // North-south ways green first, east-west red.
    std::vector<TrafficMode> start;
    for (int k = 0; k < 4; ++k) start.push_back(middle->waysConnected[k]->trafficMode);
    EXPECT_EQ(start, (std::vector<TrafficMode>{TrafficMode::Go, TrafficMode::Stop, TrafficMode::Go, TrafficMode::Stop}));

    // A car coming in on the red east arm stops at its light node; one leaving on it does not.
    Node* east = middle->waysConnected[1].get();
    ASSERT_NE(east->previousNode.get(), nullptr);
    AIVehicle* incoming = PlaceOn(east->nextNode->GetComponent<Node>(), WayMove::Left, "Incoming");
    incoming->transform()->SetPosition(east->transform()->position() + Vector3(5, 0, 0));
    incoming->AIVehiclePostUpdate();
    EXPECT_EQ(incoming->currentNode.get(), east->transform());
    EXPECT_TRUE(incoming->trafficStop);
    AIVehicle* outgoing = PlaceOn(east, WayMove::Right, "Outgoing");
    outgoing->lastNode = middle->transform();
    outgoing->AIVehiclePostUpdate();
    EXPECT_FALSE(outgoing->trafficStop);

    // Green 10 units, amber 3: the east-west ways turn green within 13 units of the light
    // timer (one frame's time per 0.1 s tick), the north-south ones red.
    Frames(static_cast<int>(13.2f * 60) * FramesPerTick(WaysControl::TickInterval()));
    EXPECT_EQ(middle->waysConnected[1]->trafficMode, TrafficMode::Go);
    EXPECT_EQ(middle->waysConnected[0]->trafficMode, TrafficMode::Stop);
    // A junction beyond 300 m has not moved on.
    WaysControl* corner = nullptr;
    for (WaysControl* j : level->GetComponentsInChildren<WaysControl>(true))
        if (j->TCActive && engine::Distance(j->transform()->position(), centre) > 400.f) corner = j;
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->TrafficNumber, 1);
    EXPECT_EQ(corner->TrafficTimer, corner->TrafficTime);
    // The lamps of the middle crossing show it; those far away are dark.
    int lit = 0, dark = 0;
    for (TrafficLight* lamp : level->GetComponentsInChildren<TrafficLight>(true)) {
        const bool anyOn = lamp->redLight->activeSelf() || lamp->yellowLight->activeSelf() || lamp->greenLight->activeSelf();
        (anyOn ? lit : dark) += 1;
        if (lamp->nodeComponent.get() == east) {
            EXPECT_TRUE(lamp->greenLight->activeSelf());
            EXPECT_FALSE(lamp->redLight->activeSelf());
        }
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, lit);
}

}  // namespace

namespace {

TEST_F(TrafficCityTest, ACarSetDownOnARoadJoinsTheLaneItFaces) {
    Node* node = level->GetComponentsInChildren<Node>(true)[40];
    const Vector3 at = node->transform()->position();
    const Vector3 along = engine::SafeNormalize(node->nextNode->position() - at);
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward);
        GameObject* go = GameObject::Create(forward ? "Forward" : "Backward");
        go->transform()->SetPosition(at + Vector3(along.z, 0, -along.x) * 4.f);
        go->transform()->SetRotation(engine::LookRotation(forward ? along : -along));
        auto* car = go->AddComponent<AIVehicle>();
        car->vehicleStatus = VehicleStatus::AI;
        Frames(1);
        EXPECT_EQ(car->currentNode.get(), node->transform());
        EXPECT_EQ(car->nextNode.get(), forward ? node->nextNode.get() : node->previousNode.get());
        EXPECT_EQ(car->wayMove, forward ? WayMove::Right : WayMove::Left);
        EXPECT_EQ(car->myStatue, forward ? "PreviousPoint" : "NextPoint");
        EXPECT_GE(car->widthDistance, 3.f);
    }
    // Far from any lane: nothing to join, and the car leaves the road at its first tick.
    GameObject* lost = GameObject::Create("Lost");
    lost->transform()->SetPosition({2000, 0, 2000});
    auto* car = lost->AddComponent<AIVehicle>();
    car->vehicleStatus = VehicleStatus::AI;
    Frames(2);
    EXPECT_FALSE(lost->activeSelf());
}

}  // namespace
