/*
 * Zooms the radar's map picture and slides it so that the player's spot stays under the radar's
 * middle. Both zoom buttons go through one shared step, which writes the picture scale and the
 * matching radar range into QuorvexSystem. UpdateMinimap works with the scale its caller hands in
 * and does not read the stored one.
 */
#include "missions/SubMiniMapInRadarPanelController.hpp"

#include "engine/Transform.hpp"
#include "engine/ui/RectTransform.hpp"
#include "missions/QuorvexSystem.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(SubMiniMapInRadarPanelController) {
    using S = SubMiniMapInRadarPanelController;
    r.Field("minZoomValue", &S::minZoomValue).Field("maxZoomValue", &S::maxZoomValue);
    r.Method("ZoomInSubMiniMapInRadar", &S::ZoomInSubMiniMapInRadar);
    r.Method("ZoomOutSubMiniMapInRadar", &S::ZoomOutSubMiniMapInRadar);
}

void SubMiniMapInRadarPanelController::Zoom(float step) {
    QuorvexSystem* system = QuorvexSystem::Instance();
    if (!system) return;
    system->minimapScale = std::clamp(system->minimapScale + step, minZoomValue, maxZoomValue);
    // The range is the reciprocal of the scale: 0.5 gives 2, 1 gives 1. With a lower limit of 0
    // the guard avoids the division and radarZoom keeps its former value.
    if (system->minimapScale > 0.f) system->radarZoom = 1.f / system->minimapScale;
}

void SubMiniMapInRadarPanelController::ZoomInSubMiniMapInRadar() { Zoom(0.1f); }
void SubMiniMapInRadarPanelController::ZoomOutSubMiniMapInRadar() { Zoom(-0.1f); }

void SubMiniMapInRadarPanelController::UpdateMinimap(const engine::Transform&, MinimapModes, const engine::Transform& player,
                                                     const QVXMapProfile& profile, float scale) {
    if (!MapContainer) MapContainer = GetComponent<engine::RectTransform>();
    engine::RectTransform* rect = MapContainer.get();
    if (!rect) return;
    engine::Vector2 unit = QuorvexExtensions::GetMapUnitScale(profile);
    engine::Vector3 c = profile.MapBounds.center, p = player.position();
    // Centre minus player moves the picture against the player: 10 units along +x from the centre,
    // with unit.x 2 and scale 0.5, gives -10. World z feeds the picture's y.
    rect->anchoredPosition = {(c.x - p.x) * unit.x * scale, (c.z - p.z) * unit.y * scale};
    rect->transform()->SetLocalScale({scale, scale, 1.f});
}
