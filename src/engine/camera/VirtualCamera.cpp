/*
 * Works out the shot of each virtual camera and ranks the cameras against each other. An update
 * places the body from the follow target, damps it, pulls it out of walls, aims from the resulting
 * position, damps the rotation, then writes the transform and the pose in state_. The order
 * matters, because each step uses the result of the one before. The raw position and rotation kept
 * between updates are the starting point of the damping, and previousStateValid_ tells whether
 * they may be used.
 */
#include "engine/camera/VirtualCamera.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraSystem.hpp"

namespace engine {

namespace {
// Raised before each use, so a larger number means a more recent activation.
uint64_t& ActivationCounter() {
    static uint64_t n = 0;
    return n;
}

// Keeps only the turn about the up axis, so pitch and roll of the target do not tilt an offset
// bound to it. A forward of (1, 0, 0) gives atan2(1, 0), which is 90 degrees.
Quaternion YawOf(const Quaternion& q) {
    Vector3 f = q * Vec3::forward;
    if (f.x * f.x + f.z * f.z < 1e-8f) f = q * Vec3::down;  // looking straight up or down: heading from its top
    return AngleAxis(std::atan2(f.x, f.z) * Mathf::Rad2Deg, Vec3::up);
}

// Share of the remaining gap closed this frame; 99 % within `damping` seconds.
float DampFactor(float damping, float dt) {
    // No damping, or no frame time, closes the whole gap at once and keeps the division valid.
    if (!(damping > 0.f) || !(dt > 0.f)) return 1.f;
    // The constant is about ln 100. With damping 0.5 and a frame of 0.1 s about 40 % of the gap
    // remains; two frames of 0.05 s leave the same, so a steady gap closes at one speed whatever
    // the frame rate.
    return 1.f - std::exp(-4.605f * dt / damping);
}
}  // namespace

void VirtualCamera::Awake() { EnsureCameraSystem(); }

// Becoming the newest wins ties in priority. Dropping the previous state makes the first update
// snap into place instead of gliding from an old pose.
void VirtualCamera::OnEnable() {
    activation_ = ++ActivationCounter();
    previousStateValid_ = false;
}

bool VirtualCamera::CollisionPivot(Vector3& out) const {
    const Transform* aim = lookAt.get();
    const Transform* target = follow.get();
    if (aim && !aim->IsDestroying()) {
        out = aim->position() + aim->rotation() * lookAtOffset;
        return true;
    }
    if (target && !target->IsDestroying()) {
        out = target->position();
        return true;
    }
    return false;
}

// Sets the orbit axes so that this rig starts near the outgoing shot. This happens only if both
// cameras are inheriting orbit rigs on the same target; otherwise only the heading is reset and
// the height stays.
void VirtualCamera::OnTransitionFrom(const CameraPose& previous, const VirtualCamera* from) {
    Transform* target = follow.get();
    if (!inheritPosition || body != CameraBody::Orbit || !target || target->IsDestroying()) return;
    // From another kind of shot (a jet pack's, a car's, a climb's) the rig starts behind its target.
    if (!from || !from->inheritPosition || from->body != CameraBody::Orbit || from->follow.get() != target) {
        const Vector3 f = target->rotation() * Vec3::forward;
        // A locked binding already turns with the target, so 0 is behind it; in world axes the
        // target's heading has to be put in.
        orbits.xAxis.value = bindingMode == CameraBindingMode::WorldSpace ? std::atan2(f.x, f.z) * Mathf::Rad2Deg : 0.f;
        orbits.xAxis.Apply();
        return;
    }
    Quaternion bind(1, 0, 0, 0);
    if (bindingMode == CameraBindingMode::LockToTargetWithWorldUp) bind = YawOf(target->rotation());
    else if (bindingMode == CameraBindingMode::LockToTarget) bind = target->rotation();
    // The old camera's place in this rig's axes.
    Vector3 local = glm::inverse(bind) * (previous.position - target->position());
    float flat = std::sqrt(local.x * local.x + local.z * local.z);
    // The rig sits at -radius on Z before it is turned, hence the minus signs: a camera at (-3, 0,
    // 0) from the target has heading 90. Directly above or below there is no heading, and the
    // current one is kept.
    if (flat > 1e-3f) orbits.xAxis.value = std::atan2(-local.x, -local.z) * Mathf::Rad2Deg;
    // The orbit height whose elevation is nearest the old camera's.
    float wanted = std::atan2(local.y, std::max(flat, 1e-3f));
    float bestY = orbits.yAxis.value, bestError = 1e9f;
    // Tries 101 evenly spaced values over the axis range and compares elevation only, so the
    // distance to the target may still differ from the old shot.
    for (int i = 0; i <= 100; ++i) {
        float y = orbits.yAxis.minValue + (orbits.yAxis.maxValue - orbits.yAxis.minValue) * (i / 100.f);
        CameraOrbit o = orbits.OrbitAt(y);
        float error = std::fabs(std::atan2(o.height, std::max(o.radius, 1e-3f)) - wanted);
        if (error < bestError) bestError = error, bestY = y;
    }
    orbits.yAxis.value = bestY;
    orbits.xAxis.Apply();
    orbits.yAxis.Apply();
}

void VirtualCamera::MoveToTopOfPrioritySubqueue() { activation_ = ++ActivationCounter(); }

void VirtualCamera::ResetActivationOrder() { ActivationCounter() = 0; }

void VirtualCamera::UpdateCameraState(float dt, bool readInput) {
    lastUpdateFrame_ = Time::frameCount();
    Transform* own = transform();
    Transform* target = follow.get();
    Transform* aim = lookAt.get();
    if (target && target->IsDestroying()) target = nullptr;
    if (aim && aim->IsDestroying()) aim = nullptr;

    Quaternion bind(1, 0, 0, 0);
    if (target) {
        if (bindingMode == CameraBindingMode::LockToTargetWithWorldUp) bind = YawOf(target->rotation());
        else if (bindingMode == CameraBindingMode::LockToTarget) bind = target->rotation();
    }

    // Body.
    Vector3 position = own->position();
    // Without a usable target, or with body None, the shot starts from the transform's own pose,
    // which includes what the last update wrote there.
    Quaternion rotation = own->rotation();
    if (target && body == CameraBody::FollowOffset) {
        position = target->position() + bind * followOffset;
        if (bindingMode != CameraBindingMode::WorldSpace) rotation = bind;
    } else if (target && body == CameraBody::Orbit) {
        // The last target position means nothing until an update has run, hence the check of the
        // valid flag.
        if (recenterOnTeleport > 0.f && previousStateValid_ &&
            Magnitude(target->position() - lastTargetPosition_) > recenterOnTeleport) {
            // Behind the target: its heading in the binding's terms.
            orbits.xAxis.value = bindingMode == CameraBindingMode::WorldSpace
                                     ? std::atan2((target->rotation() * Vec3::forward).x,
                                                  (target->rotation() * Vec3::forward).z) * Mathf::Rad2Deg
                                     : 0.f;
            orbits.xAxis.Apply();
            previousStateValid_ = false;  // no damping across the jump
        }
        // Without input the axes are still brought into range, as game code may have set their
        // values directly.
        if (readInput) {
            orbits.xAxis.Update(dt);
            orbits.yAxis.Update(dt);
        } else {
            orbits.xAxis.Apply();
            orbits.yAxis.Apply();
        }
        // The binding comes first, so the heading turns within the target's axes when locked. With
        // heading 0 and the default middle orbit the offset is (0, 2.5, -3), above and behind.
        Quaternion around = bind * AngleAxis(orbits.xAxis.value, Vec3::up);
        CameraOrbit o = orbits.OrbitAt(orbits.yAxis.value);
        position = target->position() + around * Vector3(0.f, o.height, -o.radius);
        // With a look-at target the rotation is set further down, from the damped and collided
        // position.
        if (!aim) {
            Vector3 toTarget = target->position() - position;
            rotation = SafeNormalize(toTarget) == Vec3::zero ? around : LookRotation(toTarget, Vec3::up);
        }
    }
    if (target) lastTargetPosition_ = target->position();
    // Damping of the body, then aim from the damped position.
    if (previousStateValid_) position = rawPosition_ + (position - rawPosition_) * DampFactor(positionDamping, dt);

    // Stored before the collision step, so damping follows the free path: a wall moves the camera
    // at once, and its shortened distance does not leak into the next frame.
    rawPosition_ = position;
    // Out of walls: swept from what the camera looks at (else what it follows) toward the body.
    if (Vector3 pivot; collision.enabled && CollisionPivot(pivot)) position = collision.Resolve(pivot, position);

    if (aim) {
        Vector3 point = aim->position() + aim->rotation() * lookAtOffset;
        Vector3 dir = point - position;
        // A look-at point exactly on the camera gives no direction, so the body's rotation stands.
        if (SafeNormalize(dir) != Vec3::zero) rotation = LookRotation(dir, Vec3::up);
    }
    if (previousStateValid_)
        rotation = glm::normalize(glm::slerp(rawRotation_, rotation, DampFactor(rotationDamping, dt)));

    rawRotation_ = rotation;
    previousStateValid_ = true;
    // The rig's transform shows the raw shot, so game code reading it sees the camera's facing.
    own->SetPositionAndRotation(position, rotation);

    // The offset is along the camera's own axes and goes only into the published pose, so it does
    // not build up through the transform or the damping.
    state_.position = position + rotation * cameraOffset;
    state_.rotation = rotation;
    state_.lens = lens;
}

// Returns null when no camera has a valid shot. Equal priorities go to the latest activation: of
// two cameras at 10 with activations 4 and 7, the second wins.
VirtualCamera* VirtualCamera::HighestPriority() {
    VirtualCamera* best = nullptr;
    for (Component* c : StaticType().instances) {
        auto* v = static_cast<VirtualCamera*>(c);
        if (!v || !v->IsValidShot()) continue;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activation_ > best->activation_))
            best = v;
    }
    return best;
}

// Only the first active brain is asked, so the result is null if that one has nothing live, even
// when another brain does.
VirtualCamera* VirtualCamera::LiveCamera() {
    for (Component* c : CameraBrain::StaticType().instances) {
        auto* b = static_cast<CameraBrain*>(c);
        if (b && !b->IsDestroying() && b->isActiveAndEnabled()) return b->activeVirtualCamera();
    }
    return nullptr;
}

// Only settings are registered; the activation number and damping history are runtime state,
// renewed by OnEnable and the updates.
SKY_DEFINE_COMPONENT(VirtualCamera) {
    RegisterEnum<CameraBody>(
        {{"None", CameraBody::None}, {"FollowOffset", CameraBody::FollowOffset}, {"Orbit", CameraBody::Orbit}});
    RegisterEnum<CameraBindingMode>({{"WorldSpace", CameraBindingMode::WorldSpace},
                                     {"LockToTargetWithWorldUp", CameraBindingMode::LockToTargetWithWorldUp},
                                     {"LockToTarget", CameraBindingMode::LockToTarget}});
    r.Field("priority", &VirtualCamera::priority);
    r.Field("follow", &VirtualCamera::follow);
    r.Field("lookAt", &VirtualCamera::lookAt);
    r.Field("body", &VirtualCamera::body);
    r.Field("bindingMode", &VirtualCamera::bindingMode);
    r.Field("followOffset", &VirtualCamera::followOffset);
    r.Field("orbits", &VirtualCamera::orbits);
    r.Field("lookAtOffset", &VirtualCamera::lookAtOffset);
    r.Field("cameraOffset", &VirtualCamera::cameraOffset);
    r.Field("lens", &VirtualCamera::lens);
    r.Field("positionDamping", &VirtualCamera::positionDamping);
    r.Field("rotationDamping", &VirtualCamera::rotationDamping);
    r.Field("collision", &VirtualCamera::collision);
    r.Field("inheritPosition", &VirtualCamera::inheritPosition);
    r.Field("recenterOnTeleport", &VirtualCamera::recenterOnTeleport);
    r.Method("MoveToTopOfPrioritySubqueue", &VirtualCamera::MoveToTopOfPrioritySubqueue);
}

}  // namespace engine
