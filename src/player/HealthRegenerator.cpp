/*
 * Writes to the health field of a HealthSystem directly, so listeners of its change event hear
 * nothing of the regeneration.
 */
#include "player/HealthRegenerator.hpp"

#include "player/HealthSystem.hpp"

#include <limits>

void HealthRegenerator::Reset() {
    // A reference that is already set is kept.
    if (!healthSystem) healthSystem = GetComponent<HealthSystem>();
}

void HealthRegenerator::Update() {
    if (!canRegenrateHealth) return;
    HealthSystem* h = healthSystem.get();
    if (!h) return;
    // The maximum is tested only before the step: 19 of 20 with a step of 5 becomes 24, and the
    // next frame stops here.
    if (h->CurrentHp <= 0 || h->CurrentHp >= h->MaxHp) return;
    // Wide sum: a huge step saturates instead of wrapping to a negative health.
    int64_t next = static_cast<int64_t>(h->CurrentHp) + valueToRegenerate;
    constexpr int64_t top = std::numeric_limits<int32_t>::max();
    h->CurrentHp = static_cast<int32_t>(next > top ? top : next);
}

SKY_DEFINE_COMPONENT(HealthRegenerator) {
    r.Field("canRegenrateHealth", &HealthRegenerator::canRegenrateHealth);
    r.Field("valueToRegenerate", &HealthRegenerator::valueToRegenerate);
    r.Field("healthSystem", &HealthRegenerator::healthSystem);
    r.Method("Reset", &HealthRegenerator::Reset);
}
