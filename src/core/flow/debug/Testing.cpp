/*
 * Turns the object toward its target and then sets a rigidbody's velocity from the held keys, so
 * the movement directions are read after the turn. Either reference may be empty, and then only
 * its part is skipped.
 */
#include "core/flow/debug/Testing.hpp"

#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"

SKY_DEFINE_COMPONENT(Testing) {
    r.Field("_rigidbody", &Testing::_rigidbody);
    r.Field("target", &Testing::target);
    r.Field("speed", &Testing::speed);
    r.Field("rotationSpeed", &Testing::rotationSpeed);
}

void Testing::Update() {
    engine::Transform* t = transform();
    if (target) {
        const engine::Vector3 to = target->position() - t->position();
        // A target at the same position gives no direction to look along, so the rotation stays as
        // it is.
        if (engine::SqrMagnitude(to) > 1e-8f) {
            engine::Quaternion q = engine::LookRotation(to);
            // Dropping x and z leaves only the turn about y. The division below restores unit
            // length, and a remainder near zero is not applied.
            q.x = 0;
            q.z = 0;
            const float n = glm::length(q);
            if (n > 1e-6f) t->SetRotation(q / n);
        }
    }
    // The four debug rays of the original need a line drawer; the engine has none in play.
    if (!_rigidbody) return;
    const float step = engine::Time::deltaTime() * speed;
    using engine::Input::GetKey;
    using engine::KeyCode;
    if (GetKey(KeyCode::D)) _rigidbody->SetVelocity(t->right() * step);
    if (GetKey(KeyCode::W)) _rigidbody->SetVelocity(t->forward() * step);
    if (GetKey(KeyCode::S)) _rigidbody->SetVelocity(-t->forward() * step);
    if (GetKey(KeyCode::A)) _rigidbody->SetVelocity(-t->right() * step);
}
