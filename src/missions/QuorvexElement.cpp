/*
 * Creates the navigation markers of a scene object and keeps them in step with the component being
 * enabled. Start copies the settings, builds the markers and registers with the system; disabling
 * undoes the registration and the markers, and enabling again rebuilds them. The system and canvas
 * are reached through their singletons. Showing and hiding go through SetMarkerShown, which raises
 * the events.
 */
#include "missions/QuorvexElement.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/RectTransform.hpp"
#include "missions/QVXCompassBarPrefab.hpp"
#include "missions/QVXIndicatorPrefab.hpp"
#include "missions/QVXMinimapPrefab.hpp"
#include "missions/QVXRadarPrefab.hpp"
#include "missions/QuorvexCanvas.hpp"
#include "missions/QuorvexSystem.hpp"

SKY_DEFINE_COMPONENT(QuorvexElement) {
    using E = QuorvexElement;
    ReflectElementSettings(r);
    r.Field("Settings", &E::Settings).Field("IsActive", &E::IsActive);
    r.Field("OnElementReady", &E::OnElementReady).Field("OnElementUpdate", &E::OnElementUpdate);
    r.Field("OnAppear", &E::OnAppear).Field("OnDisappear", &E::OnDisappear);
    r.Field("OnEnterRadius", &E::OnEnterRadius).Field("OnLeaveRadius", &E::OnLeaveRadius);
    r.Method("Refresh", &E::Refresh);
}

void QuorvexElement::Start() {
    started_ = true;
    if (!QuorvexSystem::Instance()) {
        // Marked objects also live in scenes without the navigation HUD (the yards, a level on its
        // own): there the element just stays off, which is no error of the scene.
        engine::Log::Info(this, "QuorvexSystem not found in scene!");
        SetEnabled(false);
        return;
    }
    InitializeSettings();
    Initialize();
}

void QuorvexElement::OnEnable() {
    // The first enable comes before Start, when the settings are not copied yet, so it is left to
    // Start. Later enables initialise here, because OnDisable cleared the flag.
    if (started_ && !_isInitialized) Initialize();
}

void QuorvexElement::OnDisable() {
    // Unregistered before the markers are destroyed, so the system is not left with an element
    // whose markers are going.
    if (QuorvexSystem* system = QuorvexSystem::Instance()) system->RemoveNavigationElement(this);
    DestroyMarkers();
    _isInitialized = false;
}

void QuorvexElement::DestroyMarkers() {
    auto drop = [](auto& ref) {
        if (auto* marker = ref.get()) engine::Destroy(marker->gameObject());
        ref.Reset();
    };
    drop(Radar);
    drop(CompassBar);
    drop(Indicator);
    drop(Minimap);
    // Cleared so that a rebuilt element starts outside every radius again.
    IsInRadarRadius = IsInCompassBarRadius = IsInIndicatorRadius = IsInMinimapRadius = false;
}

// Works through OnDisable and OnEnable, so it also registers the element afresh and raises
// OnElementReady again. It leaves the element enabled even if it was disabled before, and does not
// read the Settings asset again.
void QuorvexElement::Refresh() {
    SetEnabled(false);
    Radar.Reset();
    CompassBar.Reset();
    Indicator.Reset();
    Minimap.Reset();
    SetEnabled(true);
}

void QuorvexElement::InitializeSettings() {
    // Copies only the settings part of the element; its events, markers and state stay. Without an
    // asset the element keeps the values set on itself.
    if (const QuorvexElementSettings* s = Settings.get()) static_cast<QVXElementSettings&>(*this) = *s;
}

// The markers exist before the system learns of the element, and the flag is set before the event,
// so listeners get a finished element.
void QuorvexElement::Initialize() {
    CreateMarkerReferences();
    if (QuorvexSystem* system = QuorvexSystem::Instance()) system->AddNavigationElement(this);
    _isInitialized = true;
    OnElementReady.Invoke(this);
}

namespace {
// Returns null for an unset template, a missing container, a failed instantiation or a template
// without the Marker component; in the last case the new object is destroyed again.
template <class Marker>
Marker* CreateMarker(const engine::TemplateRef& prefab, engine::RectTransform* container) {
    if (!prefab.IsSet() || !container) return nullptr;
    engine::GameObject* go = engine::Assets::Instantiate(prefab.name, container->transform());
    if (!go) return nullptr;
    go->transform()->SetLocalPosition({0, 0, 0});
    go->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    Marker* marker = go->GetComponent<Marker>();
    go->SetActive(false);  // the system shows it when its rule applies
    if (!marker) {
        engine::Log::WarningOnce("qvx:" + prefab.name, "marker template " + prefab.name + " has no marker component");
        engine::Destroy(go);
    }
    return marker;
}
}  // namespace

void QuorvexElement::CreateMarkerReferences() {
    QuorvexCanvas* canvas = QuorvexCanvas::Instance();
    // Without a canvas the element is still registered and reported ready, just without new
    // markers.
    if (!canvas) return;
    Radar = CreateMarker<QVXRadarPrefab>(Prefabs.RadarPrefab, canvas->Radar.ElementContainer.get());
    CompassBar = CreateMarker<QVXCompassBarPrefab>(Prefabs.CompassBarPrefab, canvas->CompassBar.ElementContainer.get());
    Indicator = CreateMarker<QVXIndicatorPrefab>(Prefabs.IndicatorPrefab, canvas->Indicator.ElementContainer.get());
    Minimap = CreateMarker<QVXMinimapPrefab>(Prefabs.MinimapPrefab, canvas->Minimap.ElementContainer.get());
}

// The event comes before the switch, so a listener to OnDisappear still finds the marker active.
void QuorvexElement::SetMarkerShown(engine::GameObject* marker, NavigationElementType type, bool shown) {
    if (!marker || marker->activeSelf() == shown) return;
    if (shown) OnAppear.Invoke(this, type);
    else OnDisappear.Invoke(this, type);
    marker->SetActive(shown);
}

// Markers that are already hidden raise no event here. DestroyMarkers, by contrast, raises none at
// all.
void QuorvexElement::HideAllMarkers() {
    if (Radar) SetMarkerShown(Radar->gameObject(), NavigationElementType::Radar, false);
    if (CompassBar) SetMarkerShown(CompassBar->gameObject(), NavigationElementType::CompassBar, false);
    if (Indicator) SetMarkerShown(Indicator->gameObject(), NavigationElementType::Indicator, false);
    if (Minimap) SetMarkerShown(Minimap->gameObject(), NavigationElementType::Minimap, false);
}
