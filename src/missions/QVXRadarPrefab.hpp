#pragma once
// A radar marker: an icon and the arrows that show the marked object is above or below the player.
#include "missions/QVXPrefab.hpp"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

class QVXRadarPrefab : public QVXPrefab {
    SKY_COMPONENT(QVXRadarPrefab, QVXPrefab)
public:
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::GameObject> ArrowAbove, ArrowBelow;

    void OnEnable() override;
    void ChangeIconColor(const engine::Color& color) override;
};
