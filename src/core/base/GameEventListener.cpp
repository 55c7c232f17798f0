/*
 * OnEnable joins the channel's list and OnDisable leaves it, so swapping gameEvent while enabled
 * would leave the old registration behind.
 */
#include "core/base/GameEventListener.hpp"

SKY_DEFINE_COMPONENT(GameEventListener) {
    r.Field("gameEvent", &GameEventListener::gameEvent);
    r.Field("response", &GameEventListener::response);
    r.Method("OnEventRaised", &GameEventListener::OnEventRaised);
}

void GameEventListener::OnEnable() {
    if (gameEvent) gameEvent->RegisterListener(this);
}

void GameEventListener::OnDisable() {
    if (gameEvent) gameEvent->UnRegisterListener(this);
}

void GameEventListener::OnEventRaised() { response.Invoke(); }
