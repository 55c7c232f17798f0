#pragma once
// The player's ragdoll. A player thrown from a vehicle goes limp for a few seconds (slow
// motion, the camera on the pelvis, a push away from the vehicle) and then stands up in
// close combat.
#include "core/EnumsClass.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Rigidbody;
}

class PlayerRagdollController : public engine::Component {
    SKY_COMPONENT(PlayerRagdollController, engine::Component)
public:
    bool ragdollInProgress = false;
    // The push of the pelvis: the vehicle's horizontal velocity times this, plus the push of the
    // vehicle's kind sideways and 1 up.
    float velocityMultiplier = 1.f;
    float twoWheelerPushForce = 3.f;
    float fourWheelerPushForce = 5.f;
    float ragdollTime = 3.f;
    float slowMotionLength = 5.f;

    // The ragdoll the dead player stays in; the behaviour comes with the ragdoll.
    virtual void EnableDeathFinalRagdoll() {}
    // Thrown from a vehicle of that kind and body.
    void EnableRagdoll(VehicleType vehicleType, engine::Rigidbody* vehicleBody);
    // The end of the throw: the player stands up in close combat.
    void DisableRagdoll();
};
