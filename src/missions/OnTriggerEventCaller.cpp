/*
 * Turns physics trigger callbacks into wired events. Each enter or exit callback passes three
 * gates in turn: the trigger type, the count limit for that direction, and Matches, which looks at
 * the object that owns the collider's rigidbody. Only when all three pass is the direction's
 * counter raised, a note written to the run report and the event invoked.
 */
#include "missions/OnTriggerEventCaller.hpp"

#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/HelicopterControls.hpp"

SKY_DEFINE_COMPONENT(OnTriggerEventCaller) {
    using T = OnTriggerEventCaller;
    r.Field("triggerType", &T::triggerType);
    r.Field("objectTypeToGetTrigger", &T::objectTypeToGetTrigger);
    r.Field("doConsiderEventsCount", &T::doConsiderEventsCount);
    r.Field("resetEventsOnEnable", &T::resetEventsOnEnable);
    r.Field("enterEventsToSend", &T::enterEventsToSend);
    r.Field("exitEventsToSend", &T::exitEventsToSend);
    r.Field("enterEventsSent", &T::enterEventsSent);
    r.Field("exitEventsSent", &T::exitEventsSent);
    r.Field("onTriggerEnterEvent", &T::onTriggerEnterEvent);
    r.Field("onTriggerExitEvent", &T::onTriggerExitEvent);
}

namespace {
// The constructor runs when the constant below is initialised, so the enum names are registered
// without an explicit call from elsewhere.
struct RegisterTriggerEnums {
    RegisterTriggerEnums() {
        engine::RegisterEnum<TriggerType>({{"CallEventEnterAndExit", TriggerType::CallEventEnterAndExit}});
        using O = ObjectTypeToGetTrigger;
        engine::RegisterEnum<O>({{"Player", O::Player}, {"Enemy", O::Enemy}, {"PlayerVehicle", O::PlayerVehicle}});
    }
};
const RegisterTriggerEnums registerTriggerEnums;
}  // namespace

// Both flags must be set for a fresh start. With counting on and resetting off, a zone that has
// used up its events stays silent after being enabled again.
void OnTriggerEventCaller::OnEnable() {
    if (doConsiderEventsCount && resetEventsOnEnable) enterEventsSent = exitEventsSent = 0;
}

// With the default limit of 1, the first entry passes (0 < 1) and the second fails (1 < 1). With
// counting off the counter still rises but is ignored.
bool OnTriggerEventCaller::CheckEnterEventCountCondition() const {
    return !doConsiderEventsCount || enterEventsSent < enterEventsToSend;
}

bool OnTriggerEventCaller::CheckExitEventCountCondition() const {
    return !doConsiderEventsCount || exitEventsSent < exitEventsToSend;
}

bool OnTriggerEventCaller::Matches(engine::Collider* other, bool entering) const {
    // What counts is the body's object: a collider without a body never matches.
    engine::Rigidbody* body = other ? other->attachedRigidbody() : nullptr;
    if (!body) return false;
    engine::GameObject* go = body->gameObject();
    // An empty list matches nothing, so such a zone never fires.
    for (ObjectTypeToGetTrigger kind : objectTypeToGetTrigger) {
        switch (kind) {
            case ObjectTypeToGetTrigger::Player:
                if (go->CompareTag("Player")) return true;
                break;
            case ObjectTypeToGetTrigger::Enemy:
                if (go->CompareTag("Enemy")) return true;
                break;
            case ObjectTypeToGetTrigger::PlayerVehicle: {
                // This break leaves the switch, not the loop, so the kinds after it in the list
                // are still tried.
                if (!go->CompareTag("Vehicle")) break;
                if (auto* car = go->GetComponent<AIVehicle>(); car && car->vehicleStatus == VehicleStatus::Player) return true;
                // Leaving, a helicopter counts only through a traffic driver of its own.
                if (entering)
                    if (auto* copter = go->GetComponent<HelicopterControls>();
                        copter && copter->vehicleStatus == VehicleStatus::Player)
                        return true;
                break;
            }
        }
    }
    return false;
}

void OnTriggerEventCaller::CheckTriggerEnter(engine::Collider* other) {
    if (triggerType != TriggerType::CallEventEnterAndExit || !CheckEnterEventCountCondition()) return;
    if (!Matches(other, true)) return;
    // Counted before the event runs, so a listener that disables and re-enables the zone does not
    // have its reset overwritten. Bodies that fail Matches use up nothing.
    ++enterEventsSent;
    // The body needs no null check here, because Matches returns true only for a collider that has
    // one.
    engine::Report::Note("zone entered", {{"zone", gameObject()->name}, {"by", other->attachedRigidbody()->gameObject()->name}});
    onTriggerEnterEvent.Invoke();
}

// Exits have their own counter and are not paired with entries: an exit can fire even if no entry
// was counted.
void OnTriggerEventCaller::CheckTriggerExit(engine::Collider* other) {
    if (triggerType != TriggerType::CallEventEnterAndExit || !CheckExitEventCountCondition()) return;
    if (!Matches(other, false)) return;
    ++exitEventsSent;
    engine::Report::Note("zone left", {{"zone", gameObject()->name}, {"by", other->attachedRigidbody()->gameObject()->name}});
    onTriggerExitEvent.Invoke();
}

void OnTriggerEventCaller::OnTriggerEnter(engine::Collider* other) { CheckTriggerEnter(other); }
void OnTriggerEventCaller::OnTriggerExit(engine::Collider* other) { CheckTriggerExit(other); }
