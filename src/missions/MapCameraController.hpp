#pragma once
// The big map: a top-down camera over the city that the player opens from the HUD, pans with one
// finger (or the mouse), zooms with two fingers, the wheel or the zoom buttons, and on which two
// press-and-release taps (held longer than 0.25 s and shorter than 1.8 s) set route points A and
// B at the nearest road nodes; the road graph's shortest route between them is drawn over the
// roads. Points with no road between them show "no route" on the map's info line.
#include "core/base/Singleton.hpp"
#include "engine/Event.hpp"
#include "missions/Path.hpp"

#include <array>
#include <vector>

namespace engine {
class Collider;
class LineRenderer;
class Slider;
class Text;
class Transform;
class VirtualCamera;
struct Touch;
}  // namespace engine
namespace Lunderik {
class MapNode;
}

struct MapVector4 {
    SKY_RECORD(MapVector4)
public:
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
};

struct BoundListFOV_Map {
    SKY_RECORD(BoundListFOV_Map)
public:
    float targetFov = 60.f;
    float targetPosition = 2500.f;
    MapVector4 boundListXZ;
};

class MapCameraController : public Singleton<MapCameraController> {
    SKY_COMPONENT(MapCameraController, Singleton<MapCameraController>)
public:
    engine::Ref<engine::VirtualCamera> mapCamera;
    bool doZoomInOutWithDistance = false;
    bool isMapModeActive = false;
    float minFov = 5.f, maxFov = 60.f;
    engine::Event<> onEnableBigMapEvent, onDisableBigMapEvent;
    float maxFarDistance = 2500.f;
    float deltaDistanceWhenZooming = 300.f;
    float range = 5000.f;
    float areaRadiusToFindNodes = 60.f;
    engine::Ref<engine::Transform> firstPosition, secondPosition;
    engine::Ref<Lunderik::MapNode> firstMapNode, secondMapNode;
    float lastTimeMouseDown = 0.f;
    float fogWaitTime = 0.f;
    bool isInTapInState = false;
    float dragSpeed = 750.f;
    int currentZoomIndex = 0;
    std::vector<BoundListFOV_Map> boundListWRTFov;
    engine::Vector3 dragOrigin{0, 0, 0};
    Lunderik::Path path;
    // The map's info line: the route's length, or why there is none.
    engine::Ref<engine::Text> routeInfoText;
    // The map's own panel, hint, zoom slider and route line, handed to the HUD registry and the
    // road graph when those have none (the map comes as one template beside the HUD).
    engine::Ref<engine::GameObject> bigMapPanel, releaseFingerHint;
    engine::Ref<engine::Slider> zoomSlider;
    engine::Ref<engine::LineRenderer> routeLine;

    float minFarDistance() const;

    void Awake() override;
    void Start() override;
    void Update() override;

    void EnableMapCamera();
    void DisableMapCamera();
    void ZoomIn();
    void ZoomOut();
    void Zoom(float increment);
    void UpdateCurrentMapIndexValue();
    void ClampCameraPosition();
    void UpdateZoomSliderValue(float fov);
    void AutoDirectionToTargetPoint();
    void ClearAllMapPoints();
    void SetMapPointA() {}
    void SetMapPointB() {}
    // A qualifying release at a screen point: sets A, then B (and the route), then starts over.
    void ThrowRayForPoints(const engine::Vector2& screenPoint);
    engine::Collider* FindNearestNode(const engine::Vector3& position);
    void GenerateLineRenderer();

    // The touch handling of one frame with the given touches (the front end's or the mouse's).
    void HandleTouches(const std::vector<engine::Touch>& touches);

private:
    float Fov() const;
    void SetFov(float fov);
    void ZoomStep(float heightStep, int indexStep, float fovStep);
    void Pan(const engine::Touch& touch, float tapCancel, bool touchesPressTime);
    void EmptyRouteLine();
    void MoveMarker(engine::Transform* marker, const engine::Vector3& to);
    void ShowRouteInfo(const std::string& line);
    void NoteRouteTargetReached();
    Lunderik::MapNode* NodeOf(engine::Collider* c) const;
    std::vector<engine::Touch> MouseTouches();
    std::array<engine::Collider*, 30> nodesNearPosition{};
    bool mouseWasDown_ = false;
    engine::Vector2 lastMouse_{0, 0};
    // The route's end the player reached last (noted once a route).
    const Lunderik::MapNode* reached_ = nullptr;
};
