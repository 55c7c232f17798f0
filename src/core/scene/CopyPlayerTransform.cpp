/*
 * Moves this object a fraction of the remaining way to the player each frame, so it slows down as
 * it gets near. The speeds come from the fields or from the player's body, and the frame time
 * turns them into separate fractions for position and rotation.
 */
#include "core/scene/CopyPlayerTransform.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/Time.hpp"
#include "engine/physics/Rigidbody.hpp"

SKY_DEFINE_COMPONENT(CopyPlayerTransform) {
    r.Field("positionSpeed", &CopyPlayerTransform::positionSpeed);
    r.Field("rotationSpeed", &CopyPlayerTransform::rotationSpeed);
    r.Field("doUseRigidBodySpeed", &CopyPlayerTransform::doUseRigidBodySpeed);
}

void CopyPlayerTransform::Update() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (!player) return;
    if (doUseRigidBodySpeed) {
        engine::Rigidbody* body = player->_rigidBody.get();
        if (!body) return;
        // Overwrites the configured speeds, so they are not restored when the option is switched
        // off. A body at rest gives 0 and stops the easing.
        positionSpeed = rotationSpeed = engine::Magnitude(body->velocity());
    }
    engine::Transform* target = player->transform();
    engine::Transform* self = transform();
    float dt = engine::Time::deltaTime();
    // Speed 2 and a frame of 0.02 s close 4 percent of the gap; the clamp keeps a long frame from
    // overshooting.
    float tp = engine::Mathf::Clamp01(dt * positionSpeed);
    float tr = engine::Mathf::Clamp01(dt * rotationSpeed);
    self->SetPosition(glm::mix(self->position(), target->position(), tp));
    // The shortest way round: q and -q are one rotation, so blend toward the one on this side.
    const engine::Quaternion from = self->rotation();
    engine::Quaternion to = target->rotation();
    if (glm::dot(from, to) < 0.f) to = -to;
    self->SetRotation(glm::normalize(glm::lerp(from, to, tr)));
}
