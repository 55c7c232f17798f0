#include "missions/Graph.hpp"

#include "engine/render/LineRenderer.hpp"

namespace Lunderik {

SKY_DEFINE_COMPONENT(Graph) {
    Singleton<Graph>::ReflectSingleton(r);
    r.Field("m_Nodes", &Graph::m_Nodes);
    r.Field("lineRenderer", &Graph::lineRenderer);
}

}  // namespace Lunderik
