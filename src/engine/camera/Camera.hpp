#pragma once
// The rendering camera: lens, screen and viewport conversions, picking rays, frustum tests.
//
// Conventions: viewport (0,0) is the bottom-left of the screen and (1,1) the top-right; screen
// points are in pixels from the bottom-left; the z of a screen or viewport point is the depth in
// world units along the camera's forward (negative behind it). The view matrix is OpenGL's
// (camera looking down its -Z), the projection OpenGL's clip space.
#include "engine/Bounds.hpp"
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Ray.hpp"
#include "engine/camera/Plane.hpp"

#include <vector>

namespace engine {

struct LensSettings;

// Post-process anti-aliasing asked of the renderer (the window front end draws without it).
enum class AntialiasingMode { None, FastApproximateAntialiasing, SubpixelMorphologicalAntiAliasing };
enum class AntialiasingQuality { Low, Medium, High };

class Camera final : public Component {
    SKY_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view height in world units
    // Metres to the right of the camera that the window draws from (the lens's side shift). Only
    // the picture moves: rays, frustum and screen points of the camera stay where it aims, so the
    // game plays the same; what is drawn over the picture uses the Shown conversions.
    float sideShift = 0.f;
    float aspectOverride = 0.f;    // > 0: fixed width / height; otherwise from the screen
    float depth = 0.f;             // cameras draw in ascending depth
    int cullingMask = -1;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    AntialiasingMode antialiasing = AntialiasingMode::None;
    AntialiasingQuality antialiasingQuality = AntialiasingQuality::High;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    void SetAspect(float a) { aspectOverride = a; }
    void ResetAspect() { aspectOverride = 0.f; }
    void ApplyLens(const LensSettings& lens);

    Matrix4 worldToCameraMatrix() const;
    Matrix4 cameraToWorldMatrix() const;
    Matrix4 projectionMatrix() const;
    Matrix4 worldToProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // Where the window draws from, and where a world point shows in that picture.
    Vector3 shownPosition() const;
    Matrix4 shownWorldToCameraMatrix() const;
    Vector3 WorldToShownScreenPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // Rays start on the near plane.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0.f)); }

    // The six planes of the view volume, cached until the pose, lens or screen changes.
    const FrustumPlanes& CalculateFrustumPlanes() const;
    bool IsVisible(const Bounds& bounds) const;

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main();
    // Enabled cameras in ascending depth.
    static std::vector<Camera*> allCameras();
    static int GetAllCameras(std::vector<Camera*>& out);
    static int allCamerasCount();
    // Whether any enabled camera sees the box (renderer visibility).
    static bool AnyCameraSees(const Bounds& bounds);

    void Awake() override;

private:
    Vector3 ViewportPointFrom(const Vector3& eye, const Vector3& world) const;
    struct PlaneCache {
        uint64_t poseVersion = ~0ull;
        float fov = 0, nearPlane = 0, farPlane = 0, aspect = 0, size = 0;
        bool ortho = false;
        FrustumPlanes planes;
    };
    mutable PlaneCache cache_;
    float TanHalfFov() const;
};

}  // namespace engine
