#pragma once
// The display canvas of the radar, compass strip, indicators and minimap: the four panels and
// the containers their markers live in, set in the scene. It builds the minimap's images from a
// map profile and turns the radar disc, scrolls the compass strip and moves the map each frame
// as the system asks. A new profile replaces the images of the previous one (they are removed).
#include "core/base/Singleton.hpp"
#include "missions/QuorvexTypes.hpp"

#include <vector>

namespace engine {
class Image;
class RawImage;
class RectTransform;
class Transform;
}  // namespace engine
class QuorvexSystem;

struct _RadarReferences {
    SKY_RECORD(_RadarReferences)
public:
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::RectTransform> Radar, PlayerIndicator, ElementContainer;
};
struct _CompassBarReferences {
    SKY_RECORD(_CompassBarReferences)
public:
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::RawImage> Compass;
    engine::Ref<engine::RectTransform> ElementContainer;
};
struct _IndicatorReferences {
    SKY_RECORD(_IndicatorReferences)
public:
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::RectTransform> ElementContainer;
};
struct _MinimapReferences {
    SKY_RECORD(_MinimapReferences)
public:
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::Image> MapMaskImage;
    engine::Ref<engine::RectTransform> MapContainer, PlayerIndicator, ElementContainer;
};

class QuorvexCanvas : public Singleton<QuorvexCanvas> {
    SKY_COMPONENT(QuorvexCanvas, Singleton<QuorvexCanvas>)
public:
    _RadarReferences Radar;
    _CompassBarReferences CompassBar;
    _IndicatorReferences Indicator;
    _MinimapReferences Minimap;
    float CompassBarCurrentDegrees = 0.f;
    bool _isEnabled = true;
    engine::Ref<QuorvexSystem> _QuorvexSystem;

    void Awake() override;
    void Start() override;
    void EnableCanvas(bool on);
    // Check the part's references and show its panel; false (and the canvas stops) when missing.
    bool InitRadar();
    bool InitCompassBar();
    bool InitIndicators();
    bool InitMinimap(const QVXMapProfile* profile);
    void ShowRadar(bool on);
    void ShowCompassBar(bool on);
    void ShowIndicators(bool on);
    void ShowMinimap(bool on);
    // A profile builds the minimap from it; none hides the minimap panel.
    void SetMinimapProfile(const QVXMapProfile* profile);
    void UpdateRadar(const engine::Transform& reference, RadarModes mode);
    void UpdateCompassBar(const engine::Transform& reference);
    void UpdateMinimap(const engine::Transform& reference, MinimapModes mode, const engine::Transform& player,
                       const QVXMapProfile& profile, float scale);
    // The objects the last minimap build made (the picture first, then its layers).
    const std::vector<engine::Ref<engine::GameObject>>& minimapImages() const { return minimapImages_; }

    // Heading in degrees (0 along +Z, 90 along +X) of a forward vector on the ground.
    static float HeadingOf(const engine::Vector3& forward);

private:
    void ReferencesMissing(const char* part);
    std::vector<engine::Ref<engine::GameObject>> minimapImages_;
};

// Turns a map offset by the player's heading: with the player's right r and forward f,
// (x, y) becomes (x r.x - y f.x, y f.z - x r.z).
engine::Vector3 TurnByPlayerHeading(const engine::Vector3& q, const engine::Transform& player);
