#pragma once
// A body part of a vehicle (a door, a bonnet) that swings loose on a hinge once the vehicle has
// taken enough damage, breaks off when the hinge is overloaded or stretched past 0.5 m, and is
// gone 10 s later. It listens to the vehicle's health itself. Coming loose takes its mass off
// the vehicle body; restoring it (a wreck the spawner re-uses) gives the mass back and puts the
// part back under the parent it left, at its built place. A part that broke off is kept, out of
// sight under its vehicle, rather than destroyed, so that the vehicle gets it back.
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <vector>

class DamageableObject;
class HealthSystem;
class VehicleScriptsContainer;
namespace engine {
class Collider;
class HingeJoint;
class Rigidbody;
class Transform;
}  // namespace engine

// One hinge a loose part may hang on.
struct PartJoint {
    SKY_RECORD(PartJoint)
public:
    engine::Vector3 hingeAnchor{0, 0, 0};  // the part's local space
    engine::Vector3 hingeAxis{0, 0, 0};
    bool useLimits = false;
    float minLimit = 0;  // degrees
    float maxLimit = 0;
    float bounciness = 0;
    bool useSpring = false;
    float springTargetPosition = 0;  // degrees
    float springForce = 0;
    float springDamper = 0;
};

class DetachableObject : public engine::Component {
    SKY_COMPONENT(DetachableObject, engine::Component)
public:
    DetachableObject();

    float Mass = 10;
    float Drag = 0;
    float AngularDrag = 0.05f;
    // Damage needed to come loose: 0 loose from the start, negative never.
    float LooseForce = 100;
    float BreakForce = 10000;
    std::vector<PartJoint> Joints;
    std::vector<engine::Vector3> DamageCheckPoints;
    // True: damage adds up against `LooseHealth`; false: one hit of at least `LooseForce`.
    bool UseLoseHealth = true;
    bool SetNewLayerAfterDetach = false;
    int LayerAfterDetach = 0;
    bool ChildsIsDestroyed = false;
    // Empty lists and an unset parent body mean the part's own pieces and colliders and the
    // body above it, found when it starts (a live copy of a template part has no outside links).
    std::vector<engine::Ref<DamageableObject>> DestroyableChilds;
    std::vector<engine::Ref<engine::Collider>> Colliders;
    engine::Ref<engine::Transform> TR;
    engine::Ref<engine::Rigidbody> RB;
    engine::Ref<engine::Rigidbody> ParentBody;
    engine::Ref<VehicleScriptsContainer> _vehicleScriptsContainer;
    engine::Vector3 OnStartJointPos{0, 0, 0};
    float LooseHealth = 0;
    bool IsLoose = false;
    bool IsDetached = false;
    engine::Ref<engine::HingeJoint> Hinge;
    engine::Vector3 InitialPos{0, 0, 0};
    float waitTime = 0;
    engine::Event<float> SetDamageForceEvent;
    // Seconds a broken-off part stays in the world.
    static constexpr float kGoneAfter = 10.f;
    // Hinge drift beyond which the part breaks off (squared metres).
    static constexpr float kMaxHingeDriftSqr = 0.25f;

    void SetDamageForce(float amount, bool byPlayer);
    void SetAsLoose();
    void OnJointBreak(float force);
    void OnRecoverDestroyedVehicle();
    VehicleScriptsContainer* VehicleScriptsContainerInstance();
    // The mass this part has taken off its vehicle body and not yet given back.
    float MassTaken() const { return massTaken_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Check();
    void BreakOff();
    void StowAway();
    void Listen(bool on);
    engine::Ref<engine::Transform> homeParent_;
    engine::Ref<HealthSystem> listened_;
    float massTaken_ = 0;
    float goneIn_ = -1;
    int homeLayer_ = 0;
    bool started_ = false;
};
