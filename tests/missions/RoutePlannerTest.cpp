// The big map's route planner: the road graph's search against the plain re-sorting search it
// must equal (same nodes in the same tie order, same length), its answers for one node, an
// unreachable end and a missing argument; and the map itself on a small world of real colliders:
// which releases set a point, the route drawn between A and B, "no route" between islands, and
// the zoom's height limits.
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "missions/Graph.hpp"
#include "missions/IndicationSystemBigMapHandlerPoint.hpp"
#include "missions/MapCameraController.hpp"
#include "missions/QuorvexElement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

using engine::GameObject;
using engine::Vector3;
using Lunderik::MapNode;

// The search as the map's design states it: copy the list, stably re-sort it by tentative distance
// every pass, take the first, relax its connections in order.
Lunderik::Path PlainSearch(const std::vector<MapNode*>& graph, MapNode* start, MapNode* end) {
    Lunderik::Path path;
    // Answered before any search. This return also skips Bake, so for s == e the lattice test
    // compares the planner's length with that of a path that was never baked.
    if (start == end) {
        path.m_Nodes.push_back(start);
        return path;
    }
    std::vector<MapNode*> unvisited = graph;
    std::map<MapNode*, float> dist;
    std::map<MapNode*, MapNode*> prev;
    // Max stands for "not reached". In float, max + 30 rounds back to max, so an unreached node
    // can't shorten a neighbour when its turn comes.
    for (MapNode* n : graph) dist[n] = std::numeric_limits<float>::max();
    dist[start] = 0.f;
    // Reads through find, not operator[], so a neighbour that isn't in the list reads as unreached
    // and the lookup leaves no entry behind.
    auto d = [&](MapNode* n) {
        auto it = dist.find(n);
        return it == dist.end() ? std::numeric_limits<float>::max() : it->second;
    };
    while (!unvisited.empty()) {
        // Ties keep the order left by the pass before, not the listing order. Take P, Q, R listed
        // with distances 20, 10, 5: the sort gives R, Q, P. If R then lowers P to 10, the next
        // pass still takes Q before P, though P was listed first. An unstable sort would make the
        // expected nodes arbitrary.
        std::stable_sort(unvisited.begin(), unvisited.end(), [&](MapNode* a, MapNode* b) { return d(a) < d(b); });
        MapNode* u = unvisited.front();
        unvisited.erase(unvisited.begin());
        // Unreached nodes are popped too, after the reached ones. A listed end with no road to it
        // therefore still arrives here and, having no predecessor, gives a path of itself alone.
        // An end that isn't in the list never arrives, and the path stays empty.
        if (u == end) {
            for (MapNode* at = u; at; at = prev.count(at) ? prev[at] : nullptr) path.m_Nodes.insert(path.m_Nodes.begin(), at);
            break;
        }
        for (auto& ref : u->connections) {
            MapNode* v = ref.get();
            if (!v) continue;
            float alt = d(u) + engine::Distance(u->transform()->position(), v->transform()->position());
            // Strictly less: a route of equal length doesn't replace the predecessor found first.
            // Links of length zero therefore can't rewrite a predecessor into a loop, which the
            // walk back from the end would follow for ever.
            if (alt < d(v)) {
                dist[v] = alt;
                prev[v] = u;
            }
        }
    }
    path.Bake();
    return path;
}

// Builds road graphs node by node in an empty runtime. The reset on both sides keeps one test's
// objects out of the next, and the raw pointers held here are good only until that reset.
class RouteSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        graph = GameObject::Create("Roads")->AddComponent<Lunderik::Graph>();
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }
    // With listed = false the node can still be reached over another node's connections, but it is
    // missing from the list the search works through.
    MapNode* Add(const std::string& name, Vector3 at, bool listed = true) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* n = go->AddComponent<MapNode>();
        if (listed) graph->m_Nodes.emplace_back(n);
        return n;
    }
    // Adds one connection in both directions. It doesn't look for an existing one, so calling it
    // twice doubles the link, which the lattice test uses on purpose.
    static void Join(MapNode* a, MapNode* b) {
        a->connections.emplace_back(b);
        b->connections.emplace_back(a);
    }
    std::vector<MapNode*> Listed() const {
        std::vector<MapNode*> out;
        for (auto& r : graph->m_Nodes) out.push_back(r.get());
        return out;
    }
    Lunderik::Graph* graph = nullptr;
};

TEST_F(RouteSearchTest, EqualsThePlainReSortingSearchOnLatticesFullOfTies) {
    // Lattices give many equal distances, so the tie order decides the nodes of a route.
    std::mt19937 rng(7);
    // The generator lives outside the loop, so each round carries on its sequence and gets a
    // different graph. The grids run from 4 x 3 nodes in round 0 to 7 x 6 in round 3.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // This destroys the last round's nodes and the graph made in SetUp, so the graph pointer
        // has to be set anew before Add uses it.
        engine::Runtime::Get().Reset();
        graph = GameObject::Create("Roads")->AddComponent<Lunderik::Graph>();
        const int w = 4 + round % 5, h = 3 + round % 4;
        std::vector<MapNode*> grid;
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) grid.push_back(Add("n" + std::to_string(x) + "_" + std::to_string(z), {x * 10.f, 0, z * 10.f}));
        // Listing order shuffled; some links one way only, a few dropped, a few doubled.
        std::shuffle(graph->m_Nodes.begin(), graph->m_Nodes.end(), rng);
        std::uniform_int_distribution<int> pick(0, 9);
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                MapNode* a = grid[z * w + x];
                // Looks only right and up, so a pair of neighbours is drawn for once. The last
                // column and row have no such neighbour and give null.
                for (MapNode* b : {x + 1 < w ? grid[z * w + x + 1] : nullptr, z + 1 < h ? grid[(z + 1) * w + x] : nullptr}) {
                    if (!b) continue;
                    // Of the ten values, 0 drops the link, 1 makes it one-way from a to b, 2
                    // doubles it, and 3 to 9 make a plain two-way link.
                    int r = pick(rng);
                    if (r == 0) continue;
                    if (r == 1) a->connections.emplace_back(b);
                    else if (r == 2) {
                        Join(a, b);
                        Join(a, b);
                    } else {
                        Join(a, b);
                    }
                }
            }
        // Taken after the shuffle, because both searches must start from the same listing order
        // for their ties to fall the same way.
        std::vector<MapNode*> listed = Listed();
        // Starts from both far corners and from node (1, 1), which is inside the grid at these
        // sizes. The ends include the start itself and whatever the dropped links have cut off.
        for (MapNode* s : {grid.front(), grid[w + 1], grid.back()})
            for (MapNode* e : grid) {
                Lunderik::Path want = PlainSearch(listed, s, e);
                Lunderik::Path got = graph->GetShortestPath(s, e);
                ASSERT_EQ(got.nodes(), want.nodes()) << got.ToString() << "\nwant " << want.ToString();
                ASSERT_FLOAT_EQ(got.length(), want.length());
            }
    }
}

TEST_F(RouteSearchTest, OneNodeUnreachableEndsAndMissingArguments) {
    // A to B is 30 across and 40 along, so 50 m, and B to C is the same again: the route of 100 m
    // below is exact in float.
    MapNode* a = Add("A", {0, 0, 0});
    MapNode* b = Add("B", {30, 0, 40});
    MapNode* c = Add("C", {60, 0, 80});
    MapNode* island = Add("Island", {500, 0, 0});
    MapNode* unlisted = Add("Unlisted", {0, 0, 10}, false);
    Join(a, b);
    Join(b, c);
    Join(c, unlisted);

    Lunderik::Path route = graph->GetShortestPath(a, c);
    EXPECT_EQ(route.nodes(), (std::vector<MapNode*>{a, b, c}));
    EXPECT_FLOAT_EQ(route.length(), 100.f);
    EXPECT_EQ(route.ToString(), "Nodes: A, B, C\nLength: 100");

    Lunderik::Path self = graph->GetShortestPath(b, b);
    EXPECT_EQ(self.nodes(), (std::vector<MapNode*>{b}));
    EXPECT_FLOAT_EQ(self.length(), 0.f);

    // An end that can't be reached comes back as a path holding just that end, with length 0. A
    // caller must therefore check that the path begins at its start before calling it a route.
    Lunderik::Path away = graph->GetShortestPath(a, island);
    EXPECT_EQ(away.nodes(), (std::vector<MapNode*>{island}));
    EXPECT_FLOAT_EQ(away.length(), 0.f);
    // C has a connection to this node, yet it isn't in the graph's list, so the search never
    // visits it and the path is empty, unlike the island's.
    EXPECT_TRUE(graph->GetShortestPath(a, unlisted).nodes().empty());

    EXPECT_THROW(graph->GetShortestPath(nullptr, a), std::invalid_argument);
    EXPECT_THROW(graph->GetShortestPath(a, nullptr), std::invalid_argument);
}

TEST_F(RouteSearchTest, ACycleOfZeroLengthLinksEndsWithinTheGraphsSize) {
    // Nodes on one spot, linked in a ring and to themselves: the search still ends.
    std::vector<MapNode*> ring;
    for (int i = 0; i < 6; ++i) ring.push_back(Add("R" + std::to_string(i), {0, 0, 0}));
    for (int i = 0; i < 6; ++i) {
        // The modulo closes the ring by joining node 5 to node 0.
        Join(ring[i], ring[(i + 1) % 6]);
        ring[i]->connections.emplace_back(ring[i]);
    }
    Lunderik::Path p = graph->GetShortestPath(ring[0], ring[3]);
    EXPECT_EQ(p.nodes().front(), ring[0]);
    EXPECT_EQ(p.nodes().back(), ring[3]);
    // Only a bound is checked, since with all distances equal the tie order picks the way round. A
    // path longer than six nodes would have to repeat one.
    EXPECT_LE(p.nodes().size(), ring.size());
    EXPECT_FLOAT_EQ(p.length(), 0.f);
}

// The map over a small world: two roads of nodes on a ground, 40 m apart, one of them an island
// with no road to the other; the main camera straight above.
class BigMapTest : public RouteSearchTest {
protected:
    void SetUp() override {
        RouteSearchTest::SetUp();
        GameObject* ground = GameObject::Create("Ground");
        // The box is 1 m high and centred half a metre down, so its top face lies at y = 0, the
        // height of the nodes.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->size = {2000, 1, 2000};
        auto road = [&](const char* name, float z, int count) {
            std::vector<MapNode*> out;
            for (int i = 0; i < count; ++i) {
                // Nodes stand 25 m apart from x = -100. The main road's nine reach x = 100, and
                // the island's three end at x = -50.
                MapNode* n = Add(std::string(name) + std::to_string(i), {-100.f + i * 25.f, 0, z});
                auto* box = n->gameObject()->AddComponent<engine::BoxCollider>();
                box->isTrigger = true;
                box->size = {2, 2, 2};
                if (!out.empty()) Join(out.back(), n);
                out.push_back(n);
            }
            return out;
        };
        main = road("Main", 0, 9);
        island = road("Island", 400, 3);
        GameObject* cam = GameObject::Create("MainCamera");
        cam->transform()->SetPosition({0, 300, 0});
        cam->transform()->SetEulerAngles({90, 0, 0});
        camera = cam->AddComponent<engine::Camera>();
        camera->farClipPlane = 2000;
        GameObject::Create("CameraRig")->AddComponent<CM_CameraController>()->mainCamera = camera;
        GameObject* line = GameObject::Create("RouteLine");
        graph->lineRenderer = line->AddComponent<engine::LineRenderer>();
        GameObject* mapObject = GameObject::Create("BigMap");
        map = mapObject->AddComponent<MapCameraController>();
        GameObject* mapCam = GameObject::Create("MapCamera");
        mapCam->transform()->SetPosition({0, 2500, 0});
        map->mapCamera = mapCam->AddComponent<engine::VirtualCamera>();
        map->mapCamera->priority = -1;
        map->doZoomInOutWithDistance = true;
        // Four levels are listed, highest first, but the zoom test below expects the camera to
        // stop at the third, 1900. The last height, 1600, is never reached there.
        for (float height : {2500.f, 2200.f, 1900.f, 1600.f}) map->boundListWRTFov.push_back({30, height, {-50, 50, -50, 50}});
        GameObject* info = GameObject::Create("RouteInfo");
        map->routeInfoText = info->AddComponent<engine::Text>();
        // The components get one frame before the map is opened. The tests therefore begin with
        // the map already open.
        engine::Runtime::Get().RunFrames(1);
        map->EnableMapCamera();
    }
    // A press held for `seconds` of game time at the screen point over a world point.
    void Press(const Vector3& world, float seconds) {
        // The touch is aimed through the main camera, which looks straight down, so a press can be
        // written as the ground point it should hit.
        Vector3 s = camera->WorldToScreenPoint(world);
        engine::Input::BeginTouch(0, {s.x, s.y});
        // Counts in frames at 60 a second, so 0.2 s is 12 frames and 1 s is 60. Rounding keeps a
        // product such as 11.9999 from losing a frame.
        const int frames = static_cast<int>(std::lround(seconds * 60.f));
        for (int i = 0; i < frames; ++i) engine::Runtime::Get().RunFrames(1);
        engine::Input::EndTouch(0);
        engine::Runtime::Get().RunFrames(2);
    }
    std::vector<MapNode*> main, island;
    engine::Camera* camera = nullptr;
    MapCameraController* map = nullptr;
};

TEST_F(BigMapTest, OnlyAReleaseBetweenAQuarterSecondAndOnePointEightSetsAPoint) {
    struct Case {
        float held;
        // The order matters: the two presses that must set nothing come first, while no point is
        // set. After the 1 s press the first point stays set, and a check for null would no longer
        // say anything about the press.
        bool sets;
    } cases[] = {{0.2f, false}, {2.0f, false}, {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        Press({-48, 0, 3}, c.held);
        EXPECT_EQ(map->firstMapNode.get() != nullptr, c.sets);
    }
    EXPECT_EQ(map->firstMapNode.get(), main[2]);  // (-50, 0, 0) is the node nearest the press
    EXPECT_FALSE(map->secondMapNode);
    EXPECT_EQ(graph->lineRenderer->positionCount(), 0);

    // x = 52 is nearest the node at x = 50, which is index 6. From index 2 that makes four links
    // of 25 m, hence the 100 m below.
    Press({52, 0, -4}, 1.0f);
    EXPECT_EQ(map->secondMapNode.get(), main[6]);
    EXPECT_EQ(map->path.nodes(), (std::vector<MapNode*>{main[2], main[3], main[4], main[5], main[6]}));
    EXPECT_FLOAT_EQ(map->path.length(), 100.f);
    // The line runs along a straight road: simplified to its two ends, 0.1 above the nodes.
    ASSERT_EQ(graph->lineRenderer->positionCount(), 2);
    EXPECT_FLOAT_EQ(graph->lineRenderer->GetPosition(0).y, 0.1f);
    EXPECT_EQ(map->routeInfoText->text, "Route: 100 m");

    // A third release starts over at a new A.
    Press({0, 0, 0}, 1.0f);
    EXPECT_EQ(map->firstMapNode.get(), main[4]);
    EXPECT_FALSE(map->secondMapNode);
    EXPECT_EQ(graph->lineRenderer->positionCount(), 0);
}

TEST_F(BigMapTest, PointsWithNoRoadBetweenThemAreNoRouteOnTheMap) {
    Press({0, 0, 0}, 1.0f);
    Press({-75, 0, 400}, 1.0f);
    ASSERT_EQ(map->secondMapNode.get(), island[1]);
    // For such a pair the graph's search returns the end node alone. The map turns that into an
    // empty path, so no line is drawn to a single point.
    EXPECT_TRUE(map->path.nodes().empty());
    EXPECT_EQ(graph->lineRenderer->positionCount(), 0);
    EXPECT_EQ(map->routeInfoText->text, "No route: no road joins these points");
    EXPECT_TRUE(map->routeInfoText->gameObject()->activeSelf());
    // Far from any road: the point stays unset.
    map->ClearAllMapPoints();
    // This spot is 200 m from the main road and a little more from the island's nearest node.
    Press({0, 0, 200}, 1.0f);
    EXPECT_FALSE(map->firstMapNode);
}

TEST_F(BigMapTest, WithFourZoomLevelsTheMapCameraStaysBetween1900And2500) {
    EXPECT_FLOAT_EQ(map->minFarDistance(), 1900.f);
    engine::Transform* cam = map->mapCamera->transform();
    struct Step {
        bool in;
        float height;
        int index;
    } steps[] = {{true, 2200, 1}, {true, 1900, 2}, {true, 1900, 2}, {true, 1900, 2},
                 {false, 2200, 1}, {false, 2500, 0}, {false, 2500, 0}};
    // Index 0 is the highest level, so zooming in raises the index and lowers the camera. The
    // repeated steps at both ends check that height and index stop together: an index that ran on
    // would need extra steps to come back.
    for (const Step& s : steps) {
        if (s.in) map->ZoomIn();
        else map->ZoomOut();
        EXPECT_FLOAT_EQ(cam->position().y, s.height);
        EXPECT_EQ(map->currentZoomIndex, s.index);
        EXPECT_GE(cam->position().y, 1900.f);
        EXPECT_LE(cam->position().y, 2500.f);
    }
    // A drag pans the camera, held inside the zoom level's rectangle.
    map->HandleTouches({{0, {900, 500}, {0, 0}, engine::TouchPhase::Began}});
    // The drag is far larger than the rectangle allows. Only the limits are checked, not how many
    // metres a pixel moves the camera.
    map->HandleTouches({{0, {100, 100}, {-800, -400}, engine::TouchPhase::Moved}});
    EXPECT_LE(std::fabs(cam->position().x), 50.f);
    EXPECT_LE(std::fabs(cam->position().z), 50.f);
    EXPECT_FALSE(map->isInTapInState);
}

TEST_F(BigMapTest, OpeningAndClosingTheMapSwitchesAnObjectivesIndicator) {
    GameObject* objective = GameObject::Create("Objective");
    auto* element = objective->AddComponent<QuorvexElement>();
    auto* handler = objective->AddComponent<IndicationSystemBigMapHandlerPoint>();
    engine::Runtime::Get().RunFrames(1);
    EXPECT_EQ(handler->quorvexElement.get(), element);
    // SetUp has already opened the map, so closing is the first change the handler can see.
    map->DisableMapCamera();
    EXPECT_FALSE(element->showIndicator);
    EXPECT_FALSE(map->mapCamera->priority > 10);
    map->EnableMapCamera();
    EXPECT_TRUE(element->showIndicator);
    EXPECT_EQ(map->mapCamera->priority, 999);
    // Once disabled it no longer follows the map.
    handler->SetEnabled(false);
    map->DisableMapCamera();
    // The indicator was on when the handler was disabled, so it must still be on after the map
    // closes.
    EXPECT_TRUE(element->showIndicator);
}

}  // namespace
