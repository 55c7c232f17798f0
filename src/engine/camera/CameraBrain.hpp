#pragma once
// Drives the real camera from the virtual ones. Each frame after LateUpdate it takes the
// camera override (a cut-scene's shot) or else the highest-priority virtual camera, blends
// from the previous shot over the blend time, adds the camera shake and writes the pose to
// its transform and the lens to its camera (on the same object or below it).
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/camera/CameraTypes.hpp"

#include <vector>

namespace engine {

class Camera;
class VirtualCamera;

class CameraBrain final : public Component {
    SKY_COMPONENT(CameraBrain, Component)
public:
    CameraBlendDefinition defaultBlend{CameraBlendStyle::EaseInOut, 2.f};
    bool ignoreTimeScale = true;
    bool useImpulses = true;
    float impulseGain = 1.f;
    int impulseChannelMask = -1;
    // (incoming, outgoing) whenever the live camera changes.
    Event<VirtualCamera*, VirtualCamera*> cameraActivated;

    VirtualCamera* activeVirtualCamera() const { return live_.get(); }
    bool IsBlending() const { return blending_; }
    // Linear progress of the running blend, 0..1 (1 when not blending).
    float BlendProgress() const;
    float BlendDuration() const { return blending_ ? blend_.time : 0.f; }
    // The pose written at the last update, with the shake.
    const CameraPose& CurrentPose() const { return output_; }
    Vector3 shakeOffset() const { return shake_; }
    Camera* OutputCamera() const;

    // Forces `camera` live until released, whatever the priorities; the latest override wins.
    // Pass 0 as `overrideId` for a new override, or an id to change the camera of that one.
    // `blendTime` < 0 uses the default blend; 0 cuts. Returns the override's id.
    int SetCameraOverride(int overrideId, VirtualCamera* camera, float blendTime = 0.f);
    // The brain goes back to priority selection (blending with the default blend).
    void ReleaseCameraOverride(int overrideId);
    bool HasCameraOverride() const { return !overrides_.empty(); }

    // One step of the brain; the camera module calls it after LateUpdate.
    void ManualUpdate(float deltaTime);
    float DeltaTime() const;
    static void UpdateAllBrains();

    void Awake() override;
    void OnEnable() override;

private:
    struct Override {
        int id;
        Ref<VirtualCamera> camera;
        float blendTime;
    };
    struct Blend {
        Ref<VirtualCamera> from;  // followed live while it exists
        CameraPose fromPose;      // its last pose, or a frozen mid-blend pose
        bool frozen = false;
        CameraBlendDefinition def;
        float time = 0.f;
        float elapsed = 0.f;
    };
    VirtualCamera* ChooseCamera(float& blendHint);

    std::vector<Override> overrides_;
    int nextOverrideId_ = 0;
    float pendingOverrideBlend_ = -2.f;  // blend asked by the latest override change
    Ref<VirtualCamera> live_;
    bool hasOutput_ = false;
    bool blending_ = false;
    bool blendStartedNow_ = false;
    Blend blend_;
    CameraPose output_;
    Vector3 shake_{0, 0, 0};
};

}  // namespace engine
