/*
 * Describes a road graph route as text and measures it by summing straight distances between
 * connected nodes.
 */
#include "missions/Path.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "population/MapNode.hpp"

#include <algorithm>
#include <sstream>
#include <unordered_set>

namespace Lunderik {

std::string Path::ToString() const {
    std::ostringstream out;
    out << "Nodes: ";
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
        if (i) out << ", ";
        out << (m_Nodes[i] ? m_Nodes[i]->gameObject()->name.str() : std::string("null"));
    }
    out << "\nLength: " << m_Length;
    return out.str();
}

// Follows the nodes' connections rather than their order in the list, so a link between two nodes
// that are not neighbours in the list counts too. If A and B list each other 5 apart, A adds 5 and
// B then skips A as processed.
void Path::Bake() {
    m_Length = 0.f;
    std::unordered_set<const MapNode*> inPath(m_Nodes.begin(), m_Nodes.end());
    std::unordered_set<const MapNode*> processed;
    for (const MapNode* node : m_Nodes) {
        if (!node) continue;
        engine::Vector3 p = node->transform()->position();
        for (const auto& ref : node->connections) {
            const MapNode* other = ref.get();
            if (!other || !inPath.count(other) || processed.count(other)) continue;
            m_Length += engine::Distance(p, other->transform()->position());
        }
        processed.insert(node);
    }
}

}  // namespace Lunderik
