/*
 * Moves one store model each frame toward either the display point or the world pose captured in
 * Start. Position changes at the screen's constant speed, while rotation spins freely when
 * selected and blends back otherwise. Nothing moves while the screen is missing or disabled.
 */
#include "weapons/GunInSelection.hpp"

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "weapons/GunsStoreSelectionController.hpp"

SKY_DEFINE_COMPONENT(GunInSelection) {
    using G = GunInSelection;
    r.Field("isSelected", &G::isSelected);
    r.Field("gssc", &G::gssc);
    r.Field("rotateTarget", &G::rotateTarget);
    r.Field("rotationSpeed", &G::rotationSpeed);
}

namespace {
engine::Vector3 MoveTowards(const engine::Vector3& from, const engine::Vector3& to, float step) {
    const engine::Vector3 d = to - from;
    const float length = glm::length(d);
    // Lands exactly on the goal once it is within a step, and avoids dividing by a zero length.
    // From 0 to 10 with step 3 it gives 3, 6, 9, 10.
    return length <= step || length <= 0 ? to : from + d / length * step;
}
}  // namespace

void GunInSelection::Start() {
    if (!gssc) gssc = GetComponentInParent<GunsStoreSelectionController>();
    initialPosition = transform()->position();
    initialRotation = transform()->rotation();
}

void GunInSelection::Update() {
    GunsStoreSelectionController* screen = gssc.get();
    if (!screen || !screen->isActiveAndEnabled()) return;
    const float dt = engine::Time::deltaTime();
    const float step = screen->gunMovementSpeed * dt;
    engine::Transform* t = transform();
    if (screen->isGunStoreOpened && isSelected) {
        if (engine::Transform* target = screen->targetedGunPosition.get())
            t->SetPosition(MoveTowards(t->position(), target->position(), step));
        t->Rotate(rotateTarget * rotationSpeed * dt);
    } else {
        t->SetPosition(MoveTowards(t->position(), initialPosition, step));
        // Here rotationSpeed acts as a blend rate: 60 with a 0.01 second frame closes 60% of the
        // remaining turn, and longer frames are capped at a full return.
        t->SetRotation(glm::slerp(t->rotation(), initialRotation, engine::Mathf::Clamp01(dt * rotationSpeed)));
    }
}
