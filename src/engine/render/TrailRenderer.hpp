#pragma once
// A trail left behind a moving object: points recorded as it moves, each fading out after `time` seconds.
#include "engine/render/Renderer.hpp"

#include <vector>

namespace engine {

class TrailRenderer final : public Renderer {
    SKY_COMPONENT(TrailRenderer, Renderer)
public:
    TrailRenderer();

    float time = 5;               // seconds a point lives
    bool emitting = true;         // records new points while the object moves
    float minVertexDistance = 0.1f;
    float startWidth = 1;
    float endWidth = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool autodestruct = false;    // destroys the object once the trail is empty and the object still

    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const;
    // Age of a point in seconds.
    float GetAge(int index) const;
    void AddPosition(const Vector3& position);
    void Clear();
    Bounds localBounds() const override;

    // Drops old points and records the object's position (the module calls it after LateUpdate).
    void Step();

    void OnEnable() override;

private:
    struct Point {
        Vector3 position;
        double born;
    };
    std::vector<Point> points_;
    bool hadPoints_ = false;
};

}  // namespace engine
