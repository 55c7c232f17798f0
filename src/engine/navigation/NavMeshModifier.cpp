/*
 * Registers the area name and the build exclusion flag under their field names.
 */
#include "engine/navigation/NavMeshModifier.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(NavMeshModifier) {
    r.Field("area", &NavMeshModifier::area);
    r.Field("ignoreFromBuild", &NavMeshModifier::ignoreFromBuild);
}

}  // namespace engine
