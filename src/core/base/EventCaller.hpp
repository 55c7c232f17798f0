#pragma once
// Raises a channel and its own event, a limited number of times unless unlimited.
#include "core/base/GameEvent.hpp"
#include "engine/Reflect.hpp"

class EventCaller : public engine::Component {
    SKY_COMPONENT(EventCaller, engine::Component)
public:
    engine::AssetRef<GameEvent> eventToCall;
    bool unlimitedEventsCount = false;
    int noOfEventsToRaise = 1;
    int noOfEventsRaised = 0;
    engine::Event<> OnRaiseAmbrelEvent;

    void RaiseEvent();
};
