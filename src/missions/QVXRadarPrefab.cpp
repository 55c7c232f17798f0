/*
 * Readies a radar marker when it is enabled, taking the rectangle and canvas group from its own
 * object, and tints its icon if set.
 */
#include "missions/QVXRadarPrefab.hpp"

#include "engine/GameObject.hpp"
#include "engine/ui/Image.hpp"

SKY_DEFINE_COMPONENT(QVXRadarPrefab) {
    r.Field("Icon", &QVXRadarPrefab::Icon).Field("ArrowAbove", &QVXRadarPrefab::ArrowAbove);
    r.Field("ArrowBelow", &QVXRadarPrefab::ArrowBelow);
}

void QVXRadarPrefab::OnEnable() {
    QVXPrefab::OnEnable();
    TakeCanvasGroup();
}

void QVXRadarPrefab::ChangeIconColor(const engine::Color& color) {
    if (engine::Image* icon = Icon.get()) icon->color = color;
}
