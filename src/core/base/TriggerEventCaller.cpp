#include "core/base/TriggerEventCaller.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"

SKY_DEFINE_COMPONENT(TriggerEventCaller) {
    r.Field("onPlayerEnter", &TriggerEventCaller::onPlayerEnter);
    r.Field("onPlayerExit", &TriggerEventCaller::onPlayerExit);
    r.Field("playerVehicleCounts", &TriggerEventCaller::playerVehicleCounts);
}

bool TriggerEventCaller::IsPlayer(engine::Collider* other) const {
    if (!other) return false;
    engine::Rigidbody* body = other->attachedRigidbody();
    engine::GameObject* go = body ? body->gameObject() : other->gameObject();
    if (go->CompareTag(PlayerPrefsHandler::playerTagString)) return true;
    if (!playerVehicleCounts) return false;
    GameObjectsContainer* registry = GameObjectsContainer::Instance();
    if (!registry || registry->CurrentPlayer().State() != CurrentPlayerStateEnum::Driving) return false;
    return registry->CurrentPlayer().PlayerTransform() == go->transform();
}

void TriggerEventCaller::OnTriggerEnter(engine::Collider* other) {
    if (IsPlayer(other)) onPlayerEnter.Invoke();
}

void TriggerEventCaller::OnTriggerExit(engine::Collider* other) {
    if (IsPlayer(other)) onPlayerExit.Invoke();
}
