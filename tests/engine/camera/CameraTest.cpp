// The rendering camera: conversions between world, viewport and screen, picking rays,
// frustum planes and the visibility test the renderers use.
#include "engine/EngineTestSupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/GeometryUtility.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraTest : public EngineTest {
protected:
    Camera* MakeCamera(const Vector3& pos, const Vector3& euler, const std::string& name = "Cam") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPositionAndRotation(pos, Euler(euler));
        return go->AddComponent<Camera>();
    }
};

void ExpectNear(const Vector3& a, const Vector3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraTest, WorldToScreenHitsTheKnownPixelsAndScreenToWorldReturnsThePoint) {
    const float t30 = std::tan(30.f * Mathf::Deg2Rad);
    const float aspect = 1920.f / 1080.f;
    struct Case {
        bool orthographic;
        Vector3 world;   // for a camera at the origin looking along +Z
        Vector3 screen;  // pixels from the bottom left, z = depth
    };
    const std::vector<Case> cases = {
        {false, {0, 0, 5}, {960, 540, 5}},
        {false, {0, t30 * 10, 10}, {960, 1080, 10}},             // top edge
        {false, {-t30 * aspect * 4, 0, 4}, {0, 540, 4}},         // left edge
        {false, {t30 * aspect * 2, -t30 * 2, 2}, {1920, 0, 2}},  // bottom-right corner
        {false, {1, 1, -5}, {960 - 960 / (t30 * aspect * 5), 540 - 540 / (t30 * 5), -5}},  // behind: mirrored
        {true, {0, 0, 7}, {960, 540, 7}},
        {true, {5 * aspect, -5, 3}, {1920, 0, 3}},  // orthographic size 5: depth does not matter
    };
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    for (const Case& c : cases) {
        cam->orthographic = c.orthographic;
        std::string what = (c.orthographic ? "ortho " : "persp ") + std::to_string(c.world.x) + "," +
                           std::to_string(c.world.y) + "," + std::to_string(c.world.z);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.05f, what);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-3f, what);
        Vector3 v = cam->WorldToViewportPoint(c.world);
        ExpectNear(cam->ViewportToScreenPoint(v), c.screen, 0.05f, what);
        ExpectNear(cam->ScreenToViewportPoint(c.screen), v, 1e-5f, what);
    }

    // A moved, turned camera on a different screen: round trips of points all around it.
    Screen::SetResolution(800, 600);
    Camera* moved = MakeCamera({3, 2, -10}, {15, 40, 0}, "Moved");
    moved->fieldOfView = 45.f;
    const std::vector<Vector3> points = {{0, 0, 0}, {3, 2, 0}, {-20, 5, 30}, {10, -3, -2}, {3.5f, 2.1f, -9.5f}};
    for (const Vector3& p : points) {
        Vector3 s = moved->WorldToScreenPoint(p);
        ExpectNear(moved->ScreenToWorldPoint(s), p, 2e-3f, "moved camera");
        // Depth is the distance along the camera's forward.
        EXPECT_NEAR(s.z, glm::dot(p - moved->transform()->position(), moved->transform()->forward()), 1e-3f);
    }
    // The screen size feeds the aspect unless it is fixed.
    EXPECT_FLOAT_EQ(moved->aspect(), 800.f / 600.f);
    moved->SetAspect(2.f);
    EXPECT_FLOAT_EQ(moved->aspect(), 2.f);
    EXPECT_FALSE(Screen::SetResolution(0, 600));
    EXPECT_EQ(moved->pixelWidth(), 800);
}

// A side shift moves only the picture: it is drawn from that far to the camera's right, looking
// the same way, while the camera's own screen points, rays and frustum stay where it aims.
TEST_F(CameraTest, ASideShiftMovesThePictureAndLeavesTheAimAlone) {
    const float t30 = std::tan(30.f * Mathf::Deg2Rad);
    const float halfWidth = t30 * 1920.f / 1080.f;  // at a depth of 1
    Camera* cam = MakeCamera({2, 1, -3}, {0, 90, 0});  // looking along +X: its right is -Z
    Camera* beside = MakeCamera({2, 1, -3.5f}, {0, 90, 0}, "Beside");
    cam->sideShift = 0.5f;
    const FrustumPlanes aimed = cam->CalculateFrustumPlanes();
    struct Case {
        float depth, side;  // along the view, and to its right
    } cases[] = {{2, 0}, {10, 0}, {40, 0}, {10, 0.5f}, {5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.side));
        const Vector3 p = Vector3(2, 1, -3) + Vector3(c.depth, 0, -c.side);
        const Vector3 shown = cam->WorldToShownScreenPoint(p);
        // Shown as the camera half a metre to the right sees it: nearer points further left.
        ExpectNear(shown, beside->WorldToScreenPoint(p), 0.05f, "shown");
        EXPECT_NEAR(shown.x, 960.f + 960.f * (c.side - 0.5f) / (c.depth * halfWidth), 0.05f);
        // What the camera aims at is unchanged.
        EXPECT_NEAR(cam->WorldToScreenPoint(p).x, 960.f + 960.f * c.side / (c.depth * halfWidth), 0.05f);
    }
    ExpectNear(cam->shownPosition(), beside->transform()->position(), 1e-5f, "drawn from");
    const Matrix4 a = cam->shownWorldToCameraMatrix(), b = beside->worldToCameraMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-5f);
    const Ray centre = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    ExpectNear(centre.direction, Vector3(1, 0, 0), 1e-5f, "the centre ray");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cam->CalculateFrustumPlanes()[i].normal, aimed[i].normal);
}

TEST_F(CameraTest, PickingRaysStartOnTheNearPlaneAndPassThroughTheScreenPoint) {
    Camera* cam = MakeCamera({4, 1, -3}, {20, -35, 0});
    Transform* t = cam->transform();
    Ray centre = cam->ScreenPointToRay(Vector2(960, 540));
    ExpectNear(centre.direction, t->forward(), 1e-5f, "centre ray");
    ExpectNear(centre.origin, t->position() + t->forward() * cam->nearClipPlane, 1e-4f, "centre origin");

    const std::vector<Vector2> pixels = {{0, 0}, {1920, 1080}, {100, 900}, {1500, 20}};
    for (const Vector2& px : pixels) {
        Ray r = cam->ScreenPointToRay(px);
        EXPECT_NEAR(glm::length(r.direction), 1.f, 1e-5f);
        Vector3 far = cam->ScreenToWorldPoint(Vector3(px, 25.f));
        // The point at depth 25 lies on the ray.
        Vector3 toFar = far - r.origin;
        EXPECT_NEAR(glm::length(glm::cross(toFar, r.direction)), 0.f, 1e-3f);
        EXPECT_GT(glm::dot(toFar, r.direction), 0.f);
    }
    cam->orthographic = true;
    Ray ortho = cam->ScreenPointToRay(Vector2(0, 0));
    ExpectNear(ortho.direction, t->forward(), 1e-5f, "orthographic rays are parallel");
}

TEST_F(CameraTest, FrustumTestKeepsBoundsInViewAndRejectsTheRest) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->farClipPlane = 100.f;
    struct Case {
        const char* what;
        Bounds bounds;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"in front", Bounds({0, 0, 10}, {1, 1, 1}), true},
        {"behind", Bounds({0, 0, -10}, {1, 1, 1}), false},
        {"far to the left", Bounds({-50, 0, 10}, {1, 1, 1}), false},
        {"above the top plane", Bounds({0, 20, 10}, {1, 1, 1}), false},
        {"straddling the left plane", Bounds({-10.2f, 0, 10}, {4, 1, 1}), true},
        {"beyond the far plane", Bounds({0, 0, 150}, {1, 1, 1}), false},
        {"crossing the far plane", Bounds({0, 0, 100}, {1, 1, 4}), true},
        {"between the camera and the near plane", Bounds({0, 0, 0.1f}, {0.05f, 0.05f, 0.05f}), false},
        {"around the camera", Bounds({0, 0, 0}, {50, 50, 50}), true},
    };
    const FrustumPlanes& planes = cam->CalculateFrustumPlanes();
    for (const Plane& p : planes) EXPECT_NEAR(glm::length(p.normal), 1.f, 1e-5f);
    // Inward normals: a point straight ahead is on the positive side of all six.
    for (const Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint({0, 0, 50}), 0.f);
    for (const Case& c : cases) {
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.bounds), c.visible) << c.what;
        EXPECT_EQ(Camera::AnyCameraSees(c.bounds), c.visible) << c.what;
    }

    // Turning the camera around must not reuse the old planes.
    cam->transform()->SetRotation(Euler(0, 180, 0));
    EXPECT_TRUE(cam->IsVisible(Bounds({0, 0, -10}, {1, 1, 1})));
    EXPECT_FALSE(cam->IsVisible(Bounds({0, 0, 10}, {1, 1, 1})));
    // A narrower lens drops what sat near the edge.
    Bounds nearEdge({4, 0, -10}, {1, 1, 1});
    EXPECT_TRUE(cam->IsVisible(nearEdge));
    cam->fieldOfView = 10.f;
    cam->SetAspect(1.f);
    EXPECT_FALSE(cam->IsVisible(nearEdge));

    // Any enabled camera: the first now looks away; a second one adds its view unless switched off.
    Bounds ahead({0, 0, 10}, {1, 1, 1});
    EXPECT_FALSE(Camera::AnyCameraSees(ahead));
    Camera* second = MakeCamera({0, 0, 0}, {0, 0, 0}, "Second");
    EXPECT_TRUE(Camera::AnyCameraSees(ahead));
    second->SetEnabled(false);
    EXPECT_FALSE(Camera::AnyCameraSees(ahead));
    second->SetEnabled(true);
    second->gameObject()->SetActive(false);
    EXPECT_FALSE(Camera::AnyCameraSees(ahead));
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera({0, 0, 0}, {0, 0, 0}, "A");
    Camera* b = MakeCamera({0, 0, 0}, {0, 0, 0}, "B");
    EXPECT_EQ(Camera::main(), a);
    b->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
    b->SetEnabled(true);
    a->depth = 5.f;
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], b);  // ascending depth
    EXPECT_EQ(all[1], a);
    Destroy(b->gameObject());
    Frames(1);
    EXPECT_EQ(Camera::main(), a);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

}  // namespace
