/*
 * Forwards a call to a shared channel and then to a local event until the allowed number of calls
 * is used up.
 */
#include "core/base/EventCaller.hpp"

SKY_DEFINE_COMPONENT(EventCaller) {
    r.Field("eventToCall", &EventCaller::eventToCall);
    r.Field("unlimitedEventsCount", &EventCaller::unlimitedEventsCount);
    r.Field("noOfEventsToRaise", &EventCaller::noOfEventsToRaise);
    r.Field("noOfEventsRaised", &EventCaller::noOfEventsRaised);
    r.Field("OnRaiseAmbrelEvent", &EventCaller::OnRaiseAmbrelEvent);
    r.Method("RaiseEvent", &EventCaller::RaiseEvent);
}

void EventCaller::RaiseEvent() {
    if (noOfEventsRaised >= noOfEventsToRaise && !unlimitedEventsCount) return;
    // Without a channel the call still counts and the local event still fires.
    if (eventToCall) eventToCall->Raise();
    noOfEventsRaised++;
    OnRaiseAmbrelEvent.Invoke();
}
