/*
 * Places the shadow once per frame from a single downward ray: the hit gives the height, the saved
 * local position the place, and the parent the rotation. The hit's normal is not used.
 */
#include "population/AIShadowAlignWithNormal.hpp"

#include "engine/Transform.hpp"
#include "engine/render/Renderer.hpp"

SKY_DEFINE_COMPONENT(AIShadowAlignWithNormal) {
    using S = AIShadowAlignWithNormal;
    r.Field("_meshRenderer", &S::_meshRenderer);
    r.Field("positionOffset", &S::positionOffset);
    r.Field("rayCastOffset", &S::rayCastOffset);
    r.Field("rayCastLength", &S::rayCastLength);
    r.Field("groundLayerMask", &S::groundLayerMask);
}

void AIShadowAlignWithNormal::Awake() {
    // Centres the ray on the shadow: a length of 2 starts it 1 above and ends it 1 below, so
    // ground beyond either end is missed. A y value set beforehand is overwritten.
    rayCastOffset.y = rayCastLength / 2.f;
    initialLocalPosition = transform()->localPosition();
}

void AIShadowAlignWithNormal::Start() {
    if (!_meshRenderer) _meshRenderer = GetComponentInChildren<engine::Renderer>(true);
}

void AIShadowAlignWithNormal::LateUpdate() {
    engine::Renderer* shadow = _meshRenderer.get();
    if (!shadow || !shadow->isVisible()) return;
    engine::Transform* t = transform();
    ray = engine::Ray(t->position() + rayCastOffset, -engine::Vec3::up);
    if (!engine::Physics::Raycast(ray.origin, ray.direction, hit, rayCastLength, groundLayerMask,
                                  engine::QueryTriggerInteraction::Ignore)) {
        shadow->SetEnabled(false);
        return;
    }
    shadow->SetEnabled(true);
    // The small lift keeps the shadow from flickering against the ground surface.
    targetPosition = hit.point + positionOffset;
    t->SetPosition(targetPosition);
    // Only the height from the hit is kept. Local x and z go back to their saved values, so a
    // sideways offset cannot move the shadow from its place; y is read after the world position is
    // set.
    t->SetLocalPosition({initialLocalPosition.x, t->localPosition().y, initialLocalPosition.z});
    if (engine::Transform* parent = t->parent()) t->SetRotation(parent->rotation());
}
