#pragma once
// Frustum planes and the bounds test that culling and targeting use.
#include "engine/Bounds.hpp"
#include "engine/camera/Plane.hpp"

namespace engine {

class Camera;

namespace GeometryUtility {
// From a world-to-clip matrix (projection * view, OpenGL clip space).
FrustumPlanes CalculateFrustumPlanes(const Matrix4& worldToProjection);
FrustumPlanes CalculateFrustumPlanes(const Camera& camera);
// True when the box is inside or crosses every plane (conservative near the corners).
bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds);
}  // namespace GeometryUtility

}  // namespace engine
