/*
 * Converts between world, viewport and screen space, builds the camera matrices and tests boxes
 * against the view volume. Screen conversions go through viewport space, and both point
 * projections share ViewportPointFrom, which differs only in the eye it is given. Frustum planes
 * are drawn from the combined projection and view matrix and cached on the camera for the
 * visibility tests. The static lookups walk the live Camera instances and skip those being
 * destroyed or disabled.
 */
#include "engine/camera/Camera.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/CameraSystem.hpp"
#include "engine/camera/CameraTypes.hpp"
#include "engine/camera/GeometryUtility.hpp"
#include "engine/Screen.hpp"

#include <algorithm>

namespace engine {

namespace {
// A point exactly on the camera plane would divide by zero.
float SafeDepth(float z) {
    // Keeps the sign, so a point just behind the plane still projects as one behind it.
    if (std::fabs(z) < 1e-6f) return z < 0.f ? -1e-6f : 1e-6f;
    return z;
}
}  // namespace

void Camera::Awake() { EnsureCameraSystem(); }

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::aspect() const {
    // Zero, negative and non-finite overrides fall back to the screen's ratio.
    if (aspectOverride > 0.f && std::isfinite(aspectOverride)) return aspectOverride;
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

// A brain calls this on its output camera in each update that has a live shot, so lens values set
// there by hand last only until then.
void Camera::ApplyLens(const LensSettings& lens) {
    fieldOfView = lens.fieldOfView;
    nearClipPlane = lens.nearClipPlane;
    farClipPlane = lens.farClipPlane;
    orthographic = lens.orthographic;
    orthographicSize = lens.orthographicSize;
    sideShift = lens.sideShift;
}

float Camera::TanHalfFov() const {
    // The clamp matches projectionMatrix, so projected points agree with the drawn picture. It
    // also keeps the tangent finite: 179 degrees gives about 115, while 180 has no finite value.
    float fov = Mathf::Clamp(fieldOfView, 0.01f, 179.f);
    return std::tan(fov * 0.5f * Mathf::Deg2Rad);
}

Matrix4 Camera::cameraToWorldMatrix() const {
    Transform* t = transform();
    Matrix4 m = glm::translate(Matrix4(1.f), t->position()) * glm::mat4_cast(t->rotation());
    // The transforms look along +Z and the OpenGL view along -Z, hence the flipped Z axis. Only
    // position and rotation enter; the object's scale does not stretch the view.
    return glm::scale(m, Vector3(1, 1, -1));
}

Matrix4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

Matrix4 Camera::projectionMatrix() const {
    // Keeps the near plane above zero and the far plane beyond it, as the projection divides by
    // their difference and perspective also needs a positive near distance.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    float a = aspect();
    if (orthographic) {
        float h = orthographicSize;
        return glm::orthoRH_NO(-h * a, h * a, -h, h, n, f);
    }
    return glm::perspectiveRH_NO(Mathf::Clamp(fieldOfView, 0.01f, 179.f) * Mathf::Deg2Rad, a, n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    return ViewportPointFrom(transform()->position(), world);
}

Vector3 Camera::shownPosition() const {
    const Transform* t = transform();
    return t->position() + t->rotation() * Vector3(sideShift, 0.f, 0.f);
}

// Same as worldToCameraMatrix but from the shifted eye. The frustum planes keep using the
// unshifted one, so sideShift does not change what IsVisible answers.
Matrix4 Camera::shownWorldToCameraMatrix() const {
    Matrix4 m = glm::translate(Matrix4(1.f), shownPosition()) * glm::mat4_cast(transform()->rotation());
    return glm::inverse(glm::scale(m, Vector3(1, 1, -1)));
}

Vector3 Camera::WorldToShownScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(ViewportPointFrom(shownPosition(), world));
}

// Turns the offset from the eye into camera axes, then divides by the half extent of the view at
// that depth. With a 90 degree field of view, aspect 2 and local (2, 1, 4), both x and y come out
// as 0.625. The returned z is the true depth, not the guarded one; when it is negative in
// perspective, x and y are mirrored, so callers must check it.
Vector3 Camera::ViewportPointFrom(const Vector3& eye, const Vector3& world) const {
    Transform* t = transform();
    Vector3 local = glm::inverse(t->rotation()) * (world - eye);
    float a = aspect();
    if (orthographic) {
        float h = std::max(orthographicSize, 1e-6f);
        return {0.5f + 0.5f * local.x / (h * a), 0.5f + 0.5f * local.y / h, local.z};
    }
    float th = TanHalfFov();
    float z = SafeDepth(local.z);
    return {0.5f + 0.5f * local.x / (z * th * a), 0.5f + 0.5f * local.y / (z * th), local.z};
}

// Reverses ViewportPointFrom for the unshifted eye: x 0.625 at depth 4, with that same lens,
// becomes 0.25 * 4 * 2 = 2 units to the right. In perspective a depth of 0 maps every viewport
// point to the camera's position.
Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    Transform* t = transform();
    float a = aspect();
    float nx = 2.f * v.x - 1.f, ny = 2.f * v.y - 1.f;
    Vector3 local;
    if (orthographic) {
        local = {nx * orthographicSize * a, ny * orthographicSize, v.z};
    } else {
        float th = TanHalfFov();
        local = {nx * v.z * th * a, ny * v.z * th, v.z};
    }
    return t->position() + t->rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    // A zero-sized screen counts as one pixel, which avoids dividing by zero.
    return {s.x / static_cast<float>(std::max(1, pixelWidth())), s.y / static_cast<float>(std::max(1, pixelHeight())),
            s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    // The lower bound also serves the direction: with a near distance of 0 the perspective start
    // point would be the eye itself and the difference below a zero vector.
    float n = std::max(nearClipPlane, 1e-4f);
    Vector3 onNear = ViewportToWorldPoint({v.x, v.y, n});
    // Orthographic rays are parallel, so they take the camera's forward; perspective rays spread
    // out from the eye.
    if (orthographic) return Ray(onNear, transform()->forward());
    return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

// The key must hold each input of worldToProjectionMatrix; a new lens value used there has to be
// compared and stored here too, or stale planes are returned. The result refers to the cache
// itself, so a later call after a change overwrites it; copy it to keep it.
const FrustumPlanes& Camera::CalculateFrustumPlanes() const {
    uint64_t version = transform()->WorldPoseVersion();
    float a = aspect();
    PlaneCache& c = cache_;
    if (c.poseVersion != version || c.fov != fieldOfView || c.nearPlane != nearClipPlane ||
        c.farPlane != farClipPlane || c.aspect != a || c.size != orthographicSize || c.ortho != orthographic) {
        c.poseVersion = version;
        c.fov = fieldOfView;
        c.nearPlane = nearClipPlane;
        c.farPlane = farClipPlane;
        c.aspect = a;
        c.size = orthographicSize;
        c.ortho = orthographic;
        c.planes = GeometryUtility::CalculateFrustumPlanes(worldToProjectionMatrix());
    }
    return c.planes;
}

bool Camera::IsVisible(const Bounds& bounds) const {
    return GeometryUtility::TestPlanesAABB(CalculateFrustumPlanes(), bounds);
}

static bool Usable(const Component* c) { return c && !c->IsDestroying() && c->isActiveAndEnabled(); }

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Component* c : StaticType().instances) {
        if (!Usable(c)) continue;
        // A tagged camera wins at once, even when untagged ones come earlier in the list.
        if (c->CompareTag("MainCamera")) return static_cast<Camera*>(c);
        if (!first) first = static_cast<Camera*>(c);
    }
    return first;
}

int Camera::GetAllCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Component* c : StaticType().instances)
        if (Usable(c)) out.push_back(static_cast<Camera*>(c));
    // Stable, so cameras of equal depth keep their order in the instance list from call to call.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return static_cast<int>(out.size());
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    GetAllCameras(out);
    return out;
}

int Camera::allCamerasCount() {
    int n = 0;
    for (Component* c : StaticType().instances)
        if (Usable(c)) n++;
    return n;
}

bool Camera::AnyCameraSees(const Bounds& bounds) {
    for (Component* c : StaticType().instances)
        if (Usable(c) && static_cast<Camera*>(c)->IsVisible(bounds)) return true;
    return false;
}

namespace GeometryUtility {

// A point is inside when -w <= x, y, z <= w in clip space, and each bound becomes a plane: w + x
// >= 0 gives row 3 plus row 0. The order is left, right, bottom, top, near, far, with normals
// pointing inward. The near plane as r3 + r2 relies on the -1 to 1 depth range that
// projectionMatrix produces.
FrustumPlanes CalculateFrustumPlanes(const Matrix4& m) {
    // Rows of the clip matrix (glm stores columns).
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    FrustumPlanes out;
    for (int i = 0; i < 6; ++i) {
        Vector3 n(raw[i]);
        float len = glm::length(n);
        // A degenerate row is left unscaled instead of being divided by zero. Otherwise the
        // scaling makes plane distances come out in world units.
        if (len < 1e-12f) len = 1.f;
        out[i].normal = n / len;
        out[i].distance = raw[i].w / len;
    }
    return out;
}

FrustumPlanes CalculateFrustumPlanes(const Camera& camera) { return camera.CalculateFrustumPlanes(); }

bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        // The box's half size measured along the normal: extents (1, 2, 3) and normal (0.6, 0.8,
        // 0) give 2.2. A centre 2 units outside still reaches in, one 3 units outside does not. A
        // box near a corner may pass though it is outside, but none that touches the volume is
        // rejected.
        float reach = glm::dot(b.extents, glm::abs(p.normal));
        if (p.GetDistanceToPoint(b.center) + reach < 0.f) return false;
    }
    return true;
}

}  // namespace GeometryUtility

SKY_DEFINE_COMPONENT(Camera) {
    RegisterEnum<AntialiasingMode>({{"None", AntialiasingMode::None},
                                    {"FastApproximateAntialiasing", AntialiasingMode::FastApproximateAntialiasing},
                                    {"SubpixelMorphologicalAntiAliasing", AntialiasingMode::SubpixelMorphologicalAntiAliasing}});
    RegisterEnum<AntialiasingQuality>(
        {{"Low", AntialiasingQuality::Low}, {"Medium", AntialiasingQuality::Medium}, {"High", AntialiasingQuality::High}});
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("orthographic", &Camera::orthographic);
    r.Field("orthographicSize", &Camera::orthographicSize);
    // The reflected name maps to the override, so 0 here means the screen's ratio.
    r.Field("aspect", &Camera::aspectOverride);
    r.Field("depth", &Camera::depth);
    r.Field("cullingMask", &Camera::cullingMask);
    r.Field("backgroundColor", &Camera::backgroundColor);
    r.Field("antialiasing", &Camera::antialiasing);
    r.Field("antialiasingQuality", &Camera::antialiasingQuality);
}

}  // namespace engine
