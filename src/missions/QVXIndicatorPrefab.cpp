/*
 * Prepares an indicator marker for fading when it is enabled, and tints its on-screen and
 * off-screen icons separately, skipping an icon that is not set.
 */
#include "missions/QVXIndicatorPrefab.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

SKY_DEFINE_COMPONENT(QVXIndicatorPrefab) {
    using P = QVXIndicatorPrefab;
    r.Field("OnscreenRect", &P::OnscreenRect).Field("OffscreenRect", &P::OffscreenRect);
    r.Field("OffscreenPointer", &P::OffscreenPointer).Field("OnscreenIcon", &P::OnscreenIcon);
    r.Field("OffscreenIcon", &P::OffscreenIcon).Field("OnscreenDistanceText", &P::OnscreenDistanceText);
    r.Field("OffscreenDistanceText", &P::OffscreenDistanceText);
}

void QVXIndicatorPrefab::OnEnable() {
    // The base version must still run, since it is what fills PrefabRect.
    QVXPrefab::OnEnable();
    TakeCanvasGroup();
}

void QVXIndicatorPrefab::ChangeIconColor(const engine::Color& color) {
    if (engine::Image* icon = OnscreenIcon.get()) icon->color = color;
}

void QVXIndicatorPrefab::ChangeOffscreenIconColor(const engine::Color& color) {
    if (engine::Image* icon = OffscreenIcon.get()) icon->color = color;
}
