/*
 * Casts a ray down every frame and, on a hit, puts the object Yoffset above the hit point; on a
 * miss the object stays where it is.
 */
#include "core/scene/PlaceObjectOnFloor.hpp"

#include "engine/Transform.hpp"
#include "engine/physics/Physics.hpp"

SKY_DEFINE_COMPONENT(PlaceObjectOnFloor) {
    r.Field("offsetToThrowRayCast", &PlaceObjectOnFloor::offsetToThrowRayCast);
    r.Field("Yoffset", &PlaceObjectOnFloor::Yoffset);
    r.Field("GroundLayerMask", &PlaceObjectOnFloor::GroundLayerMask);
    r.Field("rayDist", &PlaceObjectOnFloor::rayDist);
}

void PlaceObjectOnFloor::Update() {
    engine::RaycastHit hit;
    // With the default values the ray starts 5 above the object and ends 5 below it.
    if (engine::Physics::Raycast(transform()->position() + offsetToThrowRayCast, engine::Vec3::down, hit, rayDist,
                                 GroundLayerMask))
        transform()->SetPosition(hit.point + engine::Vec3::up * Yoffset);
}
