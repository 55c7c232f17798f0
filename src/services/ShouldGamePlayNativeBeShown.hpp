#pragma once
// The promotion panel of the game's own screens: shown when this is enabled exactly when the
// downloaded switch showCustomNativeAdsFlag is on; its close button hides it.
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"

class ShouldGamePlayNativeBeShown : public engine::Component {
    SKY_COMPONENT(ShouldGamePlayNativeBeShown, engine::Component)
public:
    engine::Ref<engine::GameObject> customGamePlayNativePanel;

    void OnEnable() override;
    void HideIcons();
};
