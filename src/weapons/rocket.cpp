/*
 * Limits the projectile's life at Start, pushes it along its own z axis in Update, and lets a
 * contact end it early in an explosion.
 */
#include "weapons/rocket.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "weapons/WeaponReport.hpp"

SKY_DEFINE_COMPONENT(rocket) {
    r.Field("speed", &rocket::speed);
    r.Field("explosion", &rocket::explosion);
    r.Field("waitTime", &rocket::waitTime);
}

void rocket::Start() { engine::Destroy(gameObject(), waitTime); }

void rocket::Update() {
    if (auto* body = GetComponent<engine::Rigidbody>()) body->AddRelativeForce({0, 0, speed});
}

void rocket::OnCollisionEnter(const engine::Collision& /*collision*/) {
    // One projectile can touch several colliders before it is gone; the flag keeps it to a single
    // explosion and a single report.
    if (burst_) return;
    burst_ = true;
    const engine::Vector3 p = transform()->position();
    if (explosion.IsSet()) engine::Assets::Instantiate(explosion, p, engine::Quaternion(1, 0, 0, 0));
    WeaponReport::Note("rocket burst", {{"position", engine::Json::array({p.x, p.y, p.z})}});
    engine::Destroy(gameObject());
}
