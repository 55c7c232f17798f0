/*
 * Breaks a prop when something on a vehicle layer enters its trigger and restores it after
 * kResetTime. Start records the pose and gathers the parts; OnTriggerEnter filters by layer and
 * calls Break, which takes one of two paths by objectType. Vehicles and plants become moving rigid
 * bodies and are restored by ResetObject; boxes and drums are hidden, replaced by spawned pieces
 * and restored by ResetBox. Both paths share isCollided and the reset_ handle, so a new break
 * replaces the pending reset.
 */
#include "missions/EnvironmentalObjectDestroyer.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace {
struct RegisterPropEnums {
    RegisterPropEnums() {
        engine::RegisterEnum<ObjectType>({{"Vehicle", ObjectType::Vehicle},
                                          {"WoodenBox", ObjectType::WoodenBox},
                                          {"Plant", ObjectType::Plant},
                                          {"Drums", ObjectType::Drums}});
    }
};
// Constructed during static initialisation, so the enum's names are registered without a call from
// elsewhere.
const RegisterPropEnums registerPropEnums;
}  // namespace

SKY_DEFINE_COMPONENT(EnvironmentalObjectDestroyer) {
    using E = EnvironmentalObjectDestroyer;
    r.Field("startingRotation", &E::startingRotation);
    r.Field("startingPosition", &E::startingPosition);
    r.Field("objectType", &E::objectType);
    r.Field("objectToEnable", &E::objectToEnable);
    r.Field("woodenPieceToInstantiate", &E::woodenPieceToInstantiate);
    r.Field("rb", &E::rb);
    r.Field("isCollided", &E::isCollided);
    r.Field("_meshRenderer", &E::_meshRenderer);
    r.Field("colliders", &E::colliders);
    r.Field("woodenPiecesInstantiated", &E::woodenPiecesInstantiated);
    r.Method("Break", &E::Break);
}

namespace {
const char* TypeName(ObjectType t) {
    switch (t) {
        case ObjectType::Vehicle: return "Vehicle";
        case ObjectType::WoodenBox: return "WoodenBox";
        case ObjectType::Plant: return "Plant";
        case ObjectType::Drums: return "Drums";
    }
    return "?";
}
}  // namespace

void EnvironmentalObjectDestroyer::Start() {
    // This pose is where ResetObject puts the prop back, so it has to be read before a hit moves
    // the prop.
    startingPosition = transform()->position();
    startingRotation = transform()->rotation();
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    colliders.clear();
    // Colliders are gathered afresh, inactive children included, while a renderer list that is
    // already filled is kept as it is.
    for (engine::Collider* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) colliders.emplace_back(c);
    if (_meshRenderer.empty())
        for (engine::Renderer* m : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) _meshRenderer.emplace_back(m);
}

void EnvironmentalObjectDestroyer::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    const std::string layer = engine::Layers::LayerToName(other->gameObject()->layer);
    // The Vehicle layer breaks the prop even while it is already collided, which restarts the
    // wait; VehicleFrontCollider counts only while isCollided is false.
    if (layer == "Vehicle" || (layer == "VehicleFrontCollider" && !isCollided)) Break();
}

void EnvironmentalObjectDestroyer::Break() {
    isCollided = true;
    const engine::Vector3 at = transform()->position();
    engine::Report::Note("prop broken", {{"prop", gameObject()->name},
                                         {"kind", TypeName(objectType)},
                                         {"position", engine::Json::array({at.x, at.y, at.z})}});
    // Drops a reset still pending from an earlier hit: with hits at 0 s and 15 s, the prop is
    // restored at 35 s, not at 20 s.
    StopCoroutine(reset_);
    switch (objectType) {
        case ObjectType::Vehicle:
        case ObjectType::Plant: {
            if (!rb) rb = gameObject()->AddComponent<engine::Rigidbody>();
            // A kinematic body ignores forces, so this has to be cleared before the explosion
            // force below.
            rb->isKinematic = false;
            rb->WakeUp();
            for (auto& go : objectToEnable)
                if (go) go->SetActive(true);
            if (objectType == ObjectType::Vehicle) rb->AddExplosionForce(500.f, at, 10.f, 0.f);
            reset_ = StartCoroutine(ResetObject());
            return;
        }
        case ObjectType::WoodenBox:
        case ObjectType::Drums: {
            for (auto& m : _meshRenderer)
                if (m) m->SetEnabled(false);
            if (woodenPieceToInstantiate.IsSet()) {
                engine::GameObject* pieces = engine::Assets::Instantiate(woodenPieceToInstantiate, at, engine::Quaternion(1, 0, 0, 0));
                woodenPiecesInstantiated = pieces;
                if (pieces)
                    for (engine::Rigidbody* body : pieces->GetComponentsInChildren<engine::Rigidbody>())
                        body->AddExplosionForce(50.f, at, 10.f, 0.f);
            }
            // Its own trigger too, so it cannot break again before it is whole.
            for (auto& c : colliders)
                if (c) c->SetEnabled(false);
            reset_ = StartCoroutine(ResetBox());
            return;
        }
    }
}

engine::Routine EnvironmentalObjectDestroyer::ResetObject() {
    co_await engine::WaitForSeconds(kResetTime);
    transform()->SetPositionAndRotation(startingPosition, startingRotation);
    if (rb) {
        rb->SetPosition(startingPosition);
        rb->SetRotation(startingRotation);
        // Speeds are cleared while the body is still dynamic, so the prop does not carry old
        // motion into its next release.
        rb->SetVelocity(engine::Vec3::zero);
        rb->SetAngularVelocity(engine::Vec3::zero);
        rb->isKinematic = true;
        rb->Sleep();
    }
    for (auto& go : objectToEnable)
        if (go) go->SetActive(false);
    isCollided = false;
    engine::Report::Note("prop reset", {{"prop", gameObject()->name}, {"kind", TypeName(objectType)}});
}

engine::Routine EnvironmentalObjectDestroyer::ResetBox() {
    co_await engine::WaitForSeconds(kResetTime);
    for (auto& m : _meshRenderer)
        if (m) m->SetEnabled(true);
    for (auto& c : colliders)
        if (c) c->SetEnabled(true);
    isCollided = false;
    // The pieces last only until the prop is whole again; the reference is empty when no template
    // was set or nothing was spawned.
    if (woodenPiecesInstantiated) engine::Destroy(woodenPiecesInstantiated.get());
    woodenPiecesInstantiated = nullptr;
    engine::Report::Note("prop reset", {{"prop", gameObject()->name}, {"kind", TypeName(objectType)}});
}
