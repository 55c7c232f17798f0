#include "missions/Graph.hpp"

#include "engine/Transform.hpp"
#include "engine/render/LineRenderer.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Lunderik {

SKY_DEFINE_COMPONENT(Graph) {
    Singleton<Graph>::ReflectSingleton(r);
    r.Field("m_Nodes", &Graph::m_Nodes);
    r.Field("lineRenderer", &Graph::lineRenderer);
}

void Graph::IndexNodes() {
    // The slots are found again only when the list changed (its fingerprint, one pass).
    uint64_t print = m_Nodes.size();
    for (const auto& r : m_Nodes) print = print * 1099511628211ull ^ reinterpret_cast<uintptr_t>(r.get());
    if (print == fingerprint_ && !index_.empty()) return;
    fingerprint_ = print;
    index_.clear();
    index_.reserve(m_Nodes.size());
    for (uint32_t i = 0; i < m_Nodes.size(); ++i)
        if (MapNode* n = m_Nodes[i].get()) index_.emplace(n, i);  // the first listing counts
}

int32_t Graph::IndexOf(const MapNode* n) const {
    auto it = index_.find(n);
    return it == index_.end() ? -1 : static_cast<int32_t>(it->second);
}

Path Graph::GetShortestPath(MapNode* start, MapNode* end) {
    if (!start) throw std::invalid_argument("start");
    if (!end) throw std::invalid_argument("end");
    Path path;
    if (start == end) {
        path.m_Nodes.push_back(start);
        return path;
    }
    IndexNodes();
    const size_t n = m_Nodes.size();
    constexpr float kFar = std::numeric_limits<float>::max();
    distance_.assign(n, kFar);
    stamp_.resize(n);
    previous_.assign(n, -1);
    taken_.assign(n, 0);
    for (uint32_t i = 0; i < n; ++i) stamp_[i] = i;
    uint64_t nextStamp = n;

    // Min-heap on (distance, stamp).
    auto later = [](const Entry& a, const Entry& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.stamp > b.stamp;
    };
    heap_.clear();
    if (int32_t s = IndexOf(start); s >= 0) distance_[s] = 0.f;
    for (uint32_t i = 0; i < n; ++i)
        if (m_Nodes[i].get()) heap_.push_back({distance_[i], stamp_[i], i});
    std::make_heap(heap_.begin(), heap_.end(), later);

    // A start outside the list is never taken, so nothing spreads from it.
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Entry e = heap_.back();
        heap_.pop_back();
        if (taken_[e.node] || e.stamp != stamp_[e.node]) continue;  // an older entry of a node
        taken_[e.node] = 1;
        MapNode* u = m_Nodes[e.node].get();
        if (u == end) {
            // Walk the predecessors back; at most one step per node, whatever they hold.
            int32_t at = static_cast<int32_t>(e.node);
            for (size_t steps = 0; at >= 0 && steps <= n; ++steps) {
                path.m_Nodes.push_back(m_Nodes[at].get());
                at = previous_[at];
            }
            std::reverse(path.m_Nodes.begin(), path.m_Nodes.end());
            break;
        }
        const float du = distance_[e.node];
        const engine::Vector3 pu = u->transform()->position();
        dropped_.clear();
        for (const auto& ref : u->connections) {
            MapNode* v = ref.get();
            if (!v) continue;
            int32_t found = IndexOf(v);
            if (found < 0) continue;  // not in the graph: never taken, never on a route
            uint32_t vi = static_cast<uint32_t>(found);
            float alt = du + engine::Distance(pu, v->transform()->position());
            if (alt < distance_[vi]) {
                // Remember the order the node held before this pass (its first drop this pass).
                bool already = false;
                for (auto& d : dropped_) already = already || d.node == vi;
                if (!already) dropped_.push_back({distance_[vi], stamp_[vi], vi});
                distance_[vi] = alt;
                previous_[vi] = static_cast<int32_t>(e.node);
            }
        }
        if (dropped_.empty()) continue;
        // Nodes that dropped this pass get new stamps in their order before it, (old distance,
        // old stamp): after every unchanged node of their new distance, as a stable sort puts them.
        std::sort(dropped_.begin(), dropped_.end(), [](const Entry& a, const Entry& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.stamp < b.stamp;
        });
        for (const Entry& d : dropped_) {
            uint32_t vi = d.node;
            stamp_[vi] = nextStamp++;
            heap_.push_back({distance_[vi], stamp_[vi], vi});
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
    }
    path.Bake();
    return path;
}

void Graph::SetPositionsInLineRenderer(const Path& path) {
    engine::LineRenderer* line = lineRenderer.get();
    if (!line) return;
    std::vector<engine::Vector3> points;
    points.reserve(path.nodes().size());
    for (const MapNode* node : path.nodes())
        if (node) points.push_back(node->transform()->position() + engine::Vector3(0.f, 0.1f, 0.f));
    line->SetPositions(points);
    line->Simplify(0.5f);
}

}  // namespace Lunderik
