#pragma once
// An indicator: the on-screen part that hovers over the marked object and the off-screen part,
// an arrow at the screen border pointing toward it, each with its distance text.
#include "missions/QVXPrefab.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

class QVXIndicatorPrefab : public QVXPrefab {
    SKY_COMPONENT(QVXIndicatorPrefab, QVXPrefab)
public:
    engine::Ref<engine::RectTransform> OnscreenRect, OffscreenRect, OffscreenPointer;
    engine::Ref<engine::Image> OnscreenIcon, OffscreenIcon;
    engine::Ref<engine::Text> OnscreenDistanceText, OffscreenDistanceText;

    void OnEnable() override;
    void ChangeIconColor(const engine::Color& color) override;
    void ChangeOffscreenIconColor(const engine::Color& color);
};
