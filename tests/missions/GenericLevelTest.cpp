// The generated open world, loaded in a real scene: its road, walkway and parking data link up
// the way traffic, pedestrians and the map read them, and its geometry holds what they stand on.
#include "core/base/GameStateController.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "missions/Graph.hpp"
#include "missions/LevelController.hpp"
#include "player/WaterAreaColliderController.hpp"
#include "player/WaterDeathCollider.hpp"
#include "population/IdleCarPositioningInEnvironmentHandler.hpp"
#include "population/Node.hpp"
#include "population/PedestrianNode.hpp"
#include "population/TrafficLight.hpp"
#include "population/VehiclePath.hpp"
#include "player/WayPointGroup.hpp"
#include "population/WaysControl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <queue>
#include <set>

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
namespace Physics = engine::Physics;

namespace {

// One load for the whole suite: the checks only read the level.
class GenericLevelTest : public ::testing::Test {
protected:
    // Set once by SetUpTestSuite and read by the tests through All and Child. It is static because
    // gtest runs the suite hooks without a fixture object and builds a new fixture for each test.
    static inline GameObject* level = nullptr;
    // Copied straight after loading, so messages logged later by the checks themselves cannot
    // change the load result.
    static inline int loadWarnings = 0, loadErrors = 0;

    // The order matters. The log counts are cleared after the runtime reset, so messages from the
    // reset are not blamed on the level, and the game state is created before the level that hands
    // its bounds to it.
    static void SetUpTestSuite() {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        engine::Log::ResetCounts();
        // The game state the open world's free roam hands the city's measured bounds to.
        engine::GameObject::Create("GameManagers")->AddComponent<GameStateController>();
        level = engine::Assets::Instantiate("GenericLevel");
        // The counts are read only after one frame has run, so what the level logs in its first
        // frame is counted along with what instantiation logs.
        engine::Runtime::Get().RunFrames(1);
        loadWarnings = engine::Log::WarningCount();
        loadErrors = engine::Log::ErrorCount();
    }
    static void TearDownTestSuite() { engine::Runtime::Get().Reset(); }

    // Searches below the level root only, so objects created beside it, such as GameManagers, are
    // not included.
    template <class T>
    static std::vector<T*> All() {
        return level->GetComponentsInChildren<T>(true);
    }
    // The path is relative to the level root with slashes between names, as in "City/Blocks". A
    // path that is not found gives null.
    static GameObject* Child(const std::string& path) {
        Transform* t = level->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    static uint32_t Mask(std::initializer_list<std::string> names) { return engine::Layers::GetMask(names); }
    static uint32_t Ground() { return Mask({"Environment"}); }
};

// A junction is recognised by its WaysControl component, which is how the lane walks below know
// where a chain ends. Null is accepted and is not a junction.
bool IsJunction(Transform* t) { return t && t->gameObject()->GetComponent<WaysControl>(); }
// The whole name must be a number: "2" gives 2, while "2a" and an empty name give -1, because
// parsing must succeed and also stop exactly at the end of the text.
int NameNumber(const std::string& s) {
    int v = -1;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() ? v : -1;
}

TEST_F(GenericLevelTest, LoadsCleanlyAsTheOpenWorld) {
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(loadWarnings, 0);
    EXPECT_EQ(loadErrors, 0);
    auto* lc = level->GetComponent<LevelController>();
    ASSERT_NE(lc, nullptr);
    EXPECT_TRUE(lc->isGenericLevel);
    // The layers the game names exist, so masks by name reach the level's objects.
    for (const char* name : {"Environment", "Walls", "Node", "PedestrianNode", "Player", "Vehicle", "Enemy"})
        EXPECT_GE(engine::Layers::NameToLayer(name), 8) << name;
    EXPECT_GE(static_cast<int>(Child("City/Blocks")->transform()->childCount()), 60);
}

// Checks each lane node against its neighbours: the node after it must point back to it, and so
// must the node before it. Links that are dereferenced later use ASSERT; the other checks use
// EXPECT, so one run can report several broken nodes.
TEST_F(GenericLevelTest, EveryLaneNodeLinksBothWaysOrEndsAtAJunction) {
    auto nodes = All<Node>();
    // Without a minimum count, an empty list would let the loop below pass having checked nothing.
    ASSERT_GE(nodes.size(), 500u);
    int laneLayer = engine::Layers::NameToLayer("Node");
    for (Node* n : nodes) {
        SCOPED_TRACE(n->transform()->parent()->gameObject()->name + "/" + n->gameObject()->name);
        ASSERT_TRUE(n->nextNode) << "no next node";
        ASSERT_TRUE(n->previousNode) << "no previous node";
        EXPECT_EQ(n->mode, "TwoWay");
        EXPECT_EQ(n->gameObject()->layer, laneLayer);
        // The traffic driver stops at "NextPoint" nodes before a junction.
        EXPECT_EQ(n->nodeState, IsJunction(n->nextNode) ? "NextPoint" : "PreviousPoint");
        // A neighbour without a Node component, such as a junction, has no back link to compare,
        // so the comparison is skipped for it.
        if (auto* next = n->nextNode->gameObject()->GetComponent<Node>()) {
            EXPECT_EQ(next->previousNode.get(), n->transform());
        }
        if (auto* prev = n->previousNode->gameObject()->GetComponent<Node>()) {
            EXPECT_EQ(prev->nextNode.get(), n->transform());
        }
        // Route graph: its previous and next node.
        ASSERT_EQ(n->connections.size(), 2u);
        // The order is part of the rule: index 0 is the previous node and index 1 the next one.
        // The size assertion above keeps both indexes valid.
        EXPECT_EQ(n->connections[0]->transform(), n->previousNode.get());
        EXPECT_EQ(n->connections[1]->transform(), n->nextNode.get());
        // Placement casts 0.5 m above the node, 1 m down, onto the ground.
        engine::RaycastHit hit;
        // The ray covers half a metre either side of the node: for a node at height 0 it runs from
        // 0.5 down to -0.5, and ground outside that span is missed.
        EXPECT_TRUE(Physics::Raycast(n->transform()->position() + Vector3(0, 0.5f, 0), {0, -1, 0}, hit, 1.f, Ground()));
        EXPECT_NE(n->gameObject()->GetComponent<engine::BoxCollider>(), nullptr);
    }
    for (auto* path : All<VehiclePath>()) {
        ASSERT_TRUE(path->firstNode);
        EXPECT_EQ(path->firstNode.get(), path->transform()->GetChild(0));
    }
}

// Follows each way out of each junction to the junction at its far end, records the pair in links,
// then searches that graph from the first junction to see whether it reaches all the others.
TEST_F(GenericLevelTest, JunctionWaysAreNumberedAndReachEveryOtherJunction) {
    auto junctions = All<WaysControl>();
    ASSERT_GE(junctions.size(), 64u);
    int fourWays = 0, threeWays = 0;
    // Directed edges, from a junction to the ones its ways lead to. The inner set means two ways
    // to the same neighbour count as one edge.
    std::map<WaysControl*, std::set<WaysControl*>> links;
    for (WaysControl* j : junctions) {
        SCOPED_TRACE(j->gameObject()->name);
        std::array<Transform*, 4> ways{j->way1.get(), j->way2.get(), j->way3.get(), j->way4.get()};
        ASSERT_GE(j->ways, 2);
        ASSERT_LE(j->ways, 4);
        fourWays += j->ways == 4;
        threeWays += j->ways == 3;
        EXPECT_EQ(j->mapNode.get(), j->gameObject()->GetComponent<Lunderik::MapNode>());
        ASSERT_EQ(j->mapNode->connections.size(), static_cast<size_t>(j->ways));
        // Looks at all four slots, not just the used ones: a junction with 3 ways must have ways 1
        // to 3 filled and the fourth null.
        for (int k = 0; k < 4; ++k) {
            if (k >= j->ways) {
                EXPECT_EQ(ways[k], nullptr);
                continue;
            }
            ASSERT_NE(ways[k], nullptr) << "way " << k + 1;
            auto* node = ways[k]->gameObject()->GetComponent<Node>();
            ASSERT_NE(node, nullptr);
            // The route graph lists the ways in the same order as the junction, so index k means
            // the same way in both.
            EXPECT_EQ(j->mapNode->connections[k]->transform(), ways[k]);
            // The driver goes toward nextNode from a way named 1, toward previousNode from one named 2 or more:
            // either way it must leave this junction.
            int place = NameNumber(ways[k]->gameObject()->name);
            ASSERT_GE(place, 1);
            // For a way named 1 travel follows nextNode, so its previousNode must be this
            // junction. For one named 3 travel follows previousNode, so its nextNode must be.
            Transform* behind = place >= 2 ? node->nextNode.get() : node->previousNode.get();
            EXPECT_EQ(behind, j->transform());
            // Walk the chain to the junction at its other end.
            Transform* cur = ways[k];
            // The cap of 100 steps ends the walk on a chain that circles without meeting a
            // junction; the assertion after the loop then fails instead of the test hanging.
            for (int steps = 0; steps < 100 && !IsJunction(cur); ++steps) {
                auto* cn = cur->gameObject()->GetComponent<Node>();
                cur = place >= 2 ? cn->previousNode.get() : cn->nextNode.get();
            }
            ASSERT_TRUE(IsJunction(cur));
            // A lane that curved back to its own junction would add no link to the rest of the
            // city.
            ASSERT_NE(cur, j->transform());
            links[j].insert(cur->gameObject()->GetComponent<WaysControl>());
        }
        // Lit crossings alternate their two axes; every way listed in a phase.
        if (j->TCActive) {
            ASSERT_EQ(j->trafficNumbers.size(), 3u);
            EXPECT_EQ(j->trafficNumbers[0] & j->trafficNumbers[1], 0);
            // The first two entries are bit masks with one bit per way. With 4 ways the full mask
            // is (1 << 4) - 1 = 15, so 5 and 10 pass: they share no bit and together give 15. With
            // 3 ways the total is 7.
            EXPECT_EQ(j->trafficNumbers[0] | j->trafficNumbers[1], (1 << j->ways) - 1);
            EXPECT_GT(j->TrafficTime, 0.f);
        }
    }
    EXPECT_GT(fourWays, 30);
    EXPECT_GT(threeWays, 20);
    // Every junction reaches every other along the lanes (so every way reaches every way).
    std::set<WaysControl*> seen{junctions.front()};
    // Breadth-first search. A junction is marked as seen when it is queued, not when it is taken
    // out, so each enters the queue once and cycles in the road grid cannot keep the loop running.
    std::queue<WaysControl*> todo;
    todo.push(junctions.front());
    while (!todo.empty()) {
        WaysControl* j = todo.front();
        todo.pop();
        for (WaysControl* o : links[j])
            if (seen.insert(o).second) todo.push(o);
    }
    EXPECT_EQ(seen.size(), junctions.size());
}

TEST_F(GenericLevelTest, LampsShowTheWayNodesOfLitJunctions) {
    auto lights = All<TrafficLight>();
    ASSERT_GE(lights.size(), 200u);
    for (TrafficLight* l : lights) {
        ASSERT_TRUE(l->currentNode);
        // The light holds both the node's transform and its Node component; the two must belong to
        // the same object.
        EXPECT_EQ(l->nodeComponent.get(), l->currentNode->gameObject()->GetComponent<Node>());
        for (GameObject* lamp : {l->redLight.get(), l->yellowLight.get(), l->greenLight.get()}) {
            ASSERT_NE(lamp, nullptr);
            EXPECT_EQ(lamp->transform()->parent(), l->transform());
        }
    }
    // The route graph lists every lane node and junction once.
    auto* graph = level->GetComponentInChildren<Lunderik::Graph>();
    ASSERT_NE(graph, nullptr);
    std::set<Lunderik::MapNode*> listed;
    // Copying into a set drops repeats, so equal sizes below prove there are none. The total must
    // then match lane nodes plus junctions, and the null check stops an empty entry from making up
    // that number.
    for (auto& n : graph->m_Nodes) listed.insert(n.get());
    EXPECT_EQ(listed.size(), graph->m_Nodes.size());
    EXPECT_EQ(listed.size(), All<Node>().size() + All<WaysControl>().size());
    EXPECT_FALSE(listed.count(nullptr));
}

TEST_F(GenericLevelTest, SidewalkPathsAreClosedLoopsOnTheGround) {
    auto groups = All<WayPointGroup>();
    ASSERT_GE(groups.size(), 60u);
    int pedLayer = engine::Layers::NameToLayer("PedestrianNode");
    for (WayPointGroup* g : groups) {
        SCOPED_TRACE(g->gameObject()->name);
        ASSERT_GE(g->wayPoints.size(), 4u);
        int spawns = 0;
        for (size_t i = 0; i < g->wayPoints.size(); ++i) {
            Transform* p = g->wayPoints[i].get();
            ASSERT_NE(p, nullptr);
            // A spawned character is given its node's place among its siblings as its way-point index.
            EXPECT_EQ(p->parent(), g->transform());
            EXPECT_EQ(p->GetSiblingIndex(), static_cast<int>(i));
            // The remainder closes the loop: with 4 way points, the last one, index 3, is compared
            // with (3 + 1) % 4 = 0, the first.
            Transform* q = g->wayPoints[(i + 1) % g->wayPoints.size()].get();
            EXPECT_LT(glm::distance(p->position(), q->position()), 45.f) << "gap after way point " << i;
            engine::RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(p->position() + Vector3(0, 0.5f, 0), {0, -1, 0}, hit, 1.f, Ground()));
            EXPECT_NE(hit.gameObject()->name, "Road") << "way point " << i << " stands on the road";
            // Way points without a PedestrianNode are allowed and only shape the path, but each
            // group needs at least one that has it.
            if (auto* pn = p->gameObject()->GetComponent<PedestrianNode>()) {
                ++spawns;
                EXPECT_EQ(pn->wayPointGroup.get(), g);
                EXPECT_EQ(p->gameObject()->layer, pedLayer);
                EXPECT_NE(p->gameObject()->GetComponent<engine::BoxCollider>(), nullptr);
            }
        }
        EXPECT_GT(spawns, 0);
    }
}

TEST_F(GenericLevelTest, NoBuildingOverlapsARoadOrAnotherBuilding) {
    GameObject* buildings = Child("City/Buildings");
    ASSERT_NE(buildings, nullptr);
    auto colliders = buildings->GetComponentsInChildren<engine::BoxCollider>();
    ASSERT_GE(colliders.size(), 250u);
    // One buffer serves all the queries. Entries beyond the returned count may be left from an
    // earlier building, so the loop reads only the first n.
    std::array<engine::Collider*, 64> found{};
    int wallLayer = engine::Layers::NameToLayer("Walls");
    // Starting values beyond the expected range, so the first building replaces both.
    float lowest = 1e9f, highest = 0;
    for (auto* c : colliders) {
        GameObject* b = c->gameObject();
        SCOPED_TRACE(b->name + " at " + std::to_string(b->transform()->position().x) + ", " +
                     std::to_string(b->transform()->position().z));
        EXPECT_EQ(b->tag, "Wall");
        EXPECT_EQ(b->layer, wallLayer);
        engine::Bounds bounds = c->bounds();
        float h = bounds.size().y;
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
        // Shrunk a little: the footing touches the block it stands on.
        Vector3 half = bounds.extents - Vector3(0.05f);
        int n = Physics::OverlapBoxNonAlloc(bounds.center, half, found, engine::Quaternion(1, 0, 0, 0), Mask({"Environment", "Walls"}),
                                            engine::QueryTriggerInteraction::Ignore);
        for (int i = 0; i < n; ++i) {
            GameObject* o = found[i]->gameObject();
            // The query box lies inside this building's own collider, so the building finds itself
            // and must be skipped.
            if (o == b) continue;
            EXPECT_NE(o->name, "Road");
            EXPECT_NE(o->name, "Building");
        }
    }
    EXPECT_GE(lowest, 4.f - 0.01f);
    EXPECT_LE(highest, 60.f + 0.01f);
    EXPECT_GT(highest, 30.f);
}

TEST_F(GenericLevelTest, WallsAreClimbableAndRoofsAreFloors) {
    // A web aimed at a facade hits a "Wall" whose normal passes the climbing rule (y <= 0.75);
    // a ray down onto a roof finds a flat floor (normal y 1) that the rule refuses.
    GameObject* b = Child("City/Buildings")->transform()->GetChild(0)->gameObject();
    engine::Bounds bounds = b->GetComponent<engine::BoxCollider>()->bounds();
    engine::RaycastHit hit;
    // Starts 3 m outside the face on the +x side and casts back toward it. Working from the bounds
    // keeps the 10 m reach sufficient whatever the building's size.
    Vector3 side = bounds.center + Vector3(bounds.extents.x + 3.f, 0, 0);
    ASSERT_TRUE(Physics::Raycast(side, {-1, 0, 0}, hit, 10.f, Mask({"Walls"})));
    EXPECT_EQ(hit.gameObject(), b);
    EXPECT_LE(hit.normal.y, 0.75f);
    Vector3 above = bounds.center + Vector3(0, bounds.extents.y + 3.f, 0);
    ASSERT_TRUE(Physics::Raycast(above, {0, -1, 0}, hit, 10.f, Mask({"Walls"})));
    EXPECT_EQ(hit.gameObject(), b);
    EXPECT_GT(hit.normal.y, 0.99f);
}

TEST_F(GenericLevelTest, EverySpawnPointHasGroundBelow) {
    std::vector<GameObject*> points;
    for (const char* group : {"SpawnPoints", "City/Placeholders"}) {
        Transform* g = Child(group)->transform();
        for (int i = 0; i < g->childCount(); ++i) points.push_back(g->GetChild(i)->gameObject());
    }
    for (auto* spot : All<IdleCarPositioningInEnvironmentHandler>()) points.push_back(spot->gameObject());
    std::set<std::string> names;
    for (GameObject* p : points) names.insert(p->name);
    for (const char* wanted : {"SpawnPoint", "GunStoreSpawnPoint", "PubSpawnPoint", "CharacterSelectionRoomSpawnPoint",
                               "RentBuilding1SpawnPoint", "ParkingSpot"})
        EXPECT_TRUE(names.count(wanted)) << wanted;
    for (GameObject* p : points) {
        engine::RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(p->transform()->position() + Vector3(0, 0.5f, 0), {0, -1, 0}, hit, 1.f, Ground()))
            << p->name;
        // The ray starts 0.5 m above the point, so a distance of 0.5 means ground exactly at its
        // height, and the limit lets the point float less than 0.1 m.
        EXPECT_LT(hit.distance, 0.6f) << p->name;
    }
    EXPECT_GE(All<IdleCarPositioningInEnvironmentHandler>().size(), 60u);
}

TEST_F(GenericLevelTest, WaterZonesAreDeepEnoughToSwimAndApart) {
    auto lakes = All<WaterAreaColliderController>();
    auto deadly = All<WaterDeathCollider>();
    ASSERT_EQ(lakes.size(), 1u);
    ASSERT_EQ(deadly.size(), 1u);
    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    auto zoneBounds = [](engine::Component* c) {
        auto* box = c->gameObject()->GetComponent<engine::BoxCollider>();
        EXPECT_TRUE(box && box->isTrigger);
        return box->bounds();
    };
    engine::Bounds lake = zoneBounds(lakes[0]), deep = zoneBounds(deadly[0]);
    EXPECT_FALSE(lake.Intersects(deep));
    for (auto [zone, minDepth] : {std::pair{lake, 3.f}, std::pair{deep, 6.f}}) {
        // A swimmer is held 0.1 m under the zone's top; the bed lies well below a standing body.
        Vector3 top = zone.center + Vector3(0, zone.extents.y, 0);
        engine::RaycastHit hit;
        // Triggers are ignored so the ray passes through the water box itself and stops at the
        // bed.
        ASSERT_TRUE(Physics::Raycast(top, {0, -1, 0}, hit, 50.f, Ground(), engine::QueryTriggerInteraction::Ignore));
        EXPECT_GE(hit.distance, minDepth);
        // The bed must meet the bottom of the zone to within a centimetre, so the measured depth
        // is in effect the height of the box.
        EXPECT_NEAR(hit.point.y, zone.min().y, 0.01f);
        // The surface is below the banks, so walking off the edge lands in the water.
        EXPECT_LT(top.y, 0.15f);
    }
}

TEST_F(GenericLevelTest, WalkersFindTheSidewalkAndCrossTheCity) {
    ASSERT_TRUE(engine::NavMesh::HasData()) << "the level's navigation mesh did not load";
    uint32_t sidewalk = engine::NavMesh::GetAreaMask({"Sidewalk"});
    ASSERT_NE(sidewalk, 0u);
    // The mesh point nearest a sidewalk way point is on that block's sidewalk.
    std::vector<Vector3> spots;
    for (auto* node : All<PedestrianNode>()) {
        if (node->wayPointGroup->gameObject()->name == "ParkPath") continue;
        Vector3 p = node->transform()->position();
        engine::NavMeshHit hit;
        ASSERT_TRUE(engine::NavMesh::SamplePosition(p, hit, 1.f, engine::NavMesh::AllAreas)) << p.x << ", " << p.z;
        EXPECT_EQ(hit.mask, sidewalk) << p.x << ", " << p.z;
        // Heights are set to 0 on both sides, so only the sideways offset counts.
        EXPECT_LT(glm::distance(Vector3(hit.position.x, 0, hit.position.z), Vector3(p.x, 0, p.z)), 0.5f);
        spots.push_back(p);
    }
    ASSERT_GE(spots.size(), 400u);
    // A walk between two sidewalks far apart exists, crossing roads on the way.
    auto far = std::minmax_element(spots.begin(), spots.end(),
                                   [](const Vector3& a, const Vector3& b) { return a.x + a.z < b.x + b.z; });
    // The smallest and largest x + z pick opposite corners of the city: (-500, -500) sums to -1000
    // and (500, 500) to 1000.
    Vector3 from = *far.first, to = *far.second;
    ASSERT_GT(glm::distance(from, to), 800.f);
    engine::NavMeshPath path;
    ASSERT_TRUE(engine::NavMesh::CalculatePath(from, to, engine::NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(glm::distance(path.corners.back(), to), 0.f, 0.5f);
    // On a street grid, 1000 m along each axis is a 2000 m walk against about 1414 m straight, a
    // ratio near 1.41, so 1.5 leaves room for that but not for a long detour.
    EXPECT_LT(path.Length(), 1.5f * glm::distance(from, to));
    // Nobody walks inside a building: its footprint has no mesh at street level.
    engine::Bounds b = Child("City/Buildings")->transform()->GetChild(0)->gameObject()->GetComponent<engine::BoxCollider>()->bounds();
    engine::NavMeshHit inside;
    // The 0.5 m radius keeps the search near the street: roofs are at least about 4 m up, so mesh
    // on a roof would not be found here.
    EXPECT_FALSE(engine::NavMesh::SamplePosition({b.center.x, 0.15f, b.center.z}, inside, 0.5f, engine::NavMesh::AllAreas))
        << "mesh at height " << inside.position.y << " inside " << b.center.x << ", " << b.center.z;
    engine::Bounds all = engine::NavMesh::TriangulationBounds();
    EXPECT_GT(all.size().x, 900.f);
    EXPECT_GT(all.size().z, 900.f);
}

}  // namespace
