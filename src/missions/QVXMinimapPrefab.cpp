/*
 * Readies a minimap marker when it is enabled, taking the rectangle and canvas group from its own
 * object, and tints its icon if one is set.
 */
#include "missions/QVXMinimapPrefab.hpp"

#include "engine/GameObject.hpp"
#include "engine/ui/Image.hpp"

SKY_DEFINE_COMPONENT(QVXMinimapPrefab) {
    r.Field("Icon", &QVXMinimapPrefab::Icon).Field("ArrowAbove", &QVXMinimapPrefab::ArrowAbove);
    r.Field("ArrowBelow", &QVXMinimapPrefab::ArrowBelow);
}

void QVXMinimapPrefab::OnEnable() {
    QVXPrefab::OnEnable();
    TakeCanvasGroup();
}

void QVXMinimapPrefab::ChangeIconColor(const engine::Color& color) {
    if (engine::Image* icon = Icon.get()) icon->color = color;
}
