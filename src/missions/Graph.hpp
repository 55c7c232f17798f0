#pragma once
// The route graph of the big map: every road node of the level, in the search's tie-break order.
// The route search itself comes with the map.
#include "core/base/Singleton.hpp"
#include "population/MapNode.hpp"

namespace engine {
class LineRenderer;
}

namespace Lunderik {

class Graph : public Singleton<Graph> {
    SKY_COMPONENT(Graph, Singleton<Graph>)
public:
    std::vector<engine::Ref<MapNode>> m_Nodes;
    engine::Ref<engine::LineRenderer> lineRenderer;

    const std::vector<engine::Ref<MapNode>>& nodes() const { return m_Nodes; }
};

}  // namespace Lunderik
