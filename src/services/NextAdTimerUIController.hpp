#pragma once
// The next-ad indicator of the HUD: the seconds until the next in-play ad and a fill bar of the
// elapsed share, refreshed once a second of game time.
#include "engine/Reflect.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

class NextAdTimerUIController : public engine::Component {
    SKY_COMPONENT(NextAdTimerUIController, engine::Component)
public:
    engine::Ref<engine::GameObject> adTimerPanel;
    engine::Ref<engine::Image> fillerBar;
    engine::Ref<engine::Text> secondsValueText;
    float waitTime = 0;

    void Update() override;
    static int RemainingTimeToShowAd();
};
