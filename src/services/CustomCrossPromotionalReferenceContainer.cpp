/*
 * Turns a list number into that list's downloader or single-game panel, and opens the larger panel
 * on a chosen list. The strip and the larger panel call Parser each time they copy data, so both
 * read the same downloader for a list. ShowCustomNativePanel writes the list number into both
 * panels before switching them on, because their enable hooks start the work.
 */
#include "services/CustomCrossPromotionalReferenceContainer.hpp"

#include "engine/Report.hpp"
#include "services/CustomNativeAdvanceAdAutoLoader.hpp"
#include "services/ShowNativeChartboost.hpp"

SKY_DEFINE_COMPONENT(CustomCrossPromotionalReferenceContainer) {
    using C = CustomCrossPromotionalReferenceContainer;
    engine::RegisterEnum<CurrentPlateform>(
        {{"Android", CurrentPlateform::Android}, {"IOS", CurrentPlateform::IOS}, {"Amazon", CurrentPlateform::Amazon}});
    Singleton<C>::ReflectSingleton(r);
    r.Field("jsonParsersArray", &C::jsonParsersArray);
    r.Field("chartboostManagersArray", &C::chartboostManagersArray);
    r.Field("customNativeAdvanceAdAutoLoader", &C::customNativeAdvanceAdAutoLoader);
    r.Field("showNativeChartboostScript", &C::showNativeChartboostScript);
    r.Field("currentPlateform", &C::currentPlateform);
    r.Field("uRLContainer", &C::uRLContainer);
    r.Method("ShowCustomNativePanel", &C::ShowCustomNativePanel);
}

JsonParsing* CustomCrossPromotionalReferenceContainer::Parser(int listNo) const {
    // The negative check comes first, then the size check; with two entries, 0 and 1 give an
    // element, while 2 and -1 give null.
    return listNo >= 0 && listNo < static_cast<int>(jsonParsersArray.size()) ? jsonParsersArray[listNo].get() : nullptr;
}

ChartboostManager* CustomCrossPromotionalReferenceContainer::Chartboost(int listNo) const {
    return listNo >= 0 && listNo < static_cast<int>(chartboostManagersArray.size()) ? chartboostManagersArray[listNo].get()
                                                                                     : nullptr;
}

void CustomCrossPromotionalReferenceContainer::ShowCustomNativePanel(CustomPrmotionalListNo listNo) {
    CustomNativeAdvanceAdAutoLoader* panel = customNativeAdvanceAdAutoLoader.get();
    if (!panel) return;
    // Must be set before SetActive below: the panel's OnEnable turns this number into the list it
    // reads from.
    panel->customPrmotionalListNo = listNo;
    // The found panel is kept in the field, so later calls skip the search.
    if (!showNativeChartboostScript) showNativeChartboostScript = panel->GetComponentInChildren<ShowNativeChartboost>(true);
    ShowNativeChartboost* single = showNativeChartboostScript.get();
    engine::Report::Note("promotion panel asked", {{"list", static_cast<int>(listNo)}});
    if (single) {
        single->customPrmotionalListNo = listNo;
        // Asked again while it is up: its enable hook would not run, so the request is made here.
        if (single->gameObject()->activeInHierarchy() && panel->gameObject()->activeInHierarchy()) single->OnEnable();
        else single->gameObject()->SetActive(true);
    }
    panel->gameObject()->SetActive(true);
}
