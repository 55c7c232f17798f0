/*
 * Subscribes to the watched health's death event while enabled and passes each death on to the
 * current LevelController, if there is one.
 */
#include "missions/EnemyKilledCallBack_LC.hpp"

#include "engine/GameObject.hpp"
#include "missions/LevelController.hpp"
#include "player/HealthSystem.hpp"

SKY_DEFINE_COMPONENT(EnemyKilledCallBack_LC) {
    r.Field("healthSystem", &EnemyKilledCallBack_LC::healthSystem);
    r.Method("CallBackFunction", &EnemyKilledCallBack_LC::CallBackFunction);
}

void EnemyKilledCallBack_LC::OnEnable() {
    // Registered with this as the owner, so that OnDisable can remove the listener before its
    // captured pointer goes stale.
    if (HealthSystem* h = healthSystem.get()) h->onDeath.AddListener([this](bool byPlayer) { CallBackFunction(byPlayer); }, this);
}

void EnemyKilledCallBack_LC::OnDisable() {
    if (HealthSystem* h = healthSystem.get()) h->onDeath.RemoveListeners(this);
}

void EnemyKilledCallBack_LC::CallBackFunction(bool /*byPlayer*/) {
    if (LevelController* level = LevelController::Instance()) level->EnemyKilled();
}
