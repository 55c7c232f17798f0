// The big map's route search over the whole generated city: the road graph the traffic drives
// (every lane node and junction), searched between the two farthest-apart nodes and between
// random pairs; the counters give the graph's node and edge counts beside the time of one search
// (the design asks for under 1 ms).
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "missions/Graph.hpp"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace engine;

struct City {
    Lunderik::Graph* graph = nullptr;
    Lunderik::MapNode *first = nullptr, *last = nullptr;
    int nodes = 0, edges = 0;
    City() {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
        GameObject* level = Assets::Instantiate("GenericLevel");
        Runtime::Get().RunFrames(2);
        graph = level->GetComponentInChildren<Lunderik::Graph>();
        float best = -1;
        for (auto& a : graph->m_Nodes) {
            ++nodes;
            edges += static_cast<int>(a->connections.size());
        }
        // The two nodes farthest apart: opposite corners of the ring road.
        for (auto& a : graph->m_Nodes)
            for (auto& b : graph->m_Nodes) {
                float d = Distance(a->transform()->position(), b->transform()->position());
                if (d > best) {
                    best = d;
                    first = a.get();
                    last = b.get();
                }
            }
    }
};

City& TheCity() {
    static City city;
    return city;
}

void Counters(benchmark::State& state, const City& c) {
    state.counters["nodes"] = c.nodes;
    state.counters["edges"] = c.edges;  // directed: each two-way link counts twice
}

void AcrossTheCity(benchmark::State& state) {
    City& c = TheCity();
    size_t steps = 0;
    float length = 0;
    for (auto _ : state) {
        Lunderik::Path p = c.graph->GetShortestPath(c.first, c.last);
        steps = p.nodes().size();
        length = p.length();
        benchmark::DoNotOptimize(p);
    }
    Counters(state, c);
    state.counters["routeNodes"] = static_cast<double>(steps);
    state.counters["routeLength_m"] = length;
}
BENCHMARK(AcrossTheCity)->Iterations(500)->Unit(benchmark::kMillisecond);

void RandomPairs(benchmark::State& state) {
    City& c = TheCity();
    std::mt19937 rng(3);
    std::uniform_int_distribution<size_t> pick(0, c.graph->m_Nodes.size() - 1);
    for (auto _ : state) {
        Lunderik::MapNode* a = c.graph->m_Nodes[pick(rng)].get();
        Lunderik::MapNode* b = c.graph->m_Nodes[pick(rng)].get();
        benchmark::DoNotOptimize(c.graph->GetShortestPath(a, b));
    }
    Counters(state, c);
}
BENCHMARK(RandomPairs)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
