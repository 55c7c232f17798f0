/*
 * Moves the object's scale at a constant rate toward one of two goals and flips the goal on
 * arrival, so the scale swings back and forth for as long as Update runs.
 */
#include "core/scene/ScaleInOut.hpp"

#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/RectTransform.hpp"

SKY_DEFINE_COMPONENT(ScaleInOut) {
    r.Field("targetedScale", &ScaleInOut::targetedScale);
    r.Field("initiallScale", &ScaleInOut::initiallScale);
    r.Field("isUiObject", &ScaleInOut::isUiObject);
    r.Field("rectTransform", &ScaleInOut::rectTransform);
    r.Field("speed", &ScaleInOut::speed);
}

void ScaleInOut::Awake() {
    if (!rectTransform) rectTransform = GetComponent<engine::RectTransform>();
    // For a UI object the scale found at Awake replaces the configured initiallScale.
    if (isUiObject) initiallScale = transform()->localScale();
}

void ScaleInOut::Update() {
    const engine::Vector3 goal = growing ? targetedScale : initiallScale;
    const engine::Vector3 s = engine::MoveTowards(transform()->localScale(), goal, speed * engine::Time::deltaTime());
    transform()->SetLocalScale(s);
    // The exact comparison relies on MoveTowards returning the goal itself once it is within
    // reach.
    if (engine::Magnitude(s) == engine::Magnitude(goal)) growing = !growing;
}
