#pragma once
// One entry of the effect pool's registry: a loadable template, how many copies, and the
// copies once made.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

struct MultiDimensionalPool {
    SKY_RECORD(MultiDimensionalPool)
public:
    std::string prefabNameString;
    int poolSize = 0;
    int nextActive = 0;
    bool alreadyPooled = false;
    bool ignorePlayerCollision = false;
    std::vector<engine::Ref<engine::GameObject>> pooledObjs;
};
