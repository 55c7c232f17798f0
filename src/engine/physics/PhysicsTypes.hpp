#pragma once
// Small enumerations and records shared by the physics components and queries.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Whether a query reports trigger colliders; UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Accepted and stored; headless runs draw nothing between steps.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Axes a body may not move or turn along, in world axes.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) & 0x7Eu);
}
constexpr bool HasAny(RigidbodyConstraints a, RigidbodyConstraints b) { return (a & b) != RigidbodyConstraints::None; }

// What a character controller's last move touched.
enum class CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr CollisionFlags operator~(CollisionFlags a) {
    return static_cast<CollisionFlags>(~static_cast<uint32_t>(a) & 7u);
}
constexpr bool HasAny(CollisionFlags a, CollisionFlags b) { return (a & b) != CollisionFlags::None; }

// Layer masks for queries.
namespace LayerMasks {
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Everything but "Ignore Raycast" (layer 2).
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
}  // namespace LayerMasks

struct ContactPoint {
    Vector3 point{0, 0, 0};
    // Points away from the other collider, toward the one receiving the event.
    Vector3 normal{0, 0, 0};
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    float separation = 0;  // negative while penetrating
};

// A contact as seen by one side. The pointers are valid during the event and
// until the end of the frame; keep Ref<> for anything held longer.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // its body; null for a static collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other body's transform, or the collider's when static
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity{0, 0, 0};  // other's velocity minus ours, before the step
    Vector3 impulse{0, 0, 0};           // total impulse the solver applied to us this step
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    // The body's transform when there is a body, else the collider's.
    Transform* transform = nullptr;
    GameObject* gameObject() const;
};

struct JointLimits {
    SKY_RECORD(JointLimits)
public:
    float min = 0;  // degrees
    float max = 0;
    float bounciness = 0;
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0;
};

struct JointSpring {
    SKY_RECORD(JointSpring)
public:
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;
};

struct JointMotor {
    SKY_RECORD(JointMotor)
public:
    float targetVelocity = 0;  // degrees per second
    float force = 0;
    bool freeSpin = false;
};

struct SoftJointLimit {
    SKY_RECORD(SoftJointLimit)
public:
    float limit = 0;  // degrees
    float bounciness = 0;
    float contactDistance = 0;
};

struct SoftJointLimitSpring {
    SKY_RECORD(SoftJointLimitSpring)
public:
    float spring = 0;
    float damper = 0;
};

// Tyre force against slip: rises to the extremum, then runs to the asymptote and stays.
struct WheelFrictionCurve {
    SKY_RECORD(WheelFrictionCurve)
public:
    float extremumSlip = 0.4f;
    float extremumValue = 1.f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.f;
    // Curve value (without stiffness) at |slip|.
    float Evaluate(float slip) const;
};

struct WheelHit {
    Collider* collider = nullptr;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    Vector3 forwardDir{0, 0, 0};
    Vector3 sidewaysDir{0, 0, 0};
    float force = 0;  // suspension force, newtons
    float forwardSlip = 0;
    float sidewaysSlip = 0;
};

// Two layers by name that do not collide.
struct LayerPair {
    SKY_RECORD(LayerPair)
public:
    std::string a;
    std::string b;
};

// Physics settings as a data asset ({"type": "PhysicsSettings", ...}); see Physics::ApplySettings.
struct PhysicsSettings {
    SKY_RECORD(PhysicsSettings)
public:
    Vector3 gravity{0, -9.81f, 0};
    float fixedTimestep = 0.02f;
    bool queriesHitTriggers = true;
    int solverIterations = 10;
    std::vector<LayerPair> ignoreLayerCollisions;
};

}  // namespace engine
