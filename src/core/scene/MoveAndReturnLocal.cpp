/*
 * Shuttles a transform between two local positions, taking the first from where it stands in
 * Start. Update waits once, picks the end to head for, then steps towards it.
 */
#include "core/scene/MoveAndReturnLocal.hpp"

#include "engine/Time.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(MoveAndReturnLocal) {
    r.Field("moveDirection", &MoveAndReturnLocal::moveDirection);
    r.Field("moveSpeed", &MoveAndReturnLocal::moveSpeed);
    r.Field("waitTimeBeforeStartMoving", &MoveAndReturnLocal::waitTimeBeforeStartMoving);
    r.Field("rectTransformAttached", &MoveAndReturnLocal::rectTransformAttached);
    r.Field("distanceToReverseAction", &MoveAndReturnLocal::distanceToReverseAction);
}

engine::Transform* MoveAndReturnLocal::Moved() const {
    return rectTransformAttached ? rectTransformAttached.get() : transform();
}

// Stored relative to the parent, so the path follows when the parent moves.
void MoveAndReturnLocal::Start() { start_ = Moved()->localPosition(); }

void MoveAndReturnLocal::Update() {
    if (waitTimeBeforeStartMoving > 0) {
        waitTimeBeforeStartMoving -= engine::Time::deltaTime();
        return;
    }
    engine::Transform* t = Moved();
    // The length of moveDirection sets the travel: with the defaults and a start at the origin,
    // the end is (0, 0, 1) and the turns come within 0.2 of either end.
    const engine::Vector3 end = start_ + moveDirection;
    if (engine::Distance(t->localPosition(), end) < distanceToReverseAction) forwards = false;
    // Checked last, so forwards wins when both ends are in range.
    if (engine::Distance(t->localPosition(), start_) < distanceToReverseAction) forwards = true;
    t->SetLocalPosition(engine::MoveTowards(t->localPosition(), forwards ? end : start_, moveSpeed * engine::Time::deltaTime()));
}
