#pragma once
// Health of a character, vehicle or prop. Every damage road to a unit ends here:
// damage and additions clamp to 0..MaxHp and raise the change event; the first drop
// to 0 reports the death once (to the mode controller on the player, else through
// onDeath) until Init re-arms it.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"

#include <cstdint>
#include <string>

class AICharacterScriptsContainer;

class HealthSystem : public engine::Component {
    SKY_COMPONENT(HealthSystem, engine::Component)
public:
    int32_t MaxHp = 20;
    int32_t CurrentHp = 20;
    bool invulnerable = false;
    // Caused by the player.
    engine::Event<bool> onDeath;
    // Requested amount (negative for an addition), caused by the player.
    engine::Event<float, bool> onHealthChnageLocalEvent;
    bool isDeathMessageSent = false;
    // Designer data, not read here.
    engine::Ref<AICharacterScriptsContainer> AICharacterScriptsContainerInstance;
    std::string HUDPortrait;
    std::string PlayerName;

    void SubstractHealth(int32_t damage, bool isDamageByPlayer);
    // Truncated toward zero; a value that is not a finite number is refused.
    void SubstractHealth(float damage, bool isDamageByPlayer);
    void AddHealth(int32_t amount, bool isDamageByPlayer);
    void Death(bool isDeathByPlayer);
    // Full health and the death report re-armed (pooled units coming back).
    void Init();

    bool isDead() const { return CurrentHp <= 0; }
    // 0 when MaxHp is not positive.
    int32_t CurrentHpPercentage() const;
    float CurrentHpFillerBarValue() const;

private:
    // MaxHp as the upper bound of the clamp; a non-positive maximum holds health at 0.
    int32_t Ceiling() const { return MaxHp > 0 ? MaxHp : 0; }
    void SetClamped(int64_t value);
};
