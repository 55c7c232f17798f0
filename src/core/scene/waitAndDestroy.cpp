#include "core/scene/waitAndDestroy.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"

SKY_DEFINE_COMPONENT(waitAndDestroy) {
    r.Field("waitTime", &waitAndDestroy::waitTime);
    r.Field("dontDestroy", &waitAndDestroy::dontDestroy);
    r.Method("DestroyGameObject", &waitAndDestroy::DestroyGameObject);
}

void waitAndDestroy::OnEnable() {
    // Shown again before the last wait ran out: the wait starts over (the old one would hide
    // the new showing early).
    CancelInvoke("DestroyGameObject");
    Invoke("DestroyGameObject", waitTime);
}

void waitAndDestroy::DestroyGameObject() {
    if (dontDestroy)
        gameObject()->SetActive(false);
    else
        engine::Destroy(gameObject());
}
