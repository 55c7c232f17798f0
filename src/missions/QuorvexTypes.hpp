#pragma once
// The radar, compass, indicator and minimap system's shared enumerations and records: the marker
// templates of an element, the map profile of a minimap, and the two settings groups (the
// system's run-time settings, which a scene configuration copies, and an element's settings,
// which an element settings asset replaces).
#include "engine/Bounds.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

enum class NavigationElementType { Radar = 0, CompassBar = 1, Indicator = 2, Minimap = 3 };
enum class RadarModes { RotateRadar = 0, RotatePlayer = 1 };
enum class MinimapModes { RotateMinimap = 0, RotatePlayer = 1 };
enum class _RotationReference { Camera = 0, Controller = 1 };

// The marker templates of an element; a missing one gives no marker of that kind.
struct QVXPrefabs {
    SKY_RECORD(QVXPrefabs)
public:
    engine::TemplateRef RadarPrefab, CompassBarPrefab, IndicatorPrefab, MinimapPrefab;
};

// A world box as designers write it: centre and size.
struct QVXBounds {
    SKY_RECORD(QVXBounds)
public:
    engine::Vector3 center{0, 0, 0};
    engine::Vector3 size{0, 0, 0};
    engine::Bounds bounds() const { return engine::Bounds(center, size); }
};

struct CustomLayer {
    SKY_RECORD(CustomLayer)
public:
    std::string name;
    std::string sprite;  // a sprite by name; empty: the layer makes nothing
    bool enabled = true;
    // The object made for the layer by the last minimap build (not data).
    mutable engine::Ref<engine::GameObject> instance;
};

// One map picture and the world box it covers (a data asset per map, or made from a city).
struct QVXMapProfile {
    SKY_RECORD(QVXMapProfile)
public:
    std::string MapTexture;                   // the picture, by name
    engine::Vector2 MapTextureSize{0, 0};     // pixels
    engine::Color MapBackground{0, 0, 0, 1};
    QVXBounds MapBounds;
    std::vector<CustomLayer> CustomLayers;
    const CustomLayer* GetCustomLayer(const std::string& name) const;
};

namespace QuorvexExtensions {
// Pixels per world unit along X and Z; 0 on an axis the box has no size along.
engine::Vector2 GetMapUnitScale(const QVXMapProfile& profile);
float GetMapAspect(const QVXMapProfile& profile);
// Scale or fade of a marker that approaches its band's end: t = (v - 1) / (D - 1) clamped to 0..1,
// giving m + (1 - m) t. A band of one step (D <= 1) has no ramp: full at v >= 1, else m.
float BandValue(float v, float D, float m);
}  // namespace QuorvexExtensions

// The system's run-time settings, with their defaults; a scene configuration holds a copy.
struct QVXRuntimeSettings {
    // Radar
    bool useRadar = true;
    RadarModes radarMode = RadarModes::RotateRadar;
    float radarZoom = 1.f;
    float radarRadius = 50.f;
    float radarMaxRadius = 75.f;
    bool useRadarScaling = true;
    float radarScaleDistance = 10.f;
    float radarMinScale = 0.35f;
    bool useRadarFading = true;
    float radarFadeDistance = 5.f;
    float radarMinFade = 0.f;
    bool useRadarHeightSystem = true;
    float radarDistanceAbove = 10.f;
    float radarDistanceBelow = 10.f;
    // Compass bar
    bool useCompassBar = true;
    float compassBarRadius = 150.f;
    // Indicators
    bool useIndicators = true;
    float indicatorRadius = 25.f;
    float indicatorHideDistance = 3.f;
    bool useOffscreenIndicators = true;
    float indicatorOffscreenBorder = 0.075f;
    bool useIndicatorScaling = true;
    float indicatorScaleRadius = 15.f;
    float indicatorMinScale = 0.8f;
    bool useIndicatorFading = true;
    float indicatorFadeRadius = 15.f;
    float indicatorMinFade = 0.f;
    // Minimap
    bool useMinimap = true;
    engine::AssetRef<QVXMapProfile> minimapProfile;
    MinimapModes minimapMode = MinimapModes::RotatePlayer;
    float minimapScale = 0.25f;
    float minimapRadius = 75.f;
    bool useMinimapScaling = true;
    float minimapScaleDistance = 10.f;
    float minimapMinScale = 0.35f;
    bool useMinimapFading = true;
    float minimapFadeDistance = 5.f;
    float minimapMinFade = 0.f;
    bool useMinimapBounds = true;
    bool useMinimapHeightSystem = true;
    float minimapDistanceAbove = 10.f;
    float minimapDistanceBelow = 10.f;

    void CopyRadar(const QVXRuntimeSettings& from);
    void CopyCompassBar(const QVXRuntimeSettings& from);
    void CopyIndicators(const QVXRuntimeSettings& from);
    // Everything of the minimap section but the profile (the caller hands that to the canvas).
    void CopyMinimap(const QVXRuntimeSettings& from);
};

// Registers every run-time setting under its own name on a type derived from the settings.
template <class R>
void ReflectRuntimeSettings(R& r) {
    using S = QVXRuntimeSettings;
    r.Field("useRadar", &S::useRadar).Field("radarMode", &S::radarMode).Field("radarZoom", &S::radarZoom);
    r.Field("radarRadius", &S::radarRadius).Field("radarMaxRadius", &S::radarMaxRadius);
    r.Field("useRadarScaling", &S::useRadarScaling).Field("radarScaleDistance", &S::radarScaleDistance);
    r.Field("radarMinScale", &S::radarMinScale).Field("useRadarFading", &S::useRadarFading);
    r.Field("radarFadeDistance", &S::radarFadeDistance).Field("radarMinFade", &S::radarMinFade);
    r.Field("useRadarHeightSystem", &S::useRadarHeightSystem).Field("radarDistanceAbove", &S::radarDistanceAbove);
    r.Field("radarDistanceBelow", &S::radarDistanceBelow);
    r.Field("useCompassBar", &S::useCompassBar).Field("compassBarRadius", &S::compassBarRadius);
    r.Field("useIndicators", &S::useIndicators).Field("indicatorRadius", &S::indicatorRadius);
    r.Field("indicatorHideDistance", &S::indicatorHideDistance).Field("useOffscreenIndicators", &S::useOffscreenIndicators);
    r.Field("indicatorOffscreenBorder", &S::indicatorOffscreenBorder).Field("useIndicatorScaling", &S::useIndicatorScaling);
    r.Field("indicatorScaleRadius", &S::indicatorScaleRadius).Field("indicatorMinScale", &S::indicatorMinScale);
    r.Field("useIndicatorFading", &S::useIndicatorFading).Field("indicatorFadeRadius", &S::indicatorFadeRadius);
    r.Field("indicatorMinFade", &S::indicatorMinFade);
    r.Field("useMinimap", &S::useMinimap).Field("minimapProfile", &S::minimapProfile).Field("minimapMode", &S::minimapMode);
    r.Field("minimapScale", &S::minimapScale).Field("minimapRadius", &S::minimapRadius);
    r.Field("useMinimapScaling", &S::useMinimapScaling).Field("minimapScaleDistance", &S::minimapScaleDistance);
    r.Field("minimapMinScale", &S::minimapMinScale).Field("useMinimapFading", &S::useMinimapFading);
    r.Field("minimapFadeDistance", &S::minimapFadeDistance).Field("minimapMinFade", &S::minimapMinFade);
    r.Field("useMinimapBounds", &S::useMinimapBounds).Field("useMinimapHeightSystem", &S::useMinimapHeightSystem);
    r.Field("minimapDistanceAbove", &S::minimapDistanceAbove).Field("minimapDistanceBelow", &S::minimapDistanceBelow);
}

// A per-scene configuration (data asset): which sections override the system, and their values.
struct QVXSceneConfiguration : QVXRuntimeSettings {
    SKY_RECORD(QVXSceneConfiguration)
public:
    QVXSceneConfiguration();
    bool overrideRadarSettings = false;
    bool overrideCompassBarSettings = false;
    bool overrideIndicatorSettings = false;
    bool overrideMinimapSettings = false;
};

// An element's settings, with their defaults; an element settings asset holds a copy.
struct QVXElementSettings {
    QVXPrefabs Prefabs;
    // Radar
    bool hideInRadar = false;
    bool ignoreRadarRadius = false;
    bool ignoreRadarScaling = false;
    bool ignoreRadarFading = false;
    bool rotateWithGameObject = true;
    bool useRadarHeightSystem = true;
    // Compass bar
    bool hideInCompassBar = false;
    bool ignoreCompassBarRadius = false;
    bool useCompassBarDistanceText = true;
    std::string compassBarDistanceTextFormat = "{0}m";
    // Indicator
    bool showIndicator = true;
    bool showOffscreenIndicator = true;
    bool ignoreIndicatorRadius = true;
    bool ignoreIndicatorHideDistance = false;
    bool ignoreIndicatorScaling = false;
    bool ignoreIndicatorFading = false;
    bool useIndicatorDistanceText = true;
    bool showOffscreenIndicatorDistance = false;
    std::string indicatorOnscreenDistanceTextFormat = "{0}m";
    std::string indicatorOffscreenDistanceTextFormat = "{0}";
    // Minimap
    bool hideInMinimap = false;
    bool ignoreMinimapRadius = false;
    bool ignoreMinimapScaling = false;
    bool ignoreMinimapFading = false;
    bool rotateWithGameObjectMM = true;
    bool useMinimapHeightSystem = true;
};

template <class R>
void ReflectElementSettings(R& r) {
    using S = QVXElementSettings;
    r.Field("Prefabs", &S::Prefabs);
    r.Field("hideInRadar", &S::hideInRadar).Field("ignoreRadarRadius", &S::ignoreRadarRadius);
    r.Field("ignoreRadarScaling", &S::ignoreRadarScaling).Field("ignoreRadarFading", &S::ignoreRadarFading);
    r.Field("rotateWithGameObject", &S::rotateWithGameObject).Field("useRadarHeightSystem", &S::useRadarHeightSystem);
    r.Field("hideInCompassBar", &S::hideInCompassBar).Field("ignoreCompassBarRadius", &S::ignoreCompassBarRadius);
    r.Field("useCompassBarDistanceText", &S::useCompassBarDistanceText);
    r.Field("compassBarDistanceTextFormat", &S::compassBarDistanceTextFormat);
    r.Field("showIndicator", &S::showIndicator).Field("showOffscreenIndicator", &S::showOffscreenIndicator);
    r.Field("ignoreIndicatorRadius", &S::ignoreIndicatorRadius);
    r.Field("ignoreIndicatorHideDistance", &S::ignoreIndicatorHideDistance);
    r.Field("ignoreIndicatorScaling", &S::ignoreIndicatorScaling).Field("ignoreIndicatorFading", &S::ignoreIndicatorFading);
    r.Field("useIndicatorDistanceText", &S::useIndicatorDistanceText);
    r.Field("showOffscreenIndicatorDistance", &S::showOffscreenIndicatorDistance);
    r.Field("indicatorOnscreenDistanceTextFormat", &S::indicatorOnscreenDistanceTextFormat);
    r.Field("indicatorOffscreenDistanceTextFormat", &S::indicatorOffscreenDistanceTextFormat);
    r.Field("hideInMinimap", &S::hideInMinimap).Field("ignoreMinimapRadius", &S::ignoreMinimapRadius);
    r.Field("ignoreMinimapScaling", &S::ignoreMinimapScaling).Field("ignoreMinimapFading", &S::ignoreMinimapFading);
    r.Field("rotateWithGameObjectMM", &S::rotateWithGameObjectMM).Field("useMinimapHeightSystem", &S::useMinimapHeightSystem);
}

// An element settings asset: replaces an element's settings when it starts.
struct QuorvexElementSettings : QVXElementSettings {
    SKY_RECORD(QuorvexElementSettings)
public:
    void CopySettings(const QVXElementSettings& element) { static_cast<QVXElementSettings&>(*this) = element; }
};

// "{0}m" with {0} the whole number.
std::string FormatWhole(const std::string& format, float value);
