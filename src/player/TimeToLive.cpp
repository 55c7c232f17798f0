/*
 * Retires an object LifeTime after it is enabled; Invoke finds DestroyGO by name, so the
 * registered string must match.
 */
#include "player/TimeToLive.hpp"

#include "engine/Runtime.hpp"

SKY_DEFINE_COMPONENT(TimeToLive) {
    r.Field("LifeTime", &TimeToLive::LifeTime);
    r.Field("dontDestroy", &TimeToLive::dontDestroy);
    r.Method("DestroyGO", &TimeToLive::DestroyGO);
}

void TimeToLive::OnEnable() { Invoke("DestroyGO", LifeTime); }

void TimeToLive::DestroyGO() {
    if (dontDestroy)
        gameObject()->SetActive(false);
    else
        engine::Destroy(gameObject());
}
