/*
 * Takes a vehicle part from attached, through hanging loose on a hinge, to lying free in the
 * world, and back again. Health events from the vehicle reach SetDamageForce, which may call
 * SetAsLoose; timed checks or a broken joint then lead to BreakOff, and a countdown ends in
 * StowAway. OnRecoverDestroyedVehicle undoes whichever of these steps were reached. IsLoose stays
 * set after the break, which is how recovery recognises both loose and detached parts. The parent
 * body's mass is shared state: loosening lowers it and recovery gives it back.
 */
#include "vehicles/DetachableObject.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "core/settings/DeltaTimerPerformanceHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/HingeJoint.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "vehicles/DamageableObject.hpp"
#include "vehicles/VehicleReport.hpp"

#include <exception>
#include <limits>

SKY_DEFINE_RECORD(PartJoint) {
    r.Field("hingeAnchor", &PartJoint::hingeAnchor);
    r.Field("hingeAxis", &PartJoint::hingeAxis);
    r.Field("useLimits", &PartJoint::useLimits);
    r.Field("minLimit", &PartJoint::minLimit);
    r.Field("maxLimit", &PartJoint::maxLimit);
    r.Field("bounciness", &PartJoint::bounciness);
    r.Field("useSpring", &PartJoint::useSpring);
    r.Field("springTargetPosition", &PartJoint::springTargetPosition);
    r.Field("springForce", &PartJoint::springForce);
    r.Field("springDamper", &PartJoint::springDamper);
}

SKY_DEFINE_COMPONENT(DetachableObject) {
    using D = DetachableObject;
    r.Field("Mass", &D::Mass);
    r.Field("Drag", &D::Drag);
    r.Field("AngularDrag", &D::AngularDrag);
    r.Field("LooseForce", &D::LooseForce);
    r.Field("BreakForce", &D::BreakForce);
    r.Field("Joints", &D::Joints);
    r.Field("DamageCheckPoints", &D::DamageCheckPoints);
    r.Field("UseLoseHealth", &D::UseLoseHealth);
    r.Field("SetNewLayerAfterDetach", &D::SetNewLayerAfterDetach);
    r.Field("LayerAfterDetach", &D::LayerAfterDetach);
    r.Field("DestroyableChilds", &D::DestroyableChilds);
    r.Field("Colliders", &D::Colliders);
    r.Field("ParentBody", &D::ParentBody);
    r.Method("SetAsLoose", &D::SetAsLoose);
    r.Method("OnJointBreak", &D::OnJointBreak);
    r.Method("OnRecoverDestroyedVehicle", &D::OnRecoverDestroyedVehicle);
}

// One default joint means an unconfigured part still gets a hinge. An emptied list gives none, and
// the part breaks off at its first check once loose.
DetachableObject::DetachableObject() : Joints(1), DamageCheckPoints{{0, 0, 0}} {}

VehicleScriptsContainer* DetachableObject::VehicleScriptsContainerInstance() {
    // Cached because the search goes up through the parents, and a part that has broken off no
    // longer has any.
    if (!_vehicleScriptsContainer) _vehicleScriptsContainer = GetComponentInParent<VehicleScriptsContainer>(true);
    return _vehicleScriptsContainer.get();
}

void DetachableObject::Listen(bool on) {
    // Removing the old subscription first means repeated calls leave one listener, not several, so
    // a hit is not counted twice.
    if (HealthSystem* old = listened_.get()) old->onHealthChnageLocalEvent.RemoveListeners(this);
    listened_ = nullptr;
    if (!on || IsDetached) return;
    VehicleScriptsContainer* vehicle = VehicleScriptsContainerInstance();
    HealthSystem* health = vehicle ? vehicle->healthSystem.get() : nullptr;
    if (!health) return;
    // The second argument tags the listener with this part, and RemoveListeners uses the same tag.
    // The lambda captures this, so the subscription must end before the part does; OnDisable sees
    // to that.
    health->onHealthChnageLocalEvent.AddListener([this](float amount, bool byPlayer) { SetDamageForce(amount, byPlayer); },
                                                 this);
    listened_ = health;
}

void DetachableObject::OnEnable() { Listen(true); }
void DetachableObject::OnDisable() { Listen(false); }

void DetachableObject::Start() {
    try {
        TR = transform();
        // Position, parent and layer are recorded while the part is still in place, because
        // recovery puts it back from these values.
        InitialPos = transform()->localPosition();
        LooseHealth = LooseForce;
        homeParent_ = transform()->parent();
        homeLayer_ = gameObject()->layer;
        // The search starts at the parent, so a Rigidbody on the part itself is not taken for the
        // vehicle's.
        if (!ParentBody && transform()->parent())
            ParentBody = transform()->parent()->gameObject()->GetComponentInParent<engine::Rigidbody>();
        // Both lists are gathered from the children only when left empty, so a configured
        // selection is kept.
        if (Colliders.empty())
            for (engine::Collider* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) Colliders.emplace_back(c);
        if (DestroyableChilds.empty())
            for (DamageableObject* piece : gameObject()->GetComponentsInChildren<DamageableObject>(true))
                DestroyableChilds.emplace_back(piece);
        started_ = true;
        // A force of exactly 0 means loose from the start. A negative one stays attached, since
        // SetDamageForce ignores values of 0 and below. This comes last because SetAsLoose needs
        // the fields filled above.
        if (LooseForce == 0) SetAsLoose();
    } catch (const std::exception& e) {
        engine::Log::Error(this, e.what());
    }
}

void DetachableObject::SetDamageForce(float amount, bool /*byPlayer*/) {
    try {
        if (IsLoose || LooseForce <= 0) return;
        // With LooseForce 50, hits of 30 and 25 add up when UseLoseHealth is set: 20 is left, then
        // -5, and the part comes loose. Without it neither hit is enough, as a single one must
        // reach 50.
        if (UseLoseHealth) {
            LooseHealth -= amount;
            if (LooseHealth <= 0) SetAsLoose();
        } else if (amount >= LooseForce) {
            SetAsLoose();
        }
    } catch (const std::exception& e) {
        engine::Log::Error(this, e.what());
    }
}

void DetachableObject::SetAsLoose() {
    // Also keeps the part's mass from being taken off the parent body twice.
    if (IsLoose) return;
    IsLoose = true;
    if (!RB) RB = gameObject()->GetComponent<engine::Rigidbody>();
    if (!RB) RB = gameObject()->AddComponent<engine::Rigidbody>();
    RB->mass = Mass;
    RB->drag = Drag;
    RB->angularDrag = AngularDrag;
    RB->isKinematic = false;
    VehicleScriptsContainer* vehicle = VehicleScriptsContainerInstance();
    for (auto& collider : Colliders) {
        engine::Collider* own = collider.get();
        if (!own) continue;
        own->SetEnabled(true);
        // The part sits against or inside the car's main colliders, and without this the two would
        // push each other apart once its own colliders are on.
        if (vehicle)
            for (auto& main : vehicle->mainColliders)
                if (main) engine::Physics::IgnoreCollision(own, main.get());
    }
    engine::Rigidbody* parentBody = ParentBody.get();
    if (parentBody && TR) {
        RB->interpolation = parentBody->interpolation;
        // Kept for the way back: a pooled car must not get lighter with every life.
        parentBody->mass -= Mass;
        // With a body of 1200 and a part of 20, the body drops to 1180 and 20 is noted here.
        // Recovery returns the noted sum, so editing Mass in between does not upset the balance.
        massTaken_ += Mass;
        // The velocity is taken at the part's own point, so on a turning car it carries on with
        // the motion it had there.
        RB->SetVelocity(parentBody->GetPointVelocity(TR->position()));
        RB->SetAngularVelocity(parentBody->angularVelocity());
        if (!Joints.empty()) {
            // The upper bound is the list's size, so the index is valid because Range leaves that
            // bound out for integers.
            const PartJoint& choice = Joints[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Joints.size())))];
            if (!Hinge) Hinge = gameObject()->AddComponent<engine::HingeJoint>();
            engine::HingeJoint* hinge = Hinge.get();
            // Automatic set-up is turned off so the connected anchor written below is kept.
            hinge->autoConfigureConnectedAnchor = false;
            hinge->connectedBody = parentBody;
            hinge->anchor = choice.hingeAnchor;
            hinge->axis = choice.hingeAxis;
            // With InitialPos (1, 0, 0) and an anchor of (0, 0, 0.5) this gives (1, 0, 0.5). It
            // matches the hinge's real place when the part sits unrotated and unscaled directly
            // under the parent body.
            hinge->connectedAnchor = InitialPos + choice.hingeAnchor;
            hinge->enableCollision = false;
            hinge->useLimits = choice.useLimits;
            hinge->limits.min = choice.minLimit;
            hinge->limits.max = choice.maxLimit;
            hinge->limits.bounciness = choice.bounciness;
            hinge->useSpring = choice.useSpring;
            hinge->spring.spring = choice.springForce;
            hinge->spring.damper = choice.springDamper;
            hinge->spring.targetPosition = choice.springTargetPosition;
            hinge->breakForce = BreakForce;
            // Twisting alone cannot break the hinge; pulling beyond BreakForce can.
            hinge->breakTorque = std::numeric_limits<float>::infinity();
            // Stored in the parent's space, so Check can compare it later however far the car has
            // driven.
            if (engine::Transform* parent = TR->parent())
                OnStartJointPos = parent->InverseTransformPoint(TR->TransformPoint(choice.hingeAnchor));
        }
    } else if (!parentBody) {
        // Nothing to hang on: it falls free and breaks off at the next check.
        transform()->SetParent(nullptr, true);
    }
    VehicleReport::Note("part loose", vehicle ? vehicle->gameObject() : nullptr,
                        {{"part", gameObject()->name},
                         {"looseHealth", LooseHealth},
                         {"bodyMass", parentBody ? parentBody->mass : 0.f}});
}

void DetachableObject::Update() {
    // Before Start has run InitialPos is not recorded, and Check would pull the part to the wrong
    // place.
    if (!started_) return;
    if (IsDetached) {
        // A countdown runs only while goneIn_ is positive; StowAway and recovery set it to -1 to
        // stop it.
        if (goneIn_ > 0 && (goneIn_ -= engine::Time::deltaTime()) <= 0) StowAway();
        return;
    }
    waitTime = std::max(0.f, waitTime - engine::Time::deltaTime());
    if (waitTime > 0) return;
    DeltaTimerPerformanceHandler* tiers = DeltaTimerPerformanceHandler::Instance();
    // The performance tiers set the pause between checks; without them it is 0.05 seconds, about
    // 20 checks a second.
    waitTime = tiers ? tiers->DetachableObjectsDeltaTime() : 0.05f;
    Check();
}

void DetachableObject::Check() {
    // The limit is a squared distance, so a drift of 0.00001 units or more is put back.
    if (!IsLoose) {
        // Held in place against the physics' drift while attached.
        if (engine::SqrMagnitude(transform()->localPosition() - InitialPos) >= 1e-10f) transform()->SetLocalPosition(InitialPos);
        return;
    }
    // Done at the first check after loosening, and the flag keeps later checks from going through
    // the pieces again.
    if (!ChildsIsDestroyed) {
        for (auto& piece : DestroyableChilds)
            if (piece) piece->Kill();
        ChildsIsDestroyed = true;
    }
    // No hinge means there was no parent body or no joint to choose, so nothing holds the part.
    if (!Hinge) {
        BreakOff();
        return;
    }
    engine::Transform* parent = transform()->parent();
    if (!parent) return;
    // The hinge point is worked out twice in world space, once from the parent's record and once
    // from the part as it hangs. If they have moved too far apart, the part is treated as torn off
    // even though the joint has not reported a break.
    const engine::Vector3 recorded = parent->TransformPoint(OnStartJointPos);
    const engine::Vector3 now = transform()->TransformPoint(Hinge->anchor);
    if (engine::SqrMagnitude(recorded - now) > kMaxHingeDriftSqr) BreakOff();
}

void DetachableObject::OnJointBreak(float /*force*/) { BreakOff(); }

void DetachableObject::BreakOff() {
    // The joint's own event and Check can both arrive here; the second call must not restart the
    // countdown or repeat the report.
    if (IsDetached) return;
    // No more checks and no more listening; the component itself stays on only to count the
    // part's last seconds in the world.
    IsDetached = true;
    Listen(false);
    if (SetNewLayerAfterDetach) gameObject()->layer = LayerAfterDetach;
    if (engine::HingeJoint* hinge = Hinge.get()) engine::Destroy(hinge);
    Hinge = nullptr;
    // Fetched before the parent is cleared, while the vehicle can still be found.
    VehicleScriptsContainer* vehicle = VehicleScriptsContainerInstance();
    // Keeping the world pose leaves the part where it broke instead of jumping to its local
    // coordinates.
    transform()->SetParent(nullptr, true);
    goneIn_ = kGoneAfter;
    VehicleReport::Note("part broke off", vehicle ? vehicle->gameObject() : nullptr, {{"part", gameObject()->name}});
}

void DetachableObject::StowAway() {
    goneIn_ = -1;
    VehicleScriptsContainer* vehicle = _vehicleScriptsContainer.get();
    engine::Transform* home = homeParent_.get();
    VehicleReport::Note("part gone", vehicle ? vehicle->gameObject() : nullptr, {{"part", gameObject()->name}});
    if (!home) {
        // Its vehicle is gone too.
        engine::Destroy(gameObject());
        return;
    }
    // Stopped and hidden before it goes back under the vehicle, so it does not show up on the car.
    // IsLoose and IsDetached stay set, and a later recovery does the rest.
    if (RB) RB->isKinematic = true;
    gameObject()->SetActive(false);
    transform()->SetParent(home, false);
}

void DetachableObject::OnRecoverDestroyedVehicle() {
    // An attached part has nothing to undo, so recovery can be called on it at no cost.
    if (!IsLoose) return;
    goneIn_ = -1;
    IsLoose = false;
    LooseHealth = LooseForce;
    for (auto& collider : Colliders)
        if (collider) collider->SetEnabled(false);
    // The hinge goes before the body, because a joint needs the Rigidbody on its own object.
    if (engine::HingeJoint* hinge = Hinge.get()) engine::Destroy(hinge);
    Hinge = nullptr;
    if (engine::Rigidbody* body = RB.get()) engine::Destroy(body);
    RB = nullptr;
    // Back under the parent it left before it is placed: its built place is a local one.
    if (engine::Transform* home = homeParent_.get(); home && transform()->parent() != home)
        transform()->SetParent(home, false);
    // Cleared before the Listen call at the end, which refuses a detached part. The layer is
    // restored here because BreakOff is what may have changed it.
    if (IsDetached) {
        IsDetached = false;
        gameObject()->layer = homeLayer_;
    }
    transform()->SetLocalPosition(InitialPos);
    // Start recorded no rotation, so a fixed one is written in place of whatever the fall left.
    transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    if (engine::Rigidbody* parentBody = ParentBody.get(); parentBody && massTaken_ != 0) parentBody->mass += massTaken_;
    massTaken_ = 0;
    SetEnabled(true);
    // A stowed part is inactive and has to be woken before the last line asks whether it is
    // active. Waking it may already subscribe through OnEnable; Listen drops that subscription
    // before adding its own.
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    Listen(isActiveAndEnabled());
}
