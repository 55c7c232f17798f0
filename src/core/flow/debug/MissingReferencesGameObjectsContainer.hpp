#pragma once
// Holds scene objects that developers' checks found with missing references; never acts.
#include "engine/Reflect.hpp"

#include <vector>

class MissingReferencesGameObjectsContainer : public engine::Component {
    SKY_COMPONENT(MissingReferencesGameObjectsContainer, engine::Component)
public:
    std::vector<engine::Ref<engine::GameObject>> missingReferencesGameObjects;
};
