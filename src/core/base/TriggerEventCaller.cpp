#include "core/base/TriggerEventCaller.hpp"

#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"

SKY_DEFINE_COMPONENT(TriggerEventCaller) {
    r.Field("onPlayerEnter", &TriggerEventCaller::onPlayerEnter);
    r.Field("onPlayerExit", &TriggerEventCaller::onPlayerExit);
}

bool TriggerEventCaller::IsPlayer(engine::Collider* other) {
    if (!other) return false;
    engine::Rigidbody* body = other->attachedRigidbody();
    engine::GameObject* go = body ? body->gameObject() : other->gameObject();
    return go->CompareTag(PlayerPrefsHandler::playerTagString);
}

void TriggerEventCaller::OnTriggerEnter(engine::Collider* other) {
    if (IsPlayer(other)) onPlayerEnter.Invoke();
}

void TriggerEventCaller::OnTriggerExit(engine::Collider* other) {
    if (IsPlayer(other)) onPlayerExit.Invoke();
}
