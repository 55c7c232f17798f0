#pragma once
// Marks an object's colliders for the navigation build: the area they count as, or left out.
#include "engine/Reflect.hpp"

#include <string>

namespace engine {

class NavMeshModifier : public Component {
    SKY_COMPONENT(NavMeshModifier, Component)
public:
    // An area name of NavMesh::AreaNames(); "Walkable" when empty.
    std::string area;
    bool ignoreFromBuild = false;
};

}  // namespace engine
