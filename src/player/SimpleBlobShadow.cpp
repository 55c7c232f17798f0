/*
 * Casts a ray down from the followed bone on each update and lays the shadow object where it hits.
 * Without a bone nothing changes.
 */
#include "player/SimpleBlobShadow.hpp"

#include "engine/Transform.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/Renderer.hpp"

SKY_DEFINE_COMPONENT(SimpleBlobShadow) {
    using S = SimpleBlobShadow;
    r.Field("FollowBone", &S::FollowBone);
    r.Field("BlobShadowSize", &S::BlobShadowSize);
    r.Field("DistanceScale", &S::DistanceScale);
    r.Field("Yoffset", &S::Yoffset);
    r.Field("GroundLayerMask", &S::GroundLayerMask);
    r.Field("followTerrainRotation", &S::followTerrainRotation);
    r.Field("rayDist", &S::rayDist);
}

void SimpleBlobShadow::Update() {
    engine::Transform* bone = FollowBone.get();
    if (!bone) return;
    engine::RaycastHit hit;
    const bool onGround = engine::Physics::Raycast(bone->position(), -engine::Vec3::up, hit, rayDist, GroundLayerMask,
                                                   engine::QueryTriggerInteraction::Ignore);
    // With no ground within rayDist the renderer is hidden, and the transform keeps its last
    // place.
    if (auto* shadow = GetComponent<engine::Renderer>()) shadow->SetEnabled(onGround);
    if (!onGround) return;
    transform()->SetPosition(hit.point + engine::Vec3::up * Yoffset);
    // Size grows with the bone's height above the hit: with size 1 and scale 2, a bone 3 units up
    // gives 1 + 3 / 2 = 2.5.
    const float size = BlobShadowSize + (bone->position().y - hit.point.y) / DistanceScale;
    transform()->SetLocalScale({size, size, size});
    if (followTerrainRotation) transform()->SetRotation(engine::FromToRotation(engine::Vec3::up, hit.normal));
}
