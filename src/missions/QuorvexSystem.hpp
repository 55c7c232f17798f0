#pragma once
// The one manager of the radar, compass strip, indicators and minimap. Every frame it measures
// each registered element against the player (horizontal distance) and places, scales, fades,
// turns, shows or hides the element's markers on the display canvas. It always tracks the player
// of the player registry and the main camera of the camera rig (unless the scene names others)
// and refuses requests to switch either. All logic, no drawing: the window draws the canvas's
// UI tree like any other.
//
// The scale and fade ramps never divide by zero: a band of one step (distance 1) is a plain
// step from the minimum to full.
#include "core/base/Singleton.hpp"
#include "missions/QuorvexTypes.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class CanvasGroup;
class Transform;
}  // namespace engine
class PlayerCharacterScriptsContainer;
class QuorvexCanvas;
class QuorvexElement;
class QVXIndicatorPrefab;
class QVXPrefab;
class SubMiniMapInRadarPanelController;

class QuorvexSystem : public Singleton<QuorvexSystem>, public QVXRuntimeSettings {
    SKY_COMPONENT(QuorvexSystem, Singleton<QuorvexSystem>)
public:
    bool _isEnabled = true;
    bool doUseNonGamePlayCameraTransform = false;
    engine::Ref<engine::Camera> _playerCamera;
    bool doUseNonPlayerTransform = false;
    engine::Ref<PlayerCharacterScriptsContainer> _playerController;
    _RotationReference RotationReference = _RotationReference::Camera;
    int UpdateMode = 1;  // 0: during the frame's updates, 1: after them
    bool KeepAliveOnLoad = true;
    bool doUseSubMiniMapInRadar = false;
    engine::Ref<SubMiniMapInRadarPanelController> subMiniMapInRadarPanelController;
    // The profile the last scene configuration applied (a scene's own profile goes to the canvas).
    const QVXMapProfile* currentMinimapProfile = nullptr;
    std::vector<engine::Ref<QuorvexElement>> NavigationElements;
    engine::Ref<QuorvexCanvas> _QuorvexCanvas;
    // The canvas that the phone and the weapon screens raise and lower (EnableMapIntraction).
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    virtual void UpdateAllComponents();
    virtual void UpdateIndicatorElement(QuorvexElement& element, const engine::Vector3& screen, float distance);

    void EnableSystem(bool on);
    void EnableRadar(bool on);
    void EnableCompassBar(bool on);
    void EnableIndicators(bool on);
    void EnableMinimap(bool on);
    // With a canvas group: sorting order 1 and interactable (true), or -1 and not (false).
    void EnableMapIntraction(bool on);
    void AddNavigationElement(QuorvexElement* element);
    void RemoveNavigationElement(QuorvexElement* element);
    void ChangePlayerCamera(engine::Camera* camera);
    void ChangePlayerController(engine::GameObject* player);
    void ApplySceneConfiguration(const QVXSceneConfiguration* config);
    // Hands a map profile made in code (the city's picture) to the minimap.
    void SetMinimapProfile(const QVXMapProfile* profile);

    engine::Camera* PlayerCamera() const;
    engine::Transform* PlayerTransform() const;
    engine::Transform* RotationReferenceTransform() const;
    // Horizontal distance between an element and the player.
    static float HorizontalDistance(const engine::Vector3& a, const engine::Vector3& b);

    // The per-element rules, public so tests can run one on its own.
    void UpdateRadarElement(QuorvexElement& element, float distance);
    void UpdateCompassBarElement(QuorvexElement& element, const engine::Vector3& screen, float distance);
    void UpdateMinimapElement(QuorvexElement& element, float distance);

private:
    void RefreshPlayerReferences();
    // The run report's "navigation": elements and the markers shown now.
    void Report() const;
    void RefreshElements();
    QuorvexCanvas* Canvas() const { return _QuorvexCanvas.get(); }
    static void ScaleMarker(QVXPrefab& marker, bool on, float v, float D, float m);
    static void FadeMarker(QVXPrefab& marker, bool on, float v, float D, float m);
    void KeepIndicatorClear(QVXIndicatorPrefab& marker, float x, float y);
    // The HUD's boxes on screen, measured once a frame when an arrow needs them.
    std::vector<std::array<float, 4>> hudBoxes_;
    uint64_t hudBoxesFrame_ = ~0ull;
};
