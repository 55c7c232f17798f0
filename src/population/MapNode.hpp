#pragma once
// A node of the big map's route graph: the neighbours a route may step to (from the scene).
// The road nodes and the junctions are such nodes, so it sits with them.
#include "engine/Reflect.hpp"

#include <vector>

namespace Lunderik {

class MapNode : public engine::Component {
    SKY_COMPONENT(MapNode, engine::Component)
public:
    std::vector<engine::Ref<MapNode>> connections;

    MapNode* operator[](size_t i) const { return i < connections.size() ? connections[i].get() : nullptr; }
};

}  // namespace Lunderik
