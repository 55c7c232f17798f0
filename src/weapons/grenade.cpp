/*
 * Start launches a fuse coroutine that waits, puts the explosion in the grenade's place and
 * destroys the grenade.
 */
#include "weapons/grenade.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "weapons/WeaponReport.hpp"

SKY_DEFINE_COMPONENT(grenade) {
    r.Field("explosion", &grenade::explosion);
    r.Field("waitTime", &grenade::waitTime);
    r.Field("hitpoints", &grenade::hitpoints);
}

void grenade::Start() { StartCoroutine(Fuse()); }

engine::Routine grenade::Fuse() {
    co_await engine::WaitForSeconds(waitTime);
    // Read after the wait, because the grenade may have moved since its start and must burst where
    // it is now.
    const engine::Vector3 p = transform()->position();
    if (explosion.IsSet()) engine::Assets::Instantiate(explosion, p, transform()->rotation());
    WeaponReport::Note("grenade burst", {{"position", engine::Json::array({p.x, p.y, p.z})}});
    engine::Destroy(gameObject());
}
