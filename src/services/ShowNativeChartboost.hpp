#pragma once
// A child of the larger promotion panel: enabled with it, it asks its list's single-game panel to
// show (shown once that panel's picture is there).
#include "engine/Component.hpp"
#include "engine/Reflect.hpp"
#include "services/CrossPromotion.hpp"

class ShowNativeChartboost : public engine::Component {
    SKY_COMPONENT(ShowNativeChartboost, engine::Component)
public:
    CustomPrmotionalListNo customPrmotionalListNo = CustomPrmotionalListNo::ListNo1;
    int listNoToGo = 0;

    void OnEnable() override;
};
