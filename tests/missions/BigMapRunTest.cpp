// The real executable in the city: the player opens the big map with the HUD's button and sets
// two route points by holding a finger on the map. The report's route is checked against a plain
// shortest-path search over the level's own road graph, run here.
#include "SkylineRun.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "missions/Graph.hpp"

#include <limits>
#include <map>
#include <queue>

namespace {

using BigMapRunTest = SkylineRunTest;

std::string NodeName(const Lunderik::MapNode* n) {
    engine::Transform* parent = n->transform()->parent();
    return (parent ? parent->gameObject()->name.str() + "/" : std::string()) + n->gameObject()->name.str();
}

// Textbook Dijkstra with a priority queue over the graph's connections.
float PlainShortest(const Lunderik::Graph& g, const Lunderik::MapNode* from, const Lunderik::MapNode* to) {
    std::map<const Lunderik::MapNode*, float> dist;
    using Item = std::pair<float, const Lunderik::MapNode*>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[from] = 0;
    open.push({0.f, from});
    while (!open.empty()) {
        auto [d, u] = open.top();
        open.pop();
        if (d > dist[u]) continue;
        if (u == to) return d;
        for (auto& ref : u->connections) {
            const Lunderik::MapNode* v = ref.get();
            if (!v) continue;
            float alt = d + engine::Distance(u->transform()->position(), v->transform()->position());
            auto it = dist.find(v);
            if (it == dist.end() || alt < it->second) {
                dist[v] = alt;
                open.push({alt, v});
            }
        }
    }
    (void)g;
    return -1.f;
}

TEST_F(BigMapRunTest, TwoTapsOnTheMapGiveTheShortestRouteOverTheRoads) {
    const std::string script = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-map.json");
    ASSERT_EQ(Run("--seconds 9 --script " + script + " --report " + (dir / "r.json").string()), 0) << Output();
    auto r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    std::map<std::string, engine::Json> events;
    for (const auto& e : r["events"]) events.emplace(e["what"].get<std::string>(), e["detail"]);
    ASSERT_TRUE(events.count("map opened"));
    ASSERT_TRUE(events.count("route found")) << r["events"].dump(1).substr(0, 4000);
    const engine::Json& route = events["route found"];
    const int nodes = route["nodes"].get<int>();
    const float length = route["length"].get<float>();
    std::printf("route %s -> %s: %d nodes, %.2f m\n", route["from"].get<std::string>().c_str(),
                route["to"].get<std::string>().c_str(), nodes, length);
    EXPECT_GE(nodes, 10);  // across a good part of the city
    EXPECT_EQ(route["route"].size(), static_cast<size_t>(nodes));

    // The same graph, loaded here.
    engine::Log::SetQuiet(true);
    engine::Runtime::Get().Reset();
    engine::GameObject* level = engine::Assets::Instantiate("GenericLevel");
    engine::Runtime::Get().RunFrames(1);
    auto* graph = level->GetComponentInChildren<Lunderik::Graph>();
    ASSERT_NE(graph, nullptr);
    std::map<std::string, Lunderik::MapNode*> byName;
    for (auto& n : graph->m_Nodes) byName[NodeName(n.get())] = n.get();
    Lunderik::MapNode* from = byName[route["from"].get<std::string>()];
    Lunderik::MapNode* to = byName[route["to"].get<std::string>()];
    ASSERT_TRUE(from && to);
    EXPECT_NEAR(length, PlainShortest(*graph, from, to), 0.02f);
    // Every step of the reported route is a link of the graph.
    for (size_t i = 0; i + 1 < route["route"].size(); ++i) {
        Lunderik::MapNode* a = byName[route["route"][i].get<std::string>()];
        Lunderik::MapNode* b = byName[route["route"][i + 1].get<std::string>()];
        ASSERT_TRUE(a && b);
        bool linked = false;
        for (auto& c : a->connections) linked = linked || c.get() == b;
        EXPECT_TRUE(linked) << i;
    }
    engine::Runtime::Get().Reset();
}

}  // namespace
