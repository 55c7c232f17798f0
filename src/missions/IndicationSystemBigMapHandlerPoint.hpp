#pragma once
// Beside an element: switches its indicator when the big map opens and closes (an objective's
// indicator that only shows over the open map, for example).
#include "engine/Component.hpp"

class QuorvexElement;

class IndicationSystemBigMapHandlerPoint : public engine::Component {
    SKY_COMPONENT(IndicationSystemBigMapHandlerPoint, engine::Component)
public:
    engine::Ref<QuorvexElement> quorvexElement;
    bool doShowOnMapOpen_State = true;
    bool doShowOnMapClose_State = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnEnableBigMap();
    void OnDisableBigMap();
};
