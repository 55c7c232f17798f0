/*
 * Registers the neighbour list by name, so level data can fill it.
 */
#include "population/MapNode.hpp"

namespace Lunderik {

SKY_DEFINE_COMPONENT(MapNode) { r.Field("connections", &MapNode::connections); }

}  // namespace Lunderik
