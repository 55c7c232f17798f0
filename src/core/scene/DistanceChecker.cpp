/*
 * Measures two transforms anew each frame; while either is missing, the last distance stays.
 */
#include "core/scene/DistanceChecker.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(DistanceChecker) {
    r.Field("p1", &DistanceChecker::p1);
    r.Field("p2", &DistanceChecker::p2);
}

void DistanceChecker::Update() {
    if (p1 && p2) distance = engine::Distance(p1->position(), p2->position());
}
