/*
 * Publishes a marker's drawing settings, and the names of its shape values, to the engine's
 * reflection; no drawing happens here.
 */
#include "core/scene/GizmoObject.hpp"

namespace {
// The static instance below runs this constructor during static initialization, so no explicit
// call is needed.
struct RegisterGizmoShapeNames {
    RegisterGizmoShapeNames() {
        engine::RegisterEnum<GizmoShape>({{"Cube", GizmoShape::Cube}, {"Sphere", GizmoShape::Sphere}});
    }
} registerGizmoShapeNames;
}  // namespace

SKY_DEFINE_COMPONENT(GizmoObject) {
    using G = GizmoObject;
    r.Field("isEnabled", &G::isEnabled);
    r.Field("sizeIndividuals", &G::sizeIndividuals);
    r.Field("gizmoShape", &G::gizmoShape);
    r.Field("gizmoColor", &G::gizmoColor);
    r.Field("gizmoSize", &G::gizmoSize);
    r.Field("wireMode", &G::wireMode);
    r.Field("drawRay", &G::drawRay);
    r.Field("rayLength", &G::rayLength);
}
