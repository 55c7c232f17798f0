#pragma once
// A trigger zone that fires designer-wired events when the player, an enemy or the player's
// vehicle enters or leaves it, at most a given number of times each.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"

#include <cstdint>
#include <vector>

enum class TriggerType : int32_t { CallEventEnterAndExit = 0 };
enum class ObjectTypeToGetTrigger : int32_t { Player = 0, Enemy = 1, PlayerVehicle = 2 };

class OnTriggerEventCaller : public engine::Component {
    SKY_COMPONENT(OnTriggerEventCaller, engine::Component)
public:
    TriggerType triggerType = TriggerType::CallEventEnterAndExit;
    // Tried in order; the first that matches fires.
    std::vector<ObjectTypeToGetTrigger> objectTypeToGetTrigger;
    bool doConsiderEventsCount = true;
    bool resetEventsOnEnable = false;
    int enterEventsToSend = 1;
    int exitEventsToSend = 1;
    int enterEventsSent = 0;
    int exitEventsSent = 0;
    engine::Event<> onTriggerEnterEvent;
    engine::Event<> onTriggerExitEvent;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void CheckTriggerEnter(engine::Collider* other);
    void CheckTriggerExit(engine::Collider* other);
    bool CheckEnterEventCountCondition() const;
    bool CheckExitEventCountCondition() const;

private:
    bool Matches(engine::Collider* other, bool entering) const;
};
