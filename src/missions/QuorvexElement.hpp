#pragma once
// Makes its scene object appear on the radar, the compass strip, the indicators and the minimap:
// it creates one marker per template it has, under the matching container of the canvas,
// registers with the system (which moves and switches the markers) from its initialisation until
// it is disabled, and then destroys its markers. Missions, vehicles, shops and enemies carry one
// in their templates.
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "missions/QuorvexTypes.hpp"

class QVXRadarPrefab;
class QVXCompassBarPrefab;
class QVXIndicatorPrefab;
class QVXMinimapPrefab;

class QuorvexElement : public engine::Component, public QVXElementSettings {
    SKY_COMPONENT(QuorvexElement, engine::Component)
public:
    engine::AssetRef<QuorvexElementSettings> Settings;

    engine::Event<QuorvexElement*> OnElementReady;
    engine::Event<engine::Vector3, engine::Vector3, float> OnElementUpdate;
    engine::Event<QuorvexElement*, NavigationElementType> OnAppear, OnDisappear, OnEnterRadius, OnLeaveRadius;

    bool IsActive = true;
    engine::Ref<QVXRadarPrefab> Radar;
    engine::Ref<QVXCompassBarPrefab> CompassBar;
    engine::Ref<QVXIndicatorPrefab> Indicator;
    engine::Ref<QVXMinimapPrefab> Minimap;
    bool IsInRadarRadius = false, IsInCompassBarRadius = false, IsInIndicatorRadius = false, IsInMinimapRadius = false;
    bool _isInitialized = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // Rebuilds the markers.
    virtual void Refresh();
    virtual void InitializeSettings();
    virtual void Initialize();
    virtual void CreateMarkerReferences();

    // Switches a marker object only on a change of state, raising OnAppear / OnDisappear first.
    void SetMarkerShown(engine::GameObject* marker, NavigationElementType type, bool shown);
    void HideAllMarkers();

private:
    void DestroyMarkers();
    bool started_ = false;
};
