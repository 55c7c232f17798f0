#pragma once
// The offline screen. Every frame it adds the physics step length (not the frame time) to its
// counter, also while time is frozen, and checks the platform's reachability when the counter
// reaches `waitTimeToCheck` (5: every 250 frames at the 0.02 s step). Losing the network freezes
// time behind the panel (the "offline" pause of TimeManager) and remembers the time scale and the
// game state's IsTimeScalePaused; back online both come back as they were, the panel hides and an
// interstitial is asked for with the direct network first.
#include "core/base/Singleton.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"

class ContinuesInternetConnectivityController : public Singleton<ContinuesInternetConnectivityController> {
    SKY_COMPONENT(ContinuesInternetConnectivityController, Singleton<ContinuesInternetConnectivityController>)
public:
    float waitTimeToCheck = 5;
    engine::Ref<engine::GameObject> internetConnectivityCanvas;
    // Made from this template at start when the scene names no panel.
    engine::TemplateRef internetConnectivityCanvasTemplate;
    float timeCounter = 0;
    float lastTimeScale = 1;
    bool lastTimeScaleBool = false;

    void Start() override;
    void Update() override;

    // True unless the platform reports that the network cannot be reached.
    bool IsInternetAvailable() const;
    void PauseTimeScale();
    void ResumeTimeScale();
    bool PanelShown() const;
};
