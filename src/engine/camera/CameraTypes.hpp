#pragma once
// Records and enumerations shared by the camera rig: lens, pose, orbits, axes, blends, impulses.
#include "engine/Math.hpp"
#include "engine/TypeInfo.hpp"

#include <string>

namespace engine {

struct LensSettings {
    SKY_RECORD(LensSettings)
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;
    // Metres to the camera's right the picture is taken from, looking the same way: an
    // over-the-shoulder view that leaves the aim (and every query made from the camera) alone.
    float sideShift = 0.f;

    static LensSettings Lerp(const LensSettings& a, const LensSettings& b, float t);
};

// What a virtual camera asks of the real one this frame.
struct CameraPose {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    LensSettings lens;

    static CameraPose Lerp(const CameraPose& a, const CameraPose& b, float t);
};

// How a virtual camera's follow offset and orbit heading relate to its follow target.
enum class CameraBindingMode {
    WorldSpace,                // offsets in world axes
    LockToTargetWithWorldUp,   // offsets turn with the target's heading only
    LockToTarget,              // offsets turn with the target's full rotation
};

// Where the camera body goes.
enum class CameraBody {
    None,          // stays at the virtual camera's own transform
    FollowOffset,  // follow target + offset
    Orbit,         // on the three-orbit rig around the follow target
};

struct CameraOrbit {
    SKY_RECORD(CameraOrbit)
public:
    float height = 0.f;
    float radius = 5.f;
};

// How an axis reads its input. A stick or a held key is a rate (scaled by the frame time); a
// mouse or a swipe moves a distance each frame, which must not be scaled again, or the same drag
// turns the view further at a low frame rate than at a high one.
enum class CameraAxisSpeedMode {
    MaxSpeed,        // value += input x maxSpeed x frame time
    InputValueGain,  // value += input x maxSpeed (the input is this frame's movement)
};

// One look axis of an orbit rig, moved by a named input axis.
struct CameraAxis {
    SKY_RECORD(CameraAxis)
public:
    float value = 0.f;
    float minValue = -180.f;
    float maxValue = 180.f;
    bool wrap = true;        // wraps around (headings) instead of clamping
    float maxSpeed = 300.f;  // value units per second at full input
    std::string inputAxisName;
    bool invertInput = false;
    // The last input read (the provider's value, before inversion).
    float inputAxisValue = 0.f;
    CameraAxisSpeedMode speedMode = CameraAxisSpeedMode::MaxSpeed;

    // Reads the input through the camera axis provider and moves the value.
    void Update(float deltaTime);
    void Apply();  // clamps or wraps into range
};

// Three orbits (top, middle, bottom) around the target; the Y axis (0..1) slides between
// them, the X axis (degrees) turns around the target.
struct CameraOrbitRig {
    SKY_RECORD(CameraOrbitRig)
public:
    CameraOrbit topRig{4.5f, 1.75f};
    CameraOrbit middleRig{2.5f, 3.f};
    CameraOrbit bottomRig{0.4f, 1.3f};
    CameraAxis xAxis{0.f, -180.f, 180.f, true, 300.f, "Mouse X", false, 0.f};
    CameraAxis yAxis{0.5f, 0.f, 1.f, false, 2.f, "Mouse Y", false, 0.f};

    // Height and radius for a Y value: bottom at 0, middle at 0.5, top at 1.
    CameraOrbit OrbitAt(float y) const;
};

// Keeps a camera out of geometry: a sphere of `radius` is swept from the pivot (the look-at point,
// else the follow target) to the wanted position; on a hit the camera goes just before it.
struct CameraCollision {
    SKY_RECORD(CameraCollision)
public:
    bool enabled = false;
    float radius = 0.3f;
    uint32_t layerMask = 1u;        // what the camera may not enter
    float minimumDistance = 0.4f;   // never closer to the pivot than this

    // The position to use instead of `wanted`, seen from `pivot`.
    Vector3 Resolve(const Vector3& pivot, const Vector3& wanted) const;
};

enum class CameraBlendStyle { Cut, EaseInOut, EaseIn, EaseOut, Linear };

struct CameraBlendDefinition {
    SKY_RECORD(CameraBlendDefinition)
public:
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2.f;

    CameraBlendDefinition() = default;
    CameraBlendDefinition(CameraBlendStyle s, float t) : style(s), time(t) {}
    bool IsCut() const { return style == CameraBlendStyle::Cut || !(time > 0.f); }
    // Blend weight of the incoming camera at a linear progress 0..1.
    float Weight(float progress) const;
};

// The shape of one shake: rise, hold, fall; strength; reach.
struct ImpulseDefinition {
    SKY_RECORD(ImpulseDefinition)
public:
    int channel = 1;              // bit mask; listeners filter by it
    float amplitudeGain = 1.f;
    float frequencyGain = 1.f;
    float attackTime = 0.02f;
    float sustainTime = 0.2f;
    float decayTime = 0.7f;
    float impactRadius = 100.f;   // full strength inside
    float dissipationDistance = 0.f;  // fades to nothing over this beyond the radius; 0: reaches everywhere

    float Duration() const { return attackTime + sustainTime + decayTime; }
    // 0..1 strength at `t` seconds after the impulse.
    float Envelope(float t) const;
};

}  // namespace engine
