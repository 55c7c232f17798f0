/*
 * Tints the icon of a compass marker when asked, and leaves a marker with no icon set as it is.
 */
#include "missions/QVXCompassBarPrefab.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

SKY_DEFINE_COMPONENT(QVXCompassBarPrefab) {
    r.Field("Icon", &QVXCompassBarPrefab::Icon).Field("DistanceText", &QVXCompassBarPrefab::DistanceText);
}

void QVXCompassBarPrefab::ChangeIconColor(const engine::Color& color) {
    if (engine::Image* icon = Icon.get()) icon->color = color;
}
