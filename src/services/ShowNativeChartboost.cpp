/*
 * Each enabling turns the list choice into an index and asks the reference container for that
 * list's panel to show; without a container or a panel nothing happens.
 */
#include "services/ShowNativeChartboost.hpp"

#include "services/CustomCrossPromotionalReferenceContainer.hpp"

SKY_DEFINE_COMPONENT(ShowNativeChartboost) {
    using S = ShowNativeChartboost;
    r.Field("customPrmotionalListNo", &S::customPrmotionalListNo);
    r.Field("listNoToGo", &S::listNoToGo);
}

void ShowNativeChartboost::OnEnable() {
    const int listNo = static_cast<int>(customPrmotionalListNo);
    // Another value leaves listNoToGo as it was set.
    if (listNo == 0 || listNo == 1) listNoToGo = listNo;
    CustomCrossPromotionalReferenceContainer* c = CustomCrossPromotionalReferenceContainer::Instance();
    if (ChartboostManager* single = c ? c->Chartboost(listNoToGo) : nullptr) single->showchartBoost();
}
