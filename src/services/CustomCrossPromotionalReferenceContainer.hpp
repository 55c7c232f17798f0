#pragma once
// Where the promotion panels find the downloader and the single-game panel of their list, and the
// larger panel that the strip's "more games" button opens.
#include "core/base/Singleton.hpp"
#include "services/ChartboostManager.hpp"
#include "services/JsonParsing.hpp"
#include "services/URLContainer.hpp"

#include <vector>

class CustomNativeAdvanceAdAutoLoader;
class ShowNativeChartboost;

// The store family the build is for (the panels do not read it).
enum class CurrentPlateform { Android = 0, IOS = 1, Amazon = 2 };

class CustomCrossPromotionalReferenceContainer : public Singleton<CustomCrossPromotionalReferenceContainer> {
    SKY_COMPONENT(CustomCrossPromotionalReferenceContainer, Singleton<CustomCrossPromotionalReferenceContainer>)
public:
    std::vector<engine::Ref<JsonParsing>> jsonParsersArray;
    std::vector<engine::Ref<ChartboostManager>> chartboostManagersArray;
    engine::Ref<CustomNativeAdvanceAdAutoLoader> customNativeAdvanceAdAutoLoader;
    // Found among the larger panel's children when the scene leaves it unset.
    engine::Ref<ShowNativeChartboost> showNativeChartboostScript;
    CurrentPlateform currentPlateform = CurrentPlateform::Android;
    URLContainer uRLContainer;

    // The list's downloader or single-game panel; null when the scene has none for it.
    JsonParsing* Parser(int listNo) const;
    ChartboostManager* Chartboost(int listNo) const;
    // Opens the larger panel on that list, with the list's single-game panel over it.
    void ShowCustomNativePanel(CustomPrmotionalListNo listNo);
};
