#pragma once
// The map picture inside the radar: moved under the player every frame, and its two zoom
// buttons, which also set the radar's range (a closer map shows a shorter range).
#include "engine/Component.hpp"
#include "missions/QuorvexTypes.hpp"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

class SubMiniMapInRadarPanelController : public engine::Component {
    SKY_COMPONENT(SubMiniMapInRadarPanelController, engine::Component)
public:
    float minZoomValue = 0.3f;
    float maxZoomValue = 1.f;
    engine::Ref<engine::RectTransform> MapContainer;  // its own rectangle, taken on first use

    void ZoomInSubMiniMapInRadar();
    void ZoomOutSubMiniMapInRadar();
    void UpdateMinimap(const engine::Transform& reference, MinimapModes mode, const engine::Transform& player,
                       const QVXMapProfile& profile, float scale);

private:
    void Zoom(float step);
};
