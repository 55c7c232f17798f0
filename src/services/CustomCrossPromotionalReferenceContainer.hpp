#pragma once
// Where the promotion panels find the downloader and the single-game panel of their list.
#include "core/base/Singleton.hpp"
#include "services/ChartboostManager.hpp"
#include "services/JsonParsing.hpp"

#include <vector>

class CustomCrossPromotionalReferenceContainer : public Singleton<CustomCrossPromotionalReferenceContainer> {
    SKY_COMPONENT(CustomCrossPromotionalReferenceContainer, Singleton<CustomCrossPromotionalReferenceContainer>)
public:
    std::vector<engine::Ref<JsonParsing>> jsonParsersArray;
    std::vector<engine::Ref<ChartboostManager>> chartboostManagersArray;

    // The list's downloader or single-game panel; null when the scene has none for it.
    JsonParsing* Parser(int listNo) const;
    ChartboostManager* Chartboost(int listNo) const;
};
