#pragma once
// The in-play ad timer: counts played time while connected and in-play ads are on; when the
// period has passed and an interstitial is ready it shows a two-second countdown ("2", then "1",
// in real time) and then asks the placement rules for an interstitial. With `doPauseTimeScale` the
// game is frozen under a full-screen countdown; the freeze is a pause of its own ("ad countdown"),
// so lifting it never lifts a pause menu's or the offline screen's.
#include "core/base/Singleton.hpp"

namespace engine {
class Text;
class Image;
}  // namespace engine

class ShowAdsPeriodicallyGamePlay : public Singleton<ShowAdsPeriodicallyGamePlay> {
    SKY_COMPONENT(ShowAdsPeriodicallyGamePlay, Singleton<ShowAdsPeriodicallyGamePlay>)
public:
    static constexpr const char* kPauseReason = "ad countdown";

    float timeCounterToShowAd = 0;
    bool doPauseTimeScale = true;
    engine::TemplateRef fullScreenCounterCanvasTemplate;
    engine::TemplateRef bottomCounterCanvasTemplate;
    engine::TemplateRef blackAdsCanvasTemplate;
    engine::Ref<engine::Text> timeCounterTextComponent;
    engine::Ref<engine::GameObject> blackCounterCanvas;
    engine::Ref<engine::GameObject> blackAdsCanvas;

    void Update() override;
    void OnDisable() override;

    bool IsInterstitialAdAvailable();
    void ShowBlackCounterCanvas();
    void HideBlackCounterCanvas();
    void DestroyBlackCounterCanvas();
    void ShowBlackAdsCanvas();
    void HideBlackAdsCanvas();
    void DestroyBlackAdsCanvas();
    void PauseTimeScale();
    void ResumeTimeScale();
    engine::Routine CounterCoroutine();

    // The countdown's text for the count.
    std::string CounterText(int count) const;
    bool counting() const { return counting_; }

private:
    bool counting_ = false;
};
