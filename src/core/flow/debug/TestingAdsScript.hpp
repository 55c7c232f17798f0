#pragma once
// Developer readout of the ad start-up: whether the direct network is initialised and whether
// the ad-flag file has arrived.
#include "engine/Reflect.hpp"

namespace engine {
class Text;
}

class TestingAdsScript : public engine::Component {
    SKY_COMPONENT(TestingAdsScript, engine::Component)
public:
    engine::Ref<engine::Text> admobValue, dataDownloadedFromServerValue;
    void Update() override;
};
