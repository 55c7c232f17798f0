/*
 * Captures the piece's local pose once in Awake and writes it back on each enable and again just
 * before a blast. Awake must come first, or the default pose would be restored.
 */
#include "vehicles/TransformStateReinitializerOnEnable.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"

SKY_DEFINE_COMPONENT(TransformStateReinitializerOnEnable) {
    using T = TransformStateReinitializerOnEnable;
    r.Field("rigidbodyrigidbody", &T::rigidbodyrigidbody);
    r.Method("ResetTransforms", &T::ResetTransforms);
    r.Method("MakeItReadyForBlast", &T::MakeItReadyForBlast);
}

// The pose is local, so the piece returns to its place in the wreck wherever the wreck now stands.
void TransformStateReinitializerOnEnable::Awake() {
    initialPosition = transform()->localPosition();
    initialRotation = transform()->localRotation();
    if (!rigidbodyrigidbody) rigidbodyrigidbody = GetComponent<engine::Rigidbody>();
}

void TransformStateReinitializerOnEnable::OnEnable() { ResetTransforms(); }

void TransformStateReinitializerOnEnable::RestorePose() {
    transform()->SetLocalPosition(initialPosition);
    transform()->SetLocalRotation(initialRotation);
}

void TransformStateReinitializerOnEnable::ResetTransforms() {
    if (engine::Rigidbody* body = rigidbodyrigidbody.get()) body->isKinematic = true;
    RestorePose();
}

// The pose is restored before the body is released, so simulation starts from the built place.
void TransformStateReinitializerOnEnable::MakeItReadyForBlast() {
    RestorePose();
    if (engine::Rigidbody* body = rigidbodyrigidbody.get()) {
        body->isKinematic = false;
        body->useGravity = true;
    }
}

// Call MakeItReadyForBlast first: ResetTransforms leaves the body kinematic, and forces do not
// move a kinematic body.
void TransformStateReinitializerOnEnable::AddExplosionForce(float power, const engine::Vector3& explosionPos, float radius) {
    if (engine::Rigidbody* body = rigidbodyrigidbody.get()) body->AddExplosionForce(power, explosionPos, radius, 3.f);
}
