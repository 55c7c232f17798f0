/*
 * Runs the big map over the city: opening and closing it, moving and zooming its camera, and
 * turning taps into a road route between two points. With the map closed, Update brings the fog
 * back and watches for the player reaching point B; with it open, fingers or the mouse go to
 * HandleTouches, which pans, zooms or casts a ray for a point. Taps and AutoDirectionToTargetPoint
 * fill firstMapNode, then secondMapNode, then call GenerateLineRenderer, which reads both.
 * currentZoomIndex picks the camera's bounds, so it is updated before the position is clamped.
 */
#include "missions/MapCameraController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/TypeInfo.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "missions/Graph.hpp"
#include "missions/QuorvexSystem.hpp"
#include "population/CreateAI.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

SKY_DEFINE_RECORD(MapVector4) {
    r.Field("minX", &MapVector4::minX).Field("maxX", &MapVector4::maxX);
    r.Field("minZ", &MapVector4::minZ).Field("maxZ", &MapVector4::maxZ);
}
// One zoom level: targetFov is matched when zooming by field of view, targetPosition is the camera
// height matched when zooming by distance, and boundListXZ limits the camera while the level is
// current.
SKY_DEFINE_RECORD(BoundListFOV_Map) {
    r.Field("targetFov", &BoundListFOV_Map::targetFov).Field("targetPosition", &BoundListFOV_Map::targetPosition);
    r.Field("boundListXZ", &BoundListFOV_Map::boundListXZ);
}

SKY_DEFINE_COMPONENT(MapCameraController) {
    using M = MapCameraController;
    Singleton<M>::ReflectSingleton(r);
    r.Field("mapCamera", &M::mapCamera).Field("doZoomInOutWithDistance", &M::doZoomInOutWithDistance);
    r.Field("minFov", &M::minFov).Field("maxFov", &M::maxFov);
    r.Field("onEnableBigMapEvent", &M::onEnableBigMapEvent).Field("onDisableBigMapEvent", &M::onDisableBigMapEvent);
    r.Field("maxFarDistance", &M::maxFarDistance).Field("deltaDistanceWhenZooming", &M::deltaDistanceWhenZooming);
    r.Field("range", &M::range).Field("areaRadiusToFindNodes", &M::areaRadiusToFindNodes);
    r.Field("firstPosition", &M::firstPosition).Field("secondPosition", &M::secondPosition);
    r.Field("dragSpeed", &M::dragSpeed).Field("currentZoomIndex", &M::currentZoomIndex);
    r.Field("boundListWRTFov", &M::boundListWRTFov).Field("routeInfoText", &M::routeInfoText);
    r.Field("bigMapPanel", &M::bigMapPanel).Field("releaseFingerHint", &M::releaseFingerHint);
    r.Field("zoomSlider", &M::zoomSlider).Field("routeLine", &M::routeLine);
    r.Method("EnableMapCamera", &M::EnableMapCamera);
    r.Method("DisableMapCamera", &M::DisableMapCamera);
    r.Method("ZoomIn", &M::ZoomIn);
    r.Method("ZoomOut", &M::ZoomOut);
    r.Method("AutoDirectionToTargetPoint", &M::AutoDirectionToTargetPoint);
    r.Method("ClearAllMapPoints", &M::ClearAllMapPoints);
    r.Method("SetMapPointA", &M::SetMapPointA);
    r.Method("SetMapPointB", &M::SetMapPointB);
}

namespace {
// Both ends are exclusive: a release after 1 s sets a point, while one after 0.1 s or 2 s sets
// none.
constexpr float kTapMin = 0.25f, kTapMax = 1.8f;
// On the ground within this of the route's end (its point B) the player has reached it.
constexpr float kRouteTargetReach = 5.f;

// Rounds to two decimals to keep the reports short: 12.3456 becomes 1234.56, then 1235, then
// 12.35.
engine::Json PositionJson(const engine::Vector3& p) {
    auto r = [](float v) { return std::round(v * 100.f) / 100.f; };
    return engine::Json::array({r(p.x), r(p.y), r(p.z)});
}
// A road node by its parent and its own name ("Path12/3", "Junctions/Junction1_0"): lane nodes
// are named 1 to 5 within their path.
std::string NodeName(const Lunderik::MapNode* n) {
    // A null node gives an empty name, and a node without a parent gives its own name alone.
    if (!n) return "";
    engine::Transform* parent = n->transform()->parent();
    return (parent ? parent->gameObject()->name.str() + "/" : std::string()) + n->gameObject()->name.str();
}
engine::Json RouteNames(const Lunderik::Path& p) {
    engine::Json out = engine::Json::array();
    for (const Lunderik::MapNode* n : p.nodes()) out.push_back(NodeName(n));
    return out;
}
// The camera rig's camera comes first, then the engine's main one. Either may be missing, so
// callers check the result for null.
engine::Camera* MainCamera() {
    CM_CameraController* rig = CM_CameraController::Instance();
    engine::Camera* cam = rig ? rig->mainCamera.get() : nullptr;
    return cam ? cam : engine::Camera::main();
}
// Acts only on a real change, so Update can call it each frame without setting the same state
// again. A null object is accepted.
void Switch(engine::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}
// The objective is any active sub-task completion hook of the running level (a hook of the
// levels' own layer, found by its type's name).
engine::Component* ActiveCompletionHook() {
    engine::TypeInfo* type = engine::TypeRegistry::Find("TaskCompletionCallBack_LC");
    if (!type) return nullptr;
    // The first live hook in the type's list wins when several are active.
    for (engine::Component* c : type->instances)
        if (c && !c->IsDestroying() && c->isActiveAndEnabled()) return c;
    return nullptr;
}
}  // namespace

// The lowest camera height in distance mode. With 8 levels, a top of 2500 and steps of 300 it is
// 2500 - 300 * 6 = 700. The size becomes a float before the subtraction, because the unsigned size
// would wrap for a short list.
float MapCameraController::minFarDistance() const {
    return maxFarDistance - deltaDistanceWhenZooming * (static_cast<float>(boundListWRTFov.size()) - 2.f);
}

// The creation step only finds the zoom level; the controller is reached through the look-up.
void MapCameraController::Awake() { UpdateCurrentMapIndexValue(); }

void MapCameraController::Start() {
    // Slots that are already filled are left alone, so a panel the HUD registry names itself takes
    // precedence over the map's own.
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance()) {
        if (!ui->bigMapPanel) ui->bigMapPanel = bigMapPanel;
        if (!ui->releaseFingerToAddPointGameObject) ui->releaseFingerToAddPointGameObject = releaseFingerHint;
        if (!ui->mapZoomSlider) ui->mapZoomSlider = zoomSlider;
    }
    // Update repeats this hand-over, which covers a graph that turns up after Start.
    if (Lunderik::Graph* graph = Lunderik::Graph::Instance(); graph && !graph->lineRenderer) graph->lineRenderer = routeLine;
}

// Without a map camera this gives 60, the default maxFov, so the zoom code needs no null check of
// its own.
float MapCameraController::Fov() const { return mapCamera ? mapCamera->lens.fieldOfView : 60.f; }
void MapCameraController::SetFov(float fov) {
    if (mapCamera) mapCamera->lens.fieldOfView = fov;
}

// ------------------------------------------------------------------ open and close

void MapCameraController::EnableMapCamera() {
    // Update reads this flag to choose between its map half and its closed half.
    isMapModeActive = true;
    // The camera object itself is not switched on or off: opening and closing change its priority,
    // 999 here and -1 in DisableMapCamera.
    if (mapCamera) mapCamera->priority = 999;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance()) {
        Switch(ui->bigMapPanel.get(), true);
        Switch(ui->TouchControlsMainCanvas.get(), false);
    }
    if (QuorvexSystem* radar = QuorvexSystem::Instance()) radar->EnableRadar(false);
    // Raised after the panel, touch controls and radar have changed, so listeners find the map
    // already open.
    onEnableBigMapEvent.Invoke();
    engine::Report::Note("map opened", {{"zoomIndex", currentZoomIndex},
                                         {"height", mapCamera ? mapCamera->transform()->position().y : 0.f}});
}

// The points and the route are kept, so the line can still be followed once the map is closed. The
// ground picture and the fog are not handled here: the closed half of Update takes care of them.
void MapCameraController::DisableMapCamera() {
    isMapModeActive = false;
    if (mapCamera) mapCamera->priority = -1;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance()) {
        Switch(ui->bigMapPanel.get(), false);
        Switch(ui->TouchControlsMainCanvas.get(), true);
    }
    if (QuorvexSystem* radar = QuorvexSystem::Instance()) radar->EnableRadar(true);
    onDisableBigMapEvent.Invoke();
    engine::Report::Note("map closed", {});
}

// ------------------------------------------------------------------ zoom

void MapCameraController::ZoomStep(float heightStep, int indexStep, float fovStep) {
    // In distance mode the camera's height and the level index step together. Otherwise the field
    // of view changes and the index comes from the look-up below.
    if (doZoomInOutWithDistance) {
        if (engine::VirtualCamera* cam = mapCamera.get()) {
            engine::Vector3 p = cam->transform()->position();
            p.y = std::clamp(p.y + heightStep, minFarDistance(), maxFarDistance);
            cam->transform()->SetPosition(p);
        }
        // Held at 0 or more, so an empty level list still gives the clamp a valid range.
        int last = std::max(0, static_cast<int>(boundListWRTFov.size()) - 1);
        currentZoomIndex = std::clamp(currentZoomIndex + indexStep, 0, last);
    } else {
        SetFov(std::clamp(Fov() + fovStep, minFov, maxFov));
    }
    // The order matters: the look-up may correct the index, and the clamp then uses that level's
    // bounds. If no level matches, the index stays as stepped above.
    UpdateCurrentMapIndexValue();
    ClampCameraPosition();
    UpdateZoomSliderValue(Fov());
}

// In distance mode one step in takes the camera from 2500 to 2200 and the index from 0 to 1; in
// the other mode it takes 5 off the field of view. The 300 equals the default of
// deltaDistanceWhenZooming, which minFarDistance reads, so the two belong together when either
// changes.
void MapCameraController::ZoomIn() { ZoomStep(-300.f, 1, -5.f); }
void MapCameraController::ZoomOut() { ZoomStep(300.f, -1, 5.f); }

// The pinch zoom. It changes the field of view whatever doZoomInOutWithDistance says, and a
// positive increment narrows the view, which zooms in.
void MapCameraController::Zoom(float increment) {
    SetFov(std::clamp(Fov() - increment, minFov, maxFov));
    UpdateCurrentMapIndexValue();
    ClampCameraPosition();
    UpdateZoomSliderValue(Fov());
}

// Takes the first level that fits the camera as it stands and leaves the index alone when none
// does.
void MapCameraController::UpdateCurrentMapIndexValue() {
    if (!mapCamera) return;
    float height = mapCamera->transform()->position().y, fov = Fov();
    for (size_t i = 0; i < boundListWRTFov.size(); ++i) {
        const BoundListFOV_Map& level = boundListWRTFov[i];
        float d = level.targetFov - fov;
        // Heights must be exactly equal, so targetPosition has to be a height the steps really
        // reach. Fields of view match within 5, ends excluded: 57 fits a level of 60, but 55 fits
        // neither 60 nor 50 and keeps the old index.
        bool match = doZoomInOutWithDistance ? level.targetPosition == height : ((d > -5.f && d < 5.f) || d == 0.f);
        if (match) {
            currentZoomIndex = static_cast<int>(i);
            return;
        }
    }
}

void MapCameraController::ClampCameraPosition() {
    // The index can come from reflected data and the list can be empty, so the range is checked
    // before the bounds are read.
    if (!mapCamera || currentZoomIndex < 0 || currentZoomIndex >= static_cast<int>(boundListWRTFov.size())) return;
    const MapVector4& b = boundListWRTFov[currentZoomIndex].boundListXZ;
    engine::Vector3 p = mapCamera->transform()->position();
    // Taking the min and max of each pair lets the data give its edges in either order, while
    // std::clamp needs the lower one first. With edges 900 and -900, an x of 1000 becomes 900. The
    // height is not touched.
    p.x = std::clamp(p.x, std::min(b.minX, b.maxX), std::max(b.minX, b.maxX));
    p.z = std::clamp(p.z, std::min(b.minZ, b.maxZ), std::max(b.minZ, b.maxZ));
    mapCamera->transform()->SetPosition(p);
}

void MapCameraController::UpdateZoomSliderValue(float fov) {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    engine::Slider* slider = ui ? ui->mapZoomSlider.get() : nullptr;
    // Maps the field of view to 0 to 1: with limits 5 and 60, 5 gives 0, 32.5 gives 0.5 and 60
    // gives 1. Equal limits would divide by zero, so the slider is then left as it is.
    if (slider && maxFov != minFov) slider->SetValue((fov - minFov) / (maxFov - minFov));
}

// ------------------------------------------------------------------ points and routes

void MapCameraController::EmptyRouteLine() {
    Lunderik::Graph* graph = Lunderik::Graph::Instance();
    // Only the drawn line goes. The path field keeps the old route until GenerateLineRenderer
    // replaces it.
    if (engine::LineRenderer* line = graph ? graph->lineRenderer.get() : nullptr) line->SetPositionCount(0);
}

void MapCameraController::MoveMarker(engine::Transform* marker, const engine::Vector3& to) {
    if (marker) marker->SetPosition(to);
}

void MapCameraController::ShowRouteInfo(const std::string& line) {
    if (engine::Text* text = routeInfoText.get()) {
        text->text = line;
        // An empty line hides the text object, which is how callers clear the message.
        Switch(text->gameObject(), !line.empty());
    }
}

// The markers need no call here: Update hides them on its next run because both nodes are null.
void MapCameraController::ClearAllMapPoints() {
    firstMapNode.Reset();
    secondMapNode.Reset();
    EmptyRouteLine();
    ShowRouteInfo("");
}

// Looks on the collider's own object for the node. Null passes through, so the result of
// FindNearestNode can be handed over unchecked.
Lunderik::MapNode* MapCameraController::NodeOf(engine::Collider* c) const {
    return c ? c->gameObject()->GetComponent<Lunderik::MapNode>() : nullptr;
}

// Returns the collider closest to the position among those within areaRadiusToFindNodes, or null
// when there are none. The result is not yet known to be a road node; NodeOf settles that.
engine::Collider* MapCameraController::FindNearestNode(const engine::Vector3& position) {
    CreateAI* spawner = CreateAI::Instance();
    uint32_t mask = spawner ? spawner->nodeMask : engine::Physics::kAllLayers;
    // Trigger colliders are asked for as well. The hits go into a fixed buffer of 30 that is
    // reused by each search, so nothing is allocated.
    int n = engine::Physics::OverlapSphereNonAlloc(position, areaRadiusToFindNodes, nodesNearPosition, mask,
                                                   engine::QueryTriggerInteraction::Collide);
    engine::Collider* best = nullptr;
    float bestDistance = 0.f;
    for (int i = 0; i < n; ++i) {
        engine::Collider* c = nodesNearPosition[i];
        if (!c) continue;
        float d = engine::Distance(c->transform()->position(), position);
        // The first hit is taken whatever its distance, since bestDistance means nothing until
        // then. On a tie the earlier hit stays.
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

void MapCameraController::GenerateLineRenderer() {
    Lunderik::Graph* graph = Lunderik::Graph::Instance();
    Lunderik::MapNode* a = firstMapNode.get();
    Lunderik::MapNode* b = secondMapNode.get();
    // Both ends must be set before the call; otherwise nothing changes, not even the previous
    // path.
    if (!graph || !a || !b) return;
    path = graph->GetShortestPath(a, b);
    // A route reaches B from A; an end alone (or nothing) means no road joins them.
    bool found = a == b || (path.nodes().size() >= 2 && path.nodes().front() == a && path.nodes().back() == b);
    // Two taps that land on the same node count as a route, even though the path may then hold
    // fewer than two nodes.
    if (found) {
        char line[96];
        // Shows whole metres, so 1234.6 reads "Route: 1235 m". snprintf cuts off at the buffer's
        // size.
        std::snprintf(line, sizeof line, "Route: %.0f m", static_cast<double>(path.length()));
        ShowRouteInfo(line);
        engine::Report::Note("route found", {{"from", NodeName(a)},
                                              {"to", NodeName(b)},
                                              {"nodes", path.nodes().size()},
                                              {"route", RouteNames(path)},
                                              {"length", std::round(path.length() * 100.f) / 100.f}});
    } else {
        // The partial result is dropped, so the queued drawing gets an empty path and
        // NoteRouteTargetReached has no route to watch.
        path = Lunderik::Path();
        ShowRouteInfo("No route: no road joins these points");
        engine::Report::Note("no route", {{"from", NodeName(a)}, {"to", NodeName(b)}});
    }
    // Drawing waits for the main thread queue, and the controller may be gone by then, so the task
    // holds a Ref and checks it. It reads path when it runs, so of two routes set in quick
    // succession the later one is drawn.
    engine::Ref<MapCameraController> self(this);
    engine::MainThreadQueue::Enqueue([self] {
        MapCameraController* me = self.get();
        Lunderik::Graph* g = Lunderik::Graph::Instance();
        if (me && g) g->SetPositionsInLineRenderer(me->path);
    });
}

// A report of the player at the end of the route drawn (once for each route): how far from it,
// where, and the route's length.
void MapCameraController::NoteRouteTargetReached() {
    const Lunderik::MapNode* b = secondMapNode.get();
    // The path must end at the present B, because path can outlast the points it was made for.
    // Without such a route reached_ is cleared, so a later route to the same node can be reported
    // again.
    if (!b || path.nodes().empty() || path.nodes().back() != b) {
        reached_ = nullptr;
        return;
    }
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (!player || reached_ == b) return;
    const engine::Vector3 at = player->transform()->position(), target = b->transform()->position();
    // Heights are dropped, so a player above the node still counts. From (3, 10, 4) to (0, 0, 0)
    // the distance is 5, which is just within reach.
    const float distance = engine::Distance(engine::Vector3(at.x, 0.f, at.z), engine::Vector3(target.x, 0.f, target.z));
    if (distance > kRouteTargetReach) return;
    reached_ = b;
    engine::Report::Note("route target reached", {{"to", NodeName(b)},
                                                   {"distance", std::round(distance * 100.f) / 100.f},
                                                   {"position", PositionJson(at)},
                                                   {"target", PositionJson(target)},
                                                   {"length", std::round(path.length() * 100.f) / 100.f}});
}

void MapCameraController::ThrowRayForPoints(const engine::Vector2& screenPoint) {
    engine::Camera* cam = MainCamera();
    if (!cam) return;
    engine::RaycastHit hit;
    // A ray that hits nothing leaves the points and the route as they were.
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(screenPoint), hit, range, engine::Physics::kAllLayers)) return;
    const engine::Vector3 origin(0, 0, 0);
    // With a full pair a tap starts over: both points go, and the same tap then sets the new A
    // below.
    if (firstMapNode && secondMapNode) {
        firstMapNode.Reset();
        secondMapNode.Reset();
        EmptyRouteLine();
    }
    // Writes one report for either outcome: a null node makes it a miss that carries just the
    // tapped place.
    auto note = [&](const char* point, Lunderik::MapNode* node) {
        engine::Json d = {{"point", point}, {"tapped", PositionJson(hit.point)}};
        if (node) {
            d["node"] = NodeName(node);
            d["position"] = PositionJson(node->transform()->position());
        }
        engine::Report::Note(node ? "route point set" : "route point missed", d);
    };
    if (!firstMapNode) {
        EmptyRouteLine();
        ShowRouteInfo("");
        Lunderik::MapNode* node = NodeOf(FindNearestNode(hit.point));
        if (!node) {
            // The origin is merely a parking place: Update hides both markers while their nodes
            // are null.
            MoveMarker(firstPosition.get(), origin);
            MoveMarker(secondPosition.get(), origin);
            firstMapNode.Reset();
            secondMapNode.Reset();
            ShowRouteInfo("No road near this point");
        } else {
            MoveMarker(firstPosition.get(), node->transform()->position());
            firstMapNode = node;
            MoveMarker(secondPosition.get(), origin);
            secondMapNode.Reset();
        }
        note("A", node);
    } else if (!secondMapNode) {
        // A miss for B keeps A, so the next tap tries B again.
        EmptyRouteLine();
        Lunderik::MapNode* node = NodeOf(FindNearestNode(hit.point));
        if (node) {
            MoveMarker(secondPosition.get(), node->transform()->position());
            secondMapNode = node;
            note("B", node);
            // Comes after secondMapNode is set, since the route is made from the two fields.
            GenerateLineRenderer();
        } else {
            MoveMarker(secondPosition.get(), origin);
            secondMapNode.Reset();
            ShowRouteInfo("No road near this point");
            note("B", nullptr);
        }
    }
}

// Routes from the road node nearest the player to the one nearest the active objective. An A
// already set by a tap, with no B yet, is kept as the start instead of the player's place.
void MapCameraController::AutoDirectionToTargetPoint() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (!player) return;
    const engine::Vector3 origin(0, 0, 0);
    if (firstMapNode && secondMapNode) {
        firstMapNode.Reset();
        secondMapNode.Reset();
        EmptyRouteLine();
    }
    if (!firstMapNode) {
        EmptyRouteLine();
        Lunderik::MapNode* node = NodeOf(FindNearestNode(player->transform()->position()));
        if (node) {
            MoveMarker(firstPosition.get(), node->transform()->position());
            firstMapNode = node;
        } else {
            MoveMarker(firstPosition.get(), origin);
            MoveMarker(secondPosition.get(), origin);
        }
        MoveMarker(secondPosition.get(), origin);
        secondMapNode.Reset();
    }
    // Reached with A either kept or just found. If the player has no road node near, A is null and
    // nothing more happens.
    if (firstMapNode && !secondMapNode) {
        EmptyRouteLine();
        engine::Component* hook = ActiveCompletionHook();
        // Without an active objective A stays set, so a tap on the map can still choose B.
        if (!hook) return;
        engine::Vector3 target = hook->transform()->position();
        MoveMarker(secondPosition.get(), target);
        Lunderik::MapNode* node = NodeOf(FindNearestNode(target));
        if (node) {
            // The marker ends on the road node, where the route ends, rather than on the objective
            // itself.
            MoveMarker(secondPosition.get(), node->transform()->position());
            secondMapNode = node;
            GenerateLineRenderer();
        } else {
            MoveMarker(secondPosition.get(), origin);
            secondMapNode.Reset();
        }
    }
}

// ------------------------------------------------------------------ the frame

std::vector<engine::Touch> MapCameraController::MouseTouches() {
    // The mouse plays one finger where no finger touches the screen.
    std::vector<engine::Touch> out;
    // Compares the button with the previous frame. Up, down, down, up gives no touch, Began, Moved
    // or Stationary, then Ended; the release frame still yields a touch, because the tap is
    // decided on it.
    bool down = engine::Input::GetMouseButton(0);
    engine::Vector2 at = engine::Input::mousePosition();
    if (down || mouseWasDown_) {
        engine::Touch t;
        t.fingerId = 0;
        t.position = at;
        t.deltaPosition = at - lastMouse_;
        if (down && !mouseWasDown_) t.phase = engine::TouchPhase::Began;
        else if (!down) t.phase = engine::TouchPhase::Ended;
        else t.phase = engine::SqrMagnitude(engine::Vector3(t.deltaPosition, 0.f)) > 0.f ? engine::TouchPhase::Moved
                                                                                       : engine::TouchPhase::Stationary;
        out.push_back(t);
    }
    // Stored even on frames without a touch, so the next press starts with a small, correct delta.
    mouseWasDown_ = down;
    lastMouse_ = at;
    return out;
}

void MapCameraController::Update() {
    // 1. The markers show exactly the points that are set.
    if (firstPosition) Switch(firstPosition->gameObject(), firstMapNode.get() != nullptr);
    if (secondPosition) Switch(secondPosition->gameObject(), secondMapNode.get() != nullptr);

    // 2. Ground picture and fog.
    GameObjectsContainer* objects = GameObjectsContainer::Instance();
    engine::GameObject* ground = objects ? objects->groundPngForMap.get() : nullptr;
    if (isMapModeActive) {
        // A higher index is closer in. Levels 0 to 5 show the ground picture and switch the fog
        // off; from 6 on the picture is hidden and the fog is left as it is.
        if (currentZoomIndex <= 5) {
            Switch(ground, true);
            if (engine::RenderSettings::fog) {
                engine::RenderSettings::fog = false;
                // This wait does not run down while the map is open, so the fog returns 2 s after
                // closing.
                fogWaitTime = 2.f;
            }
        } else {
            Switch(ground, false);
        }
    } else {
        Switch(ground, false);
        // Stopping at exactly 0 makes the equality test below work. Once the wait is over the fog
        // is held on while the map is closed, so other code that turns it off loses it again on
        // the next Update.
        fogWaitTime = std::max(0.f, fogWaitTime - engine::Time::deltaTime());
        if (!engine::RenderSettings::fog && fogWaitTime == 0.f) engine::RenderSettings::fog = true;
    }

    // 3. The route line is drawn ten times as wide over the map.
    Lunderik::Graph* graph = Lunderik::Graph::Instance();
    if (graph && !graph->lineRenderer && routeLine) graph->lineRenderer = routeLine;
    if (engine::LineRenderer* line = graph ? graph->lineRenderer.get() : nullptr) {
        float s = isMapModeActive ? 10.f : 1.f;
        line->transform()->SetLocalScale({s, s, s});
    }
    if (!isMapModeActive) {
        NoteRouteTargetReached();
        UIObjectsContainer* ui = UIObjectsContainer::Instance();
        Switch(ui ? ui->releaseFingerToAddPointGameObject.get() : nullptr, false);
        // Tracked while the map is closed too, so a button still held from opening the map is not
        // taken for a new press on it.
        mouseWasDown_ = engine::Input::GetMouseButton(0);
        return;
    }

    std::vector<engine::Touch> touches;
    for (int i = 0; i < engine::Input::touchCount(); ++i) touches.push_back(engine::Input::GetTouch(i));
    // Fingers take precedence over the mouse. Its button is still tracked meanwhile, so one
    // already held does not look like a new press when the fingers lift.
    if (touches.empty()) touches = MouseTouches();
    else mouseWasDown_ = engine::Input::GetMouseButton(0);
    HandleTouches(touches);

    // The wheel steps the zoom like its buttons.
    float wheel = engine::Input::mouseScrollDelta().y;
    // One zoom step a frame, however far the wheel turned.
    if (wheel > 0.f) ZoomIn();
    else if (wheel < 0.f) ZoomOut();
}

// Drags the map by the distance between dragOrigin and the finger. tapCancel is the movement, as a
// share of the screen, beyond which the gesture is no longer a tap.
void MapCameraController::Pan(const engine::Touch& touch, float tapCancel, bool touchesPressTime) {
    if (touch.phase == engine::TouchPhase::Began) {
        dragOrigin = engine::Vector3(touch.position, 0.f);
        return;
    }
    if (touch.phase == engine::TouchPhase::Stationary) return;
    engine::Camera* cam = MainCamera();
    if (!cam) return;
    // Origin minus finger, so the camera moves against the finger and the ground follows it. A
    // drag of a tenth of the screen to the right gives -0.1, and with dragSpeed 750 the camera
    // moves -75 in x. Screen y becomes world z.
    engine::Vector3 v = cam->ScreenToViewportPoint(dragOrigin - engine::Vector3(touch.position, 0.f));
    v.z = 0.f;
    if (engine::VirtualCamera* map = mapCamera.get())
        map->transform()->SetPosition(map->transform()->position() + engine::Vector3(v.x * dragSpeed, 0.f, v.y * dragSpeed));
    float len = engine::Magnitude(v);
    if (touchesPressTime) {
        // The origin follows the finger, so the next frame adds only its own movement, and
        // tapCancel is compared with one frame's movement rather than the whole drag.
        if (len > 0.f) dragOrigin = engine::Vector3(touch.position, 0.f);
        if (len > tapCancel) {
            lastTimeMouseDown = engine::Time::time();
            isInTapInState = false;
        }
    } else if (len > tapCancel) {
        isInTapInState = false;
        dragOrigin = engine::Vector3(touch.position, 0.f);
    }
    // Keeps the camera within the bounds of the current zoom level after the move.
    ClampCameraPosition();
}

// One finger is a tap or a drag, two are a pinch with the first finger panning; other counts are
// ignored.
void MapCameraController::HandleTouches(const std::vector<engine::Touch>& touches) {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    engine::GameObject* hint = ui ? ui->releaseFingerToAddPointGameObject.get() : nullptr;
    const float now = engine::Time::time();
    using P = engine::TouchPhase;
    if (touches.size() == 1) {
        const engine::Touch& t = touches[0];
        if (t.phase == P::Began) {
            lastTimeMouseDown = now;
            isInTapInState = true;
        }
        float elapsed = now - lastTimeMouseDown;
        // Tested before the state below changes, because the Ended phase clears isInTapInState
        // there.
        if (t.phase == P::Ended && isInTapInState && elapsed > kTapMin && elapsed < kTapMax) ThrowRayForPoints(t.position);
        bool pressing = t.phase == P::Began || t.phase == P::Moved || t.phase == P::Stationary;
        if (pressing && isInTapInState) {
            if (elapsed > kTapMin && elapsed < kTapMax) {
                if (hint) {
                    // Uses dragOrigin from the previous Pan, as this frame's Pan runs further
                    // down.
                    if (auto* rt = hint->GetComponent<engine::RectTransform>()) rt->SetPosition({dragOrigin.x, dragOrigin.y});
                    Switch(hint, true);
                }
            } else {
                Switch(hint, false);
                // Held too long: the press stays a drag from here on, and its release sets no
                // point.
                if (elapsed > kTapMax) isInTapInState = false;
            }
        } else {
            isInTapInState = false;
            Switch(hint, false);
        }
        Pan(t, 0.05f, true);
    } else if (touches.size() == 2) {
        // A second finger ends the tap, so lifting one of the two does not set a point.
        isInTapInState = false;
        const engine::Touch& a = touches[0];
        const engine::Touch& b = touches[1];
        float now2 = engine::Distance(engine::Vector3(a.position, 0.f), engine::Vector3(b.position, 0.f));
        // Rebuilds the previous gap from the deltas. A gap growing from 200 to 300 pixels gives
        // 100 * 0.01 = 1, which narrows the field of view by 1.
        float before = engine::Distance(engine::Vector3(a.position - a.deltaPosition, 0.f),
                                        engine::Vector3(b.position - b.deltaPosition, 0.f));
        Zoom((now2 - before) * 0.01f);
        Pan(a, 0.001f, false);
    }
}
