#pragma once
// Design-time tool: builds the level-of-detail group of its object from the renderers among
// its children, one level per renderer with the height of the same index of scaleList.
#include "engine/Reflect.hpp"

#include <vector>

class LODTestingScript : public engine::Component {
    SKY_COMPONENT(LODTestingScript, engine::Component)
public:
    bool doDestroyScriptAfterDone = true;
    std::vector<float> scaleList{0.16f, 0.02f};
    float objectSizeToSet = 0;
    // False (with an error, nothing built) when scaleList is shorter than the renderers.
    bool CalculateLODs();
};
