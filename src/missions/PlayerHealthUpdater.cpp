/*
 * Writes the player's current health into a text and a fill bar, and does so again whenever the
 * health system raises its change event. Enabling and starting both write first and then
 * subscribe, so the display is right before an event comes. The health system is looked up through
 * the player's container at each call, and disabling drops the subscription.
 */
#include "missions/PlayerHealthUpdater.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "player/HealthSystem.hpp"

#include <string>

SKY_DEFINE_COMPONENT(PlayerHealthUpdater) {
    r.Field("playerHealthText", &PlayerHealthUpdater::playerHealthText);
    r.Field("healthFillerBar", &PlayerHealthUpdater::healthFillerBar);
    r.Method("UpdatePlayerHealth", &PlayerHealthUpdater::UpdatePlayerHealth);
}

namespace {
HealthSystem* PlayerHealth() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    return player ? player->healthSystem.get() : nullptr;
}
}  // namespace

void PlayerHealthUpdater::UpdatePlayerHealth() {
    HealthSystem* health = PlayerHealth();
    if (!health) return;
    if (engine::Text* text = playerHealthText.get())
        text->SetText(std::to_string(health->CurrentHpPercentage()) + "/" + std::to_string(100));
    if (engine::Image* bar = healthFillerBar.get()) bar->fillAmount = health->CurrentHpFillerBarValue();
}

void PlayerHealthUpdater::Listen() {
    HealthSystem* health = PlayerHealth();
    // A second call for the same system returns here, so OnEnable followed by Start adds one
    // listener, not two.
    if (!health || listened_.get() == health) return;
    // listener_ belongs to the old system, so it has to be removed there before both members are
    // overwritten.
    if (HealthSystem* old = listened_.get()) old->onHealthChnageLocalEvent.RemoveListener(listener_);
    listened_ = health;
    listener_ = health->onHealthChnageLocalEvent.AddListener([this](float, bool) { UpdatePlayerHealth(); }, this);
}

void PlayerHealthUpdater::OnEnable() {
    UpdatePlayerHealth();
    Listen();
}

// The HUD may be enabled before the player's registry in the scene: try again once all are up.
void PlayerHealthUpdater::Start() {
    UpdatePlayerHealth();
    Listen();
}

void PlayerHealthUpdater::OnDisable() {
    if (HealthSystem* health = listened_.get()) health->onHealthChnageLocalEvent.RemoveListener(listener_);
    listened_ = nullptr;
    listener_ = 0;
}
