#pragma once
// The HUD's health readout: "<percent>/100" and a filled bar, refreshed on every change of
// the player's health.
#include "engine/Reflect.hpp"
#include "engine/Event.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

class HealthSystem;

class PlayerHealthUpdater : public engine::Component {
    SKY_COMPONENT(PlayerHealthUpdater, engine::Component)
public:
    engine::Ref<engine::Text> playerHealthText;
    engine::Ref<engine::Image> healthFillerBar;

    // Writes the player's health now (the event's amount and flag are not used).
    void UpdatePlayerHealth();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Listen();
    engine::Ref<HealthSystem> listened_;
    engine::ListenerId listener_ = 0;
};
