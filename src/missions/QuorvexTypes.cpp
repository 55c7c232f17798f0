/*
 * Registers the navigation records and enumerations under text names and supplies the small
 * calculations made on them. The record definitions delegate the two large settings groups to the
 * templates in the header, so a setting's name is written once there. The copy methods move one
 * section at a time between two settings objects, which lets a caller take over some sections and
 * leave the rest. The map, band and text helpers keep no state and give a defined result for zero
 * sizes and for values that are not finite.
 */
#include "missions/QuorvexTypes.hpp"

#include "engine/GameObject.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_RECORD(QVXPrefabs) {
    r.Field("RadarPrefab", &QVXPrefabs::RadarPrefab).Field("CompassBarPrefab", &QVXPrefabs::CompassBarPrefab);
    r.Field("IndicatorPrefab", &QVXPrefabs::IndicatorPrefab).Field("MinimapPrefab", &QVXPrefabs::MinimapPrefab);
}

SKY_DEFINE_RECORD(QVXBounds) { r.Field("center", &QVXBounds::center).Field("size", &QVXBounds::size); }

SKY_DEFINE_RECORD(CustomLayer) {
    r.Field("name", &CustomLayer::name).Field("sprite", &CustomLayer::sprite).Field("enabled", &CustomLayer::enabled);
}

SKY_DEFINE_RECORD(QVXMapProfile) {
    using P = QVXMapProfile;
    r.Field("MapTexture", &P::MapTexture).Field("MapTextureSize", &P::MapTextureSize);
    r.Field("MapBackground", &P::MapBackground).Field("MapBounds", &P::MapBounds);
    r.Field("CustomLayers", &P::CustomLayers);
}

SKY_DEFINE_RECORD(QVXSceneConfiguration) {
    using C = QVXSceneConfiguration;
    r.Field("overrideRadarSettings", &C::overrideRadarSettings);
    r.Field("overrideCompassBarSettings", &C::overrideCompassBarSettings);
    r.Field("overrideIndicatorSettings", &C::overrideIndicatorSettings);
    r.Field("overrideMinimapSettings", &C::overrideMinimapSettings);
    // The template names the inherited settings; a new run-time setting needs a line there and one
    // in the copy method of its section, or it is left out of the data or of the copy.
    ReflectRuntimeSettings(r);
}

SKY_DEFINE_RECORD(QuorvexElementSettings) { ReflectElementSettings(r); }

namespace {
struct RegisterQuorvexEnums {
    RegisterQuorvexEnums() {
        using N = NavigationElementType;
        engine::RegisterEnum<N>({{"Radar", N::Radar}, {"CompassBar", N::CompassBar}, {"Indicator", N::Indicator},
                                 {"Minimap", N::Minimap}});
        engine::RegisterEnum<RadarModes>({{"RotateRadar", RadarModes::RotateRadar}, {"RotatePlayer", RadarModes::RotatePlayer}});
        engine::RegisterEnum<MinimapModes>(
            {{"RotateMinimap", MinimapModes::RotateMinimap}, {"RotatePlayer", MinimapModes::RotatePlayer}});
        engine::RegisterEnum<_RotationReference>(
            {{"Camera", _RotationReference::Camera}, {"Controller", _RotationReference::Controller}});
    }
};
// Its constructor runs during static initialisation, so the names are registered without a call
// from elsewhere. The order against statics in other source files is not defined.
const RegisterQuorvexEnums registerQuorvexEnums;
}  // namespace

// The base's member defaults are set first, then these values replace them: radarMinScale, for
// one, goes from 0.35 to 0.8. Settings not named here keep the system's default.
QVXSceneConfiguration::QVXSceneConfiguration() {
    // A scene's own defaults differ from the system's in the ramps of radar and minimap markers.
    radarScaleDistance = 15.f;
    radarMinScale = 0.8f;
    radarFadeDistance = 10.f;
    minimapScaleDistance = 15.f;
    minimapMinScale = 0.8f;
    minimapFadeDistance = 10.f;
}

// Returns the first layer of that name, enabled or not, and null when none matches. The pointer
// leads into CustomLayers, so it must not be kept across a change to that vector.
const CustomLayer* QVXMapProfile::GetCustomLayer(const std::string& name) const {
    for (const CustomLayer& l : CustomLayers)
        if (l.name == name) return &l;
    return nullptr;
}

namespace QuorvexExtensions {

// The picture's height goes with the box's Z, not its Y: 1024 x 512 pixels over a box of 512 by
// 256 units give 2 pixels per unit on both axes.
engine::Vector2 GetMapUnitScale(const QVXMapProfile& p) {
    const engine::Vector3& size = p.MapBounds.size;
    return {size.x != 0.f ? p.MapTextureSize.x / size.x : 0.f, size.z != 0.f ? p.MapTextureSize.y / size.z : 0.f};
}

float GetMapAspect(const QVXMapProfile& p) { return p.MapTextureSize.y != 0.f ? p.MapTextureSize.x / p.MapTextureSize.y : 1.f; }

// With D = 10 and m = 0.35, v = 1 gives 0.35, v = 5.5 gives t = 0.5 and so 0.675, and v = 10 or
// more gives 1. Testing D - 1 first keeps the division away from zero.
float BandValue(float v, float D, float m) {
    float t = D - 1.f > 0.f ? std::clamp((v - 1.f) / (D - 1.f), 0.f, 1.f) : (v >= 1.f ? 1.f : 0.f);
    return m + (1.f - m) * t;
}

}  // namespace QuorvexExtensions

void QVXRuntimeSettings::CopyRadar(const QVXRuntimeSettings& f) {
    useRadar = f.useRadar;
    radarMode = f.radarMode;
    radarZoom = f.radarZoom;
    radarRadius = f.radarRadius;
    radarMaxRadius = f.radarMaxRadius;
    useRadarScaling = f.useRadarScaling;
    radarScaleDistance = f.radarScaleDistance;
    radarMinScale = f.radarMinScale;
    useRadarFading = f.useRadarFading;
    radarFadeDistance = f.radarFadeDistance;
    radarMinFade = f.radarMinFade;
    useRadarHeightSystem = f.useRadarHeightSystem;
    radarDistanceAbove = f.radarDistanceAbove;
    radarDistanceBelow = f.radarDistanceBelow;
}

void QVXRuntimeSettings::CopyCompassBar(const QVXRuntimeSettings& f) {
    useCompassBar = f.useCompassBar;
    compassBarRadius = f.compassBarRadius;
}

void QVXRuntimeSettings::CopyIndicators(const QVXRuntimeSettings& f) {
    useIndicators = f.useIndicators;
    indicatorRadius = f.indicatorRadius;
    indicatorHideDistance = f.indicatorHideDistance;
    useOffscreenIndicators = f.useOffscreenIndicators;
    indicatorOffscreenBorder = f.indicatorOffscreenBorder;
    useIndicatorScaling = f.useIndicatorScaling;
    indicatorScaleRadius = f.indicatorScaleRadius;
    indicatorMinScale = f.indicatorMinScale;
    useIndicatorFading = f.useIndicatorFading;
    indicatorFadeRadius = f.indicatorFadeRadius;
    indicatorMinFade = f.indicatorMinFade;
}

void QVXRuntimeSettings::CopyMinimap(const QVXRuntimeSettings& f) {
    useMinimap = f.useMinimap;
    minimapMode = f.minimapMode;
    minimapScale = f.minimapScale;
    minimapRadius = f.minimapRadius;
    useMinimapScaling = f.useMinimapScaling;
    minimapScaleDistance = f.minimapScaleDistance;
    minimapMinScale = f.minimapMinScale;
    useMinimapFading = f.useMinimapFading;
    minimapFadeDistance = f.minimapFadeDistance;
    minimapMinFade = f.minimapMinFade;
    useMinimapBounds = f.useMinimapBounds;
    useMinimapHeightSystem = f.useMinimapHeightSystem;
    minimapDistanceAbove = f.minimapDistanceAbove;
    minimapDistanceBelow = f.minimapDistanceBelow;
}

std::string FormatWhole(const std::string& format, float value) {
    // The cast drops the fraction towards zero, so 12.9 becomes 12 and -0.5 becomes 0. NaN and
    // infinity are caught first because converting them to an integer is undefined.
    std::string whole = std::isfinite(value) ? std::to_string(static_cast<long long>(value)) : std::string("0");
    std::string out = format;
    // Replaces every "{0}" and resumes after the inserted digits; "{0}m" with 12.9 becomes "12m".
    // A format without the mark comes back unchanged.
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + whole.size()))
        out.replace(at, 3, whole);
    return out;
}
