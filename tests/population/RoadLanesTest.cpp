// Lane nodes, junction light phases and the lamps, on small hand-built networks.
#include "TrafficTestSupport.hpp"

#include "engine/Report.hpp"
#include "population/AIContoller.hpp"
#include "population/TrafficLight.hpp"
#include "population/VehiclePath.hpp"

namespace {

using T = TrafficMode;

class RoadLanesTest : public TrafficTest {
protected:
    // A lit junction at the origin with `n` ways, each way node 20 m out along an arm.
    WaysControl* LitJunction(int n, std::vector<int> phases, float greenTime) {
        const Vector3 arms[] = {{0, 0, 20}, {20, 0, 0}, {0, 0, -20}, {-20, 0, 0}};
        for (int k = 0; k < n; ++k) ways.push_back(MakeNode("1", arms[k]));
        WaysControl* junction = MakeJunction("Junction", {0, 0, 0}, ways);
        junction->TCActive = true;
        junction->trafficNumbers = std::move(phases);
        junction->TrafficTime = greenTime;
        return junction;
    }
    std::vector<T> Lights() const {
        std::vector<T> out;
        for (Node* n : ways) out.push_back(n->trafficMode);
        return out;
    }
    // Frames that `units` of a light timer take: one frame's time per light tick.
    static int FramesFor(float units) { return static_cast<int>(units * 60.f) * FramesPerTick(WaysControl::TickInterval()); }
    std::vector<Node*> ways;
};

TEST_F(RoadLanesTest, APhaseIsGreenForItsWaysThenAmberForAllThenTheNextPhase) {
    WaysControl* junction = LitJunction(2, {1, 2, 0}, 2.f);
    Open();
    Frames(1);
    EXPECT_EQ(Lights(), (std::vector<T>{T::Go, T::Stop}));
    // Green runs 2 units, amber 3, both on the frame time of each light tick.
    Frames(FramesFor(2.f) - 12);
    EXPECT_EQ(Lights(), (std::vector<T>{T::Go, T::Stop})) << "still green";
    Frames(24);
    EXPECT_EQ(Lights(), (std::vector<T>{T::Wait, T::Wait})) << "amber";
    Frames(FramesFor(3.f) - 24);
    EXPECT_EQ(Lights(), (std::vector<T>{T::Wait, T::Wait}));
    Frames(24);
    EXPECT_EQ(junction->TrafficNumber, 2);
    EXPECT_EQ(Lights(), (std::vector<T>{T::Stop, T::Go})) << "the second phase";
    Frames(FramesFor(5.f));
    EXPECT_EQ(junction->TrafficNumber, 1) << "wraps from the last phase to the first";
    EXPECT_EQ(Lights(), (std::vector<T>{T::Go, T::Stop}));
}

TEST_F(RoadLanesTest, PhaseRuleCases) {
    struct Case {
        const char* name;
        int wayCount;
        std::vector<int> phases;
        std::vector<T> expected;  // at start, phase 1 green
    } cases[] = {
        {"a way in two phases keeps the later one's state", 2, {3, 2, 0}, {T::Go, T::Stop}},
        {"a way in no phase keeps its own state", 3, {1, 2, 0}, {T::Go, T::Stop, T::Go}},
        {"no phases at all change nothing", 2, {0, 0, 0}, {T::Go, T::Go}},
        {"an empty phase list changes nothing", 2, {}, {T::Go, T::Go}},
        {"bits beyond the four ways are ignored", 2, {1 | 1 << 6, 2 | 1 << 30, 0}, {T::Go, T::Stop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ways.clear();
        LitJunction(c.wayCount, c.phases, 10.f);
        Open();
        Frames(1);
        EXPECT_EQ(Lights(), c.expected);
    }
}

TEST_F(RoadLanesTest, ShortListsInTheJunctionDataAreNeverIndexedPastTheirEnd) {
    WaysControl* junction = LitJunction(4, {5, 10, 0}, 1.f);
    junction->waysConnected.clear();  // data that gives fewer entries than ways
    junction->trafficMode = {"Way1", "Way2"};
    Open();
    Frames(FramesFor(4.5f));
    // Only the first two ways are looked at by the phase rule; all changed, nothing read past.
    EXPECT_EQ(junction->waysConnected.size(), 4u);
    EXPECT_EQ(Lights()[2], T::Go);
    EXPECT_EQ(Lights()[3], T::Go);
    EXPECT_NE(Lights()[0], Lights()[1]);
}

TEST_F(RoadLanesTest, TheCycleFreezesFarFromThePlayer) {
    WaysControl* junction = LitJunction(2, {1, 2, 0}, 1.f);
    player->transform()->SetPosition({0, 0, 310});
    Open();
    Frames(FramesFor(6.f));
    EXPECT_EQ(junction->TrafficNumber, 1);
    EXPECT_EQ(junction->TrafficTimer, 1.f);
    EXPECT_EQ(Lights(), (std::vector<T>{T::Go, T::Stop})) << "the start-up state holds";
    player->transform()->SetPosition({0, 0, 290});
    Frames(FramesFor(4.5f));
    EXPECT_EQ(junction->TrafficNumber, 2);
    // The manager's radius rules when there is one.
    GameObject::Create("Ai")->AddComponent<AIContoller>()->areaRadiusToDisableTrafficLightsWorking = 100.f;
    Frames(FramesFor(6.f));
    EXPECT_EQ(junction->TrafficNumber, 2);
}

TEST_F(RoadLanesTest, LightChangesAreNotedOncePerChangeOfAWay) {
    WaysControl* junction = LitJunction(2, {1, 2, 0}, 1.f);
    engine::Report::Clear();
    Open();
    Frames(FramesFor(4.5f));
    ASSERT_EQ(junction->TrafficNumber, 2);
    auto changes = [] {
        std::vector<std::string> out;
        const engine::Json report = engine::Report::Build();
        for (const engine::Json& e : report["events"])
            if (e["what"] == "light changed") {
                EXPECT_EQ(e["detail"]["junction"], "Junction");
                EXPECT_EQ(e["detail"]["position"].size(), 3u);
                EXPECT_EQ(e["detail"]["wayNode"], "Roads/1");
                out.push_back(e["detail"]["light"].get<std::string>());
            }
        return out;
    };
    // Start-up green and red, both amber, then the second phase: each way once per change.
    EXPECT_EQ(changes(), (std::vector<std::string>{"Stop", "Wait", "Wait", "Stop", "Go"}));
    // A way listed in both phases is written Go, then Stop in every pass: it shows Stop, noted
    // once, and the green it never shows is not noted at every light tick.
    junction->trafficNumbers = {3, 2, 0};
    junction->TrafficNumber = 1;
    junction->TrafficTimer = 10.f;
    engine::Report::Clear();
    Frames(FramesFor(1.f));
    EXPECT_EQ(changes(), (std::vector<std::string>{"Go", "Stop"})) << "way 1 green again, way 2 red";
}

TEST_F(RoadLanesTest, JunctionGivesLaneKindsAndRouteConnections) {
    // Way 3 is set but beyond `ways`: no lane kind, yet a route connection and a light.
    Node* a = MakeNode("1", {0, 0, 20});
    Node* b = MakeNode("5", {20, 0, 0});
    Node* c = MakeNode("1", {0, 0, -20});
    for (Node* n : {a, b, c}) n->mode = "OneWay";
    WaysControl* junction = MakeJunction("Junction", {}, {a, b, c});
    junction->ways = 2;
    junction->way1Mode = 1;
    junction->way2Mode = 2;  // anything but 1 is one-way for the junction
    junction->TCActive = true;
    junction->trafficNumbers = {1, 6, 0};
    junction->TrafficTime = 5;
    Open();
    Frames(1);
    EXPECT_EQ(a->mode, "TwoWay");
    EXPECT_EQ(b->mode, "OnWay");
    EXPECT_EQ(c->mode, "OneWay");
    auto* route = junction->GetComponent<Lunderik::MapNode>();
    ASSERT_EQ(route->connections.size(), 3u);
    EXPECT_EQ(route->connections[2].get(), c);
    EXPECT_EQ(c->trafficMode, T::Stop);
}

TEST_F(RoadLanesTest, NodesKnowWhetherAJunctionIsNextAndPathsShareTheirFirstNodesKind) {
    GameObject* pathObject = GameObject::Create("Path1", roads);
    auto* path = pathObject->AddComponent<VehiclePath>();
    Node* n1 = MakeNode("1", {0, 0, 10}, pathObject);
    Node* n2 = MakeNode("2", {0, 0, 20}, pathObject);
    Node* n3 = MakeNode("3", {0, 0, 30}, pathObject);
    Link(n1, n2);
    Link(n2, n3);
    n1->mode = "OnWay";
    n3->nodeState = "kept";
    WaysControl* end = MakeJunction("End", {0, 0, 40}, {n3});
    n2->nextNode = n3->transform();
    n3->nextNode = end->transform();
    Node* loose = MakeNode("1", {50, 0, 0});
    loose->nodeState = "from the scene";
    Open();
    Frames(1);
    EXPECT_EQ(n2->nodeState, "PreviousPoint");
    EXPECT_EQ(n3->nodeState, "NextPoint");
    EXPECT_EQ(loose->nodeState, "from the scene") << "no next node: the scene value stays";
    EXPECT_EQ(path->firstNode.get(), n1->transform());
    EXPECT_EQ(n2->mode, "OnWay");
    EXPECT_EQ(n3->mode, "OnWay");
    n2->ResetConnectionNode();
    ASSERT_EQ(n2->connections.size(), 2u);
    EXPECT_EQ(n2->connections[0].get(), n1);
    EXPECT_EQ(n2->connections[1].get(), n3);
}

TEST_F(RoadLanesTest, LampsShowTheirNodesStateNearThePlayerOnly) {
    PlayerPrefsHandlerExtensions::SetCurrentQualitySettings(2);
    Node* node = MakeNode("5", {0, 0, 0});
    GameObject* post = GameObject::Create("TrafficLight", roads);
    auto* light = post->AddComponent<TrafficLight>();
    GameObject* lamps[3];
    const char* names[3] = {"Red", "Yellow", "Green"};
    for (int i = 0; i < 3; ++i) {
        lamps[i] = GameObject::Create(names[i], post);
        lamps[i]->SetActive(false);
    }
    light->redLight = lamps[0];
    light->yellowLight = lamps[1];
    light->greenLight = lamps[2];
    light->currentNode = node->transform();
    GameObject* orphanPost = GameObject::Create("Orphan", roads);
    auto* orphan = orphanPost->AddComponent<TrafficLight>();
    Open();
    // Quality 2 or more: all lamps on from the start.
    for (GameObject* lamp : lamps) EXPECT_TRUE(lamp->activeSelf());
    EXPECT_EQ(light->nodeComponent.get(), node);

    auto shown = [&] { return std::vector<bool>{lamps[0]->activeSelf(), lamps[1]->activeSelf(), lamps[2]->activeSelf()}; };
    const std::pair<T, std::vector<bool>> table[] = {
        {T::Stop, {true, false, false}}, {T::Wait, {false, true, false}}, {T::Go, {false, false, true}}};
    for (const auto& [mode, expected] : table) {
        node->trafficMode = mode;
        Frames(1);
        EXPECT_EQ(shown(), expected) << engine::EnumToString(mode);
    }
    player->transform()->SetPosition({0, 0, 201});
    Frames(1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false})) << "dark beyond 200 m";
    EXPECT_FALSE(orphan->enabled()) << "a lamp without a node switches itself off";
}

}  // namespace
