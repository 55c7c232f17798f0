#pragma once
// A route over the map's road graph: its nodes from start to end and its baked length.
// A plain value: the graph's search makes it, the map draws it.
#include <string>
#include <vector>

namespace Lunderik {

class MapNode;

class Path {
public:
    virtual ~Path() = default;
    // "Nodes: a, b, c\nLength: 12.5"
    virtual std::string ToString() const;
    virtual const std::vector<MapNode*>& nodes() const { return m_Nodes; }
    virtual float length() const { return m_Length; }
    // The total length of the connections among the path's nodes, each counted once.
    virtual void Bake();

    std::vector<MapNode*> m_Nodes;
    float m_Length = 0.f;
};

}  // namespace Lunderik
