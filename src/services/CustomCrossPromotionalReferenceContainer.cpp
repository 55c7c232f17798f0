#include "services/CustomCrossPromotionalReferenceContainer.hpp"

SKY_DEFINE_COMPONENT(CustomCrossPromotionalReferenceContainer) {
    using C = CustomCrossPromotionalReferenceContainer;
    Singleton<C>::ReflectSingleton(r);
    r.Field("jsonParsersArray", &C::jsonParsersArray);
    r.Field("chartboostManagersArray", &C::chartboostManagersArray);
}

JsonParsing* CustomCrossPromotionalReferenceContainer::Parser(int listNo) const {
    return listNo >= 0 && listNo < static_cast<int>(jsonParsersArray.size()) ? jsonParsersArray[listNo].get() : nullptr;
}

ChartboostManager* CustomCrossPromotionalReferenceContainer::Chartboost(int listNo) const {
    return listNo >= 0 && listNo < static_cast<int>(chartboostManagersArray.size()) ? chartboostManagersArray[listNo].get()
                                                                                     : nullptr;
}
