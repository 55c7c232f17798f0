/*
 * Implements pickups that age while active and either expire or are collected. Enabling resets the
 * age and lets the kind choose its amount; Update then counts up the age and switches off old
 * pickups that are out of view. The kinds' collect methods all go through Collect, passing a label
 * and a function that applies the gain to the wallet or the saved stock. Both endings deactivate
 * the object rather than destroy it, so it can be enabled again.
 */
#include "missions/PickUpBase.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "missions/DamageTextController.hpp"

#include <algorithm>
#include <limits>

SKY_DEFINE_COMPONENT(PickUpBase) {
    using P = PickUpBase;
    r.Field("pickUpCount", &P::pickUpCount);
    r.Field("waitTimeToDisable", &P::waitTimeToDisable);
    r.Field("meshRenderer", &P::meshRenderer);
    r.Field("lifeTime", &P::lifeTime);
    r.Method("PickUp", &P::PickUp);
}
SKY_DEFINE_COMPONENT(CashStackController) { r.Method("PickUpCash", &CashStackController::PickUpCash); }
SKY_DEFINE_COMPONENT(AmmoPickableHandler) {
    r.Field("bulletsType", &AmmoPickableHandler::bulletsType);
    r.Method("PickUpAmmo", &AmmoPickableHandler::PickUpAmmo);
}
SKY_DEFINE_COMPONENT(GrenadePickUp) { r.Method("PickUpGrenade", &GrenadePickUp::PickUpGrenade); }
SKY_DEFINE_COMPONENT(HealthPickUp) { r.Method("PickUpHealth", &HealthPickUp::PickUpHealth); }
SKY_DEFINE_COMPONENT(EnablePickButtonOnEnable) {}

namespace {
// Adds in 64 bits and clamps to the int range, so a large balance stops at the limit instead of
// overflowing: 2147483600 + 100 gives 2147483647.
int AddSaturated(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

// Searches only when no renderer was assigned. If none is found the field stays null, which Update
// treats as never expiring.
void PickUpBase::Awake() {
    if (!meshRenderer) meshRenderer = gameObject()->GetComponentInChildren<engine::Renderer>(true);
}

void PickUpBase::OnEnable() {
    lifeTime = 0.f;
    OnPickUpEnabled();
}

void PickUpBase::Update() {
    lifeTime += engine::Time::deltaTime();
    // Without a renderer it never expires; one in view stays until it leaves the view.
    if (lifeTime <= waitTimeToDisable || !meshRenderer || meshRenderer->isVisible()) return;
    engine::Report::Note("pickup expired", {{"pickup", gameObject()->name}, {"age", lifeTime}});
    gameObject()->SetActive(false);
}

void PickUpBase::PickUp() { gameObject()->SetActive(false); }

// Defined here rather than in the header, so only code in this file can instantiate it; a pickup
// kind in another source file could not link against it.
template <class Gain>
void PickUpBase::Collect(const std::string& label, Gain gain) {
    // Ignored, not queued, while the pickup is fresh.
    if (!IsCollectable()) {
        engine::Report::Note("pickup too fresh", {{"pickup", gameObject()->name}, {"age", lifeTime}});
        return;
    }
    const std::string text = label + std::to_string(pickUpCount);
    if (DamageTextController* texts = DamageTextController::Instance())
        texts->ShowFloatingText(text, transform()->position() + engine::Vector3(0, 0.5f, 0), engine::Color(0, 1, 0, 1));
    // Runs before the report below, so the coins noted there already include this pickup.
    gain();
    GlobalAudioPlayer::PlaySFX("CashStackPickUp");
    engine::Report::Note("pickup collected", {{"pickup", gameObject()->name},
                                              {"text", text},
                                              {"amount", pickUpCount},
                                              {"age", lifeTime},
                                              {"coins", Data_Container::SavedCoins()}});
    // Comes last because it deactivates the object; the steps above still use its name, position
    // and age.
    PickUp();
}

// Drawn anew at each enabling, so an amount set on the component beforehand is replaced.
void CashStackController::OnPickUpEnabled() { pickUpCount = engine::Random::Range(100, 500); }

void CashStackController::PickUpCash() {
    Collect("+ $", [this] {
        if (Data_Container* wallet = Data_Container::Instance()) wallet->SetCoins(AddSaturated(wallet->Coins(), pickUpCount));
    });
}

// This kind does not override OnPickUpEnabled, so the amount is whatever the pickUpCount field
// holds.
void AmmoPickableHandler::PickUpAmmo() {
    Collect("+ Ammo ", [this] { PlayerPrefsHandler::IncreaseBackUpBullets(bulletsType, pickUpCount); });
}

void GrenadePickUp::OnPickUpEnabled() { pickUpCount = engine::Random::Range(1, 3); }

void GrenadePickUp::PickUpGrenade() {
    Collect("+ Grenade ", [this] { PlayerPrefsHandler::SetGrenades(AddSaturated(PlayerPrefsHandler::Grenades(), pickUpCount)); });
}

void HealthPickUp::PickUpHealth() {
    Collect("+ Med Kit", [this] { PlayerPrefsHandler::SetHealthKits(AddSaturated(PlayerPrefsHandler::HealthKits(), pickUpCount)); });
}

// All instances switch the one shared button and nothing counts them, so the latest enable or
// disable decides whether it shows.
void EnablePickButtonOnEnable::OnEnable() {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* button = ui->pickUpButton.get()) button->SetActive(true);
}

void EnablePickButtonOnEnable::OnDisable() {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* button = ui->pickUpButton.get()) button->SetActive(false);
}
