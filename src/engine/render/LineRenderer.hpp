#pragma once
// A polyline drawn with a width and colour ramp: web lines, tracers, map routes.
#include "engine/render/Renderer.hpp"

#include <vector>

namespace engine {

class LineRenderer final : public Renderer {
    SKY_COMPONENT(LineRenderer, Renderer)
public:
    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with points at the origin or drops points from the end.
    void SetPositionCount(int count);
    // Out-of-range indices are reported and ignored.
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points);
    int GetPositions(std::vector<Vector3>& out) const;
    // Drops points that lie within `tolerance` of the line through the points kept
    // (Ramer-Douglas-Peucker); the first and last points always stay.
    void Simplify(float tolerance);
    Bounds localBounds() const override;

    // The polyline in world space, whatever useWorldSpace says.
    Vector3 WorldPosition(int index) const;

    std::vector<Vector3> positions;
    float startWidth = 1;
    float endWidth = 1;
    float widthMultiplier = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;
    int numCapVertices = 0;
    int numCornerVertices = 0;

private:
    std::vector<uint8_t> keep_;      // scratch of Simplify
    std::vector<std::pair<int, int>> stack_;
};

// Ramer-Douglas-Peucker over a point list; writes the kept points to `out`.
void SimplifyPolyline(const std::vector<Vector3>& in, float tolerance, std::vector<Vector3>& out);

}  // namespace engine
