#pragma once
// Marks a point for designers; its settings only say how the editor draws it.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

enum class GizmoShape { Cube, Sphere };

class GizmoObject : public engine::Component {
    SKY_COMPONENT(GizmoObject, engine::Component)
public:
    bool isEnabled = true;
    engine::Vector3 sizeIndividuals{1, 1, 1};
    GizmoShape gizmoShape = GizmoShape::Cube;
    engine::Color gizmoColor = engine::Color::white();
    float gizmoSize = 1;
    bool wireMode = false;
    bool drawRay = false;
    float rayLength = 2;
};
