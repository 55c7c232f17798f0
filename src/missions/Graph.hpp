#pragma once
// The route graph of the big map: every road node of the level (the traffic's lane nodes and
// the junctions, written by the city generator), in the search's tie-break order.
//
// GetShortestPath is Dijkstra's search in which the unvisited nodes are stably re-sorted by
// tentative distance every pass: nodes of equal distance are taken in the order of the previous
// pass (at first the order of m_Nodes). A heap keyed by (distance, stamp) gives that same
// order in O(E log V): a node keeps its stamp until its distance drops, and the nodes that drop
// in one pass get new stamps in the order they held before the pass, which is exactly where a
// stable sort puts them (after the unchanged nodes of the same distance). The search takes each
// listed node at most once, so it ends within the graph's size whatever the connections hold.
#include "core/base/Singleton.hpp"
#include "missions/Path.hpp"
#include "population/MapNode.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
class LineRenderer;
}

namespace Lunderik {

class Graph : public Singleton<Graph> {
    SKY_COMPONENT(Graph, Singleton<Graph>)
public:
    std::vector<engine::Ref<MapNode>> m_Nodes;
    engine::Ref<engine::LineRenderer> lineRenderer;

    virtual const std::vector<engine::Ref<MapNode>>& nodes() const { return m_Nodes; }
    // Throws std::invalid_argument for a missing start or end. An unreachable end gives the end
    // node alone (length 0); an end outside m_Nodes gives an empty path.
    virtual Path GetShortestPath(MapNode* start, MapNode* end);
    // One line point per node, 0.1 above it, then simplified with a tolerance of 0.5.
    void SetPositionsInLineRenderer(const Path& path);

private:
    struct Entry {
        float distance;
        uint64_t stamp;
        uint32_t node;
    };
    // Scratch reused between searches, so a search allocates nothing once warm.
    std::unordered_map<const MapNode*, uint32_t> index_;
    uint64_t fingerprint_ = 0;
    std::vector<float> distance_;
    std::vector<uint64_t> stamp_;
    std::vector<int32_t> previous_;
    std::vector<uint8_t> taken_;
    std::vector<Entry> heap_;
    std::vector<Entry> dropped_;  // the nodes that dropped in one pass, as they were before it
    void IndexNodes();
    // The node's slot in m_Nodes, or -1 when it is not listed here.
    int32_t IndexOf(const MapNode* n) const;
};

}  // namespace Lunderik
