/*
 * Keeps a unit's health and announces its changes and its death. Float damage is turned into a
 * whole number and passed to the integer overload, which clamps, raises the change event and then
 * calls Death if health is at 0. isDeathMessageSent is the latch that keeps later blows from
 * reporting the death again, and Init clears it.
 */
#include "player/HealthSystem.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "player/PlayerAdvanceController.hpp"

#include <cmath>
#include <limits>

void HealthSystem::SetClamped(int64_t value) {
    int64_t top = Ceiling();
    CurrentHp = static_cast<int32_t>(value < 0 ? 0 : (value > top ? top : value));
}

void HealthSystem::SubstractHealth(int32_t damage, bool isDamageByPlayer) {
    // An invulnerable unit raises no change event either. AddHealth does not look at this flag.
    if (invulnerable) return;
    // Wide arithmetic: a blow of INT32_MIN must not wrap around.
    SetClamped(static_cast<int64_t>(CurrentHp) - damage);
    // Listeners get the requested damage, not the health lost: a blow of 20 at 5 health sends 20.
    onHealthChnageLocalEvent.Invoke(static_cast<float>(damage), isDamageByPlayer);
    // Health is read again after the event, so a listener that heals the unit can still prevent
    // the death, and one that has already caused it leaves the latch set.
    if (!isDeathMessageSent && CurrentHp <= 0) Death(isDamageByPlayer);
}

void HealthSystem::SubstractHealth(float damage, bool isDamageByPlayer) {
    if (!std::isfinite(damage)) {
        engine::Log::Warning(this, "HealthSystem: damage that is not a finite number is ignored");
        return;
    }
    // Truncation toward zero; beyond the integer range the blow saturates.
    constexpr float lo = static_cast<float>(std::numeric_limits<int32_t>::min());
    // INT32_MAX has no exact float and would round up to 2^31, and casting that to int32_t is
    // undefined.
    constexpr float hi = 2147483520.f;  // the largest float below 2^31
    float t = std::trunc(damage);
    int32_t whole = t <= lo ? std::numeric_limits<int32_t>::min()
                  : t >= hi ? std::numeric_limits<int32_t>::max()
                            : static_cast<int32_t>(t);
    // A blow of 0.9 arrives here as 0: health stays the same, yet the change event is still
    // raised.
    SubstractHealth(whole, isDamageByPlayer);
}

void HealthSystem::AddHealth(int32_t amount, bool isDamageByPlayer) {
    SetClamped(static_cast<int64_t>(CurrentHp) + amount);
    // A heal reads as negative damage.
    onHealthChnageLocalEvent.Invoke(-static_cast<float>(amount), isDamageByPlayer);
}

void HealthSystem::Death(bool isDeathByPlayer) {
    if (isDeathMessageSent) return;
    // Latched before anyone hears of it, so a listener that deals more damage cannot
    // report a second death.
    isDeathMessageSent = true;
    // A PlayerAdvanceController on the same object marks the player. The registered controller is
    // told first, this object's own only when none is registered, and onDeath is not raised.
    if (auto* own = GetComponent<PlayerAdvanceController>()) {
        PlayerAdvanceController* target = nullptr;
        if (auto* registry = PlayerCharacterScriptsContainer::Instance())
            target = registry->playerAdvanceController.get();
        if (!target) target = own;
        target->Death(isDeathByPlayer);
        return;
    }
    onDeath.Invoke(isDeathByPlayer);
}

void HealthSystem::Init() {
    // Raises no change event, so a health display has to be refreshed by other means.
    CurrentHp = Ceiling();
    isDeathMessageSent = false;
}

int32_t HealthSystem::CurrentHpPercentage() const {
    if (MaxHp <= 0) return 0;
    // The fraction is cut off, so 1 of 300 reads as 0 percent although the unit is alive.
    return static_cast<int32_t>(static_cast<float>(CurrentHp) / static_cast<float>(MaxHp) * 100.f);
}

float HealthSystem::CurrentHpFillerBarValue() const {
    if (MaxHp <= 0) return 0.f;
    // Not limited to 1: if CurrentHp was set directly to 24 with a maximum of 20, this gives 1.2.
    return static_cast<float>(CurrentHp) / static_cast<float>(MaxHp);
}

SKY_DEFINE_COMPONENT(HealthSystem) {
    using H = HealthSystem;
    r.Field("MaxHp", &H::MaxHp);
    r.Field("CurrentHp", &H::CurrentHp);
    r.Field("invulnerable", &H::invulnerable);
    r.Field("onDeath", &H::onDeath);
    r.Field("onHealthChnageLocalEvent", &H::onHealthChnageLocalEvent);
    r.Field("isDeathMessageSent", &H::isDeathMessageSent);
    r.Field("AICharacterScriptsContainerInstance", &H::AICharacterScriptsContainerInstance);
    r.Field("HUDPortrait", &H::HUDPortrait);
    r.Field("PlayerName", &H::PlayerName);
    // Scene events and buttons reach these with one argument; the blow is then nobody's.
    r.MethodFn("SubstractHealth", [](H& h, const engine::Value& v) {
        // Goes through the float overload, so 7.9 takes 7 health and a value that is not finite is
        // refused there.
        if (auto f = engine::ValueToFloat(v))
            h.SubstractHealth(*f, false);
        else
            engine::Log::Warning(&h, "SubstractHealth needs a number, got " + engine::ValueDescription(v));
    });
    r.MethodFn("AddHealth", [](H& h, const engine::Value& v) {
        if (auto i = engine::ValueToInt(v))
            h.AddHealth(static_cast<int32_t>(*i), false);
        else
            engine::Log::Warning(&h, "AddHealth needs a whole number, got " + engine::ValueDescription(v));
    });
    r.Method("Death", &H::Death);
    r.Method("Init", &H::Init);
}
