#pragma once
// Asset names of the vehicles that dialled numbers spawn, by kind.
#include "core/base/Singleton.hpp"

#include <string>
#include <vector>

class CheatsCodePrefabsContainer : public Singleton<CheatsCodePrefabsContainer> {
    SKY_COMPONENT(CheatsCodePrefabsContainer, Singleton<CheatsCodePrefabsContainer>)
public:
    std::vector<std::string> carPrefabsStrings;
    std::vector<std::string> bikesPrefabsStrings;
    std::vector<std::string> cyclePrefabsStrings;
    std::vector<std::string> gadgetPrefabsStrings;
    std::vector<std::string> heliCopterPrefabsStrings;
};
