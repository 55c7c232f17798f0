/*
 * Turns trigger callbacks, which come per collider, into one enter and one exit event per body. A
 * collider is mapped to its rigidbody's object, and inside_ counts how many of that object's
 * colliders are in the volume. Enter is raised when an entry is made, exit when its count falls to
 * zero.
 */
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

engine::GameObject* TriggerEventCaller::BodyObject(engine::Collider* other) {
    engine::Rigidbody* body = other->attachedRigidbody();
    return body ? body->gameObject() : other->gameObject();
}

bool TriggerEventCaller::IsPlayer(engine::Collider* other) const {
    if (!other) return false;
    engine::GameObject* go = BodyObject(other);
    if (go->CompareTag(PlayerPrefsHandler::playerTagString)) return true;
    if (!playerVehicleCounts) return false;
    GameObjectsContainer* registry = GameObjectsContainer::Instance();
    if (!registry || registry->CurrentPlayer().State() != CurrentPlayerStateEnum::Driving) return false;
    return registry->CurrentPlayer().PlayerTransform() == go->transform();
}

// A body with several colliders (a car) comes in once and goes out once.
void TriggerEventCaller::OnTriggerEnter(engine::Collider* other) {
    if (!IsPlayer(other)) return;
    engine::GameObject* go = BodyObject(other);
    // Entries of destroyed bodies are dropped before the search, without an exit event.
    std::erase_if(inside_, [](const Inside& i) { return !i.body; });
    for (Inside& i : inside_)
        if (i.body.get() == go) {
            ++i.colliders;
            return;
        }
    inside_.push_back({engine::Ref<engine::GameObject>(go), 1});
    onPlayerEnter.Invoke();
}

void TriggerEventCaller::OnTriggerExit(engine::Collider* other) {
    if (!other) return;
    // IsPlayer is not asked on the way out: a driver may have left the car inside the volume, and
    // its entry must still be closed.
    engine::GameObject* go = BodyObject(other);
    for (auto it = inside_.begin(); it != inside_.end(); ++it) {
        if (it->body.get() != go) continue;
        // A car that came in with three colliders goes 3, 2, 1, 0 and raises the event at 0.
        if (--it->colliders > 0) return;
        inside_.erase(it);
        onPlayerExit.Invoke();
        return;
    }
}
