#pragma once
// A compass-strip marker: an icon and the distance under it.
#include "missions/QVXPrefab.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

class QVXCompassBarPrefab : public QVXPrefab {
    SKY_COMPONENT(QVXCompassBarPrefab, QVXPrefab)
public:
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::Text> DistanceText;

    void ChangeIconColor(const engine::Color& color) override;
};
