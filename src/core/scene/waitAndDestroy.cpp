/*
 * Each enabling schedules DestroyGameObject by its registered name after waitTime, and
 * dontDestroy, read when the call comes, decides between hiding and destroying the object.
 */
#include "core/scene/waitAndDestroy.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"

SKY_DEFINE_COMPONENT(waitAndDestroy) {
    r.Field("waitTime", &waitAndDestroy::waitTime);
    r.Field("dontDestroy", &waitAndDestroy::dontDestroy);
    r.Method("DestroyGameObject", &waitAndDestroy::DestroyGameObject);
}

void waitAndDestroy::OnEnable() { Invoke("DestroyGameObject", waitTime); }

void waitAndDestroy::DestroyGameObject() {
    if (dontDestroy)
        gameObject()->SetActive(false);
    else
        engine::Destroy(gameObject());
}
