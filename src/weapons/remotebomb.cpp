/*
 * Runs the bomb's fuse as a coroutine on the bomb's own component, then creates the explosion,
 * reports the burst and destroys the bomb.
 */
#include "weapons/remotebomb.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "weapons/WeaponReport.hpp"

SKY_DEFINE_COMPONENT(remotebomb) {
    r.Field("waitdetonate", &remotebomb::waitdetonate);
    r.Field("explosion", &remotebomb::explosion);
    r.Method("detonate", &remotebomb::detonate);
}

engine::RoutineHandle remotebomb::explode(float waitTime) { return StartCoroutine(ExplodeRoutine(waitTime)); }

void remotebomb::detonate() { explode(waitdetonate); }

engine::Routine remotebomb::ExplodeRoutine(float waitTime) {
    co_await engine::WaitForSeconds(waitTime);
    // Read after the wait, so a bomb that fell or was carried along during the fuse bursts where
    // it is by then.
    const engine::Vector3 p = transform()->position();
    if (explosion.IsSet()) engine::Assets::Instantiate(explosion, p, transform()->rotation());
    WeaponReport::Note("bomb burst", {{"position", engine::Json::array({p.x, p.y, p.z})}});
    engine::Destroy(gameObject());
}
