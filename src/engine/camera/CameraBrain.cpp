/*
 * Picks the virtual camera to show, blends to it from the previous shot and writes the result to
 * this object's transform and output camera. The topmost living override wins over camera
 * priority, and a change of camera starts a blend or a cut. Each update then takes the live
 * camera's pose, mixes in the outgoing one, adds impulse shake last and stores the sum in output_.
 * Because output_ includes the shake, code that starts from the picture on screen has to subtract
 * shake_ first.
 */
#include "engine/camera/CameraBrain.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraImpulse.hpp"
#include "engine/camera/CameraSystem.hpp"
#include "engine/camera/VirtualCamera.hpp"

#include <algorithm>

namespace engine {

namespace {
bool Alive(const VirtualCamera* v) { return v && !v->IsDestroying(); }
}  // namespace

void CameraBrain::Awake() { EnsureCameraSystem(); }

void CameraBrain::OnEnable() {
    // A brain switched back on starts from a cut.
    live_.Reset();
    blending_ = false;
    hasOutput_ = false;
}

Camera* CameraBrain::OutputCamera() const {
    if (Camera* c = GetComponent<Camera>()) return c;
    return GetComponentInChildren<Camera>();
}

float CameraBrain::BlendProgress() const {
    // No blend, or one without a positive duration, reports as finished.
    if (!blending_ || !(blend_.time > 0.f)) return 1.f;
    return Mathf::Clamp01(blend_.elapsed / blend_.time);
}

float CameraBrain::DeltaTime() const { return ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime(); }

// A known id updates its entry in place and keeps its rank; any other id adds a new entry on top.
// Callers must keep the returned id, as it may differ from the one passed in. Setting the same
// camera again requests no new blend.
int CameraBrain::SetCameraOverride(int overrideId, VirtualCamera* camera, float blendTime) {
    for (auto& o : overrides_) {
        if (o.id != overrideId) continue;
        if (o.camera.get() != camera) pendingOverrideBlend_ = blendTime;
        o.camera = camera;
        o.blendTime = blendTime;
        return o.id;
    }
    Override o{++nextOverrideId_, camera, blendTime};
    overrides_.push_back(o);
    pendingOverrideBlend_ = blendTime;
    return o.id;
}

void CameraBrain::ReleaseCameraOverride(int overrideId) {
    auto it = std::find_if(overrides_.begin(), overrides_.end(), [&](const Override& o) { return o.id == overrideId; });
    if (it == overrides_.end()) return;
    bool wasTop = (it + 1 == overrides_.end());
    overrides_.erase(it);
    // The hint describes the way to whatever takes over: the blend time of the override now on
    // top, or -1 for the default blend when none is left. Removing a lower entry leaves the
    // picture as it is.
    if (wasTop) pendingOverrideBlend_ = overrides_.empty() ? -1.f : overrides_.back().blendTime;
}

VirtualCamera* CameraBrain::ChooseCamera(float& blendHint) {
    blendHint = pendingOverrideBlend_;
    // The hint is used up by this one update, even when the chosen camera turns out to be the live
    // one.
    pendingOverrideBlend_ = -2.f;
    for (auto it = overrides_.rbegin(); it != overrides_.rend(); ++it)
        if (Alive(it->camera.get())) return it->camera.get();
    return VirtualCamera::HighestPriority();
}

void CameraBrain::ManualUpdate(float dt) {
    if (!(dt >= 0.f) || !std::isfinite(dt)) dt = 0.f;
    const uint64_t frame = Time::frameCount();
    float blendHint = -2.f;
    VirtualCamera* wanted = ChooseCamera(blendHint);
    if (wanted != live_.get()) {
        VirtualCamera* outgoing = live_.get();
        CameraBlendDefinition def = defaultBlend;
        // A negative hint keeps the default blend, 0 cuts, and a positive one sets the duration. A
        // hint of 0.5 with Cut as the default becomes EaseInOut over 0.5 s, since keeping the Cut
        // style would defeat the requested time.
        if (blendHint >= 0.f) def = blendHint > 0.f ? CameraBlendDefinition(defaultBlend.style == CameraBlendStyle::Cut
                                                                                ? CameraBlendStyle::EaseInOut
                                                                                : defaultBlend.style,
                                                                            blendHint)
                                                    : CameraBlendDefinition(CameraBlendStyle::Cut, 0.f);
        if (wanted && hasOutput_ && !def.IsCut()) {
            // Mid-blend changes start from what is on screen now; otherwise from the old shot, kept live.
            // A camera that takes over the pose on screen blends from that pose held still: the
            // outgoing rig may swing on with its target (a player turning to run) and drag the view.
            blend_.frozen = blending_ || !Alive(outgoing) ||
                            (wanted->inheritPosition && outgoing->body == CameraBody::Orbit);
            blend_.from = blend_.frozen ? nullptr : outgoing;
            blend_.fromPose = blending_ ? output_ : (Alive(outgoing) ? outgoing->State() : output_);
            // The shake is added again at the end of the update, so leaving it in the start pose
            // would count it twice.
            if (blending_) blend_.fromPose.position -= shake_;
            blend_.def = def;
            blend_.time = def.time;
            blend_.elapsed = 0.f;
            blending_ = true;
            blendStartedNow_ = true;
        } else {
            blending_ = false;
        }
        if (wanted && hasOutput_) {
            CameraPose onScreen = output_;
            onScreen.position -= shake_;
            wanted->OnTransitionFrom(onScreen, Alive(outgoing) ? outgoing : nullptr);
        }
        if (wanted) wanted->ResetDamping();
        live_ = wanted;
        cameraActivated.Invoke(wanted, outgoing);
    }

    // Read again from live_, because a cameraActivated listener may have destroyed the camera.
    VirtualCamera* cam = live_.get();
    // The last output is kept, so the next camera to appear can still blend from it, unlike after
    // OnEnable.
    if (!Alive(cam)) {
        live_.Reset();
        blending_ = false;
        return;
    }
    // The frame check keeps a camera from advancing twice when it has already been updated this
    // frame.
    if (cam->lastUpdateFrame() != frame) cam->UpdateCameraState(dt, true);
    CameraPose pose = cam->State();

    if (blending_) {
        // The starting update leaves elapsed at 0, so the blend begins at its start pose even
        // after a long frame.
        if (blendStartedNow_) blendStartedNow_ = false;
        else blend_.elapsed += dt;
        if (!blend_.frozen) {
            VirtualCamera* from = blend_.from.get();
            if (Alive(from) && from != cam) {
                if (from->lastUpdateFrame() != frame) from->UpdateCameraState(dt, false);
                blend_.fromPose = from->State();
            } else {
                // When the outgoing camera is gone, or is the live one itself, the blend carries
                // on from the last pose stored for it.
                blend_.frozen = true;
            }
        }
        // With 0.5 s elapsed of 2 s, p is 0.25; the blend's Weight then shapes it before the poses
        // are mixed.
        float p = blend_.time > 0.f ? blend_.elapsed / blend_.time : 1.f;
        if (p >= 1.f) {
            blending_ = false;
        } else {
            pose = CameraPose::Lerp(blend_.fromPose, pose, blend_.def.Weight(p));
            // The way between two shots may cut through a wall that neither stands in.
            if (Vector3 pivot; cam->collision.enabled && cam->CollisionPivot(pivot))
                pose.position = cam->collision.Resolve(pivot, pose.position);
        }
    }

    shake_ = Vec3::zero;
    if (useImpulses) {
        Vector3 offset;
        // Sampled at the pose without shake, so one frame's offset does not feed into the next.
        if (CameraImpulseManager::GetImpulseAt(pose.position, impulseChannelMask, offset)) shake_ = offset * impulseGain;
    }
    output_ = pose;
    output_.position += shake_;
    hasOutput_ = true;

    transform()->SetPositionAndRotation(output_.position, output_.rotation);
    if (Camera* c = OutputCamera()) c->ApplyLens(output_.lens);
}

void CameraBrain::UpdateAllBrains() {
    // A listener may add or remove brains; walk a snapshot of live references.
    static std::vector<Ref<CameraBrain>> brains;
    brains.clear();
    for (Component* c : StaticType().instances)
        if (c && !c->IsDestroying() && c->isActiveAndEnabled()) brains.emplace_back(static_cast<CameraBrain*>(c));
    // Checked again because a listener called by an earlier brain may have destroyed or disabled
    // this one since the snapshot.
    for (auto& b : brains)
        if (CameraBrain* brain = b.get(); brain && brain->isActiveAndEnabled()) brain->ManualUpdate(brain->DeltaTime());
    brains.clear();
}

SKY_DEFINE_COMPONENT(CameraBrain) {
    r.Field("defaultBlend", &CameraBrain::defaultBlend);
    r.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
    r.Field("useImpulses", &CameraBrain::useImpulses);
    r.Field("impulseGain", &CameraBrain::impulseGain);
    r.Field("impulseChannelMask", &CameraBrain::impulseChannelMask);
    r.Field("cameraActivated", &CameraBrain::cameraActivated);
}

}  // namespace engine
