/*
 * Keeps the navigation markers in step with the game. Start finds the canvas and prepares its
 * panels; from then on Update or LateUpdate, picked by UpdateMode, runs one pass that handles the
 * registered elements first and the panels after them. For an element, the pass takes its world
 * position, screen point and distance to the player and hands them to one rule per display. Those
 * rules share flags stored on the element that remember whether it was in range, so enter and
 * leave events fire on a crossing and not on each frame. The use flags and the minimap profile are
 * shared by the pass, the Enable methods and scene configurations.
 */
#include "missions/QuorvexSystem.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "missions/QVXCompassBarPrefab.hpp"
#include "missions/QVXIndicatorPrefab.hpp"
#include "missions/QVXMinimapPrefab.hpp"
#include "missions/QVXRadarPrefab.hpp"
#include "missions/QuorvexCanvas.hpp"
#include "missions/DamageTextSingle.hpp"
#include "missions/QuorvexElement.hpp"
#include "missions/SubMiniMapInRadarPanelController.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_COMPONENT(QuorvexSystem) {
    using Q = QuorvexSystem;
    // The element list and currentMinimapProfile are not registered here, because they are filled
    // at run time by AddNavigationElement and by the two methods that set a profile.
    Singleton<Q>::ReflectSingleton(r);
    ReflectRuntimeSettings(r);
    r.Field("_isEnabled", &Q::_isEnabled);
    r.Field("doUseNonGamePlayCameraTransform", &Q::doUseNonGamePlayCameraTransform).Field("_playerCamera", &Q::_playerCamera);
    r.Field("doUseNonPlayerTransform", &Q::doUseNonPlayerTransform).Field("_playerController", &Q::_playerController);
    r.Field("RotationReference", &Q::RotationReference).Field("UpdateMode", &Q::UpdateMode);
    r.Field("KeepAliveOnLoad", &Q::KeepAliveOnLoad).Field("doUseSubMiniMapInRadar", &Q::doUseSubMiniMapInRadar);
    r.Field("subMiniMapInRadarPanelController", &Q::subMiniMapInRadarPanelController);
    r.Field("_QuorvexCanvas", &Q::_QuorvexCanvas);
    r.Field("canvas", &Q::canvas).Field("canvasGroup", &Q::canvasGroup);
    r.Method("EnableSystem", &Q::EnableSystem);
    r.Method("EnableRadar", &Q::EnableRadar);
    r.Method("EnableCompassBar", &Q::EnableCompassBar);
    r.Method("EnableIndicators", &Q::EnableIndicators);
    r.Method("EnableMinimap", &Q::EnableMinimap);
    r.Method("EnableMapIntraction", &Q::EnableMapIntraction);
}

namespace {
using engine::Vector3;
using engine::GameObject;

GameObject* ObjectOf(engine::Component* c) { return c ? c->gameObject() : nullptr; }
// Calls SetActive on a real change and accepts null, so the marker rules can call it each frame
// for optional parts such as the height arrows.
void SwitchObject(GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}
void SetIconRotation(engine::Image* icon, float zDegrees) {
    if (!icon) return;
    icon->transform()->SetLocalRotation(engine::Euler({0.f, 0.f, zDegrees}));
}
}  // namespace

// ------------------------------------------------------------------ references

engine::Camera* QuorvexSystem::PlayerCamera() const {
    // With the flag set there is no fallback to the rig: an empty _playerCamera gives null, and
    // the frame pass then stops until a camera is assigned.
    if (doUseNonGamePlayCameraTransform) return _playerCamera.get();
    CM_CameraController* rig = CM_CameraController::Instance();
    return rig ? rig->mainCamera.get() : nullptr;
}

// Looked up anew on each call, so a replaced player is picked up without any notice. As with the
// camera, a set flag with an empty reference gives null.
engine::Transform* QuorvexSystem::PlayerTransform() const {
    PlayerCharacterScriptsContainer* player =
        doUseNonPlayerTransform ? _playerController.get() : PlayerCharacterScriptsContainer::Instance();
    return player ? player->transform() : nullptr;
}

// Gives the heading that the radar, compass strip and minimap turn by: the player's own for
// Controller, the camera's for any other value. Null when that source is missing.
engine::Transform* QuorvexSystem::RotationReferenceTransform() const {
    if (RotationReference == _RotationReference::Controller) return PlayerTransform();
    engine::Camera* cam = PlayerCamera();
    return cam ? cam->transform() : nullptr;
}

// Height is left out on purpose, since the above and below arrows deal with it. From (0, 0, 0) to
// (3, 50, 4) the result is 5.
float QuorvexSystem::HorizontalDistance(const Vector3& a, const Vector3& b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Hides the canvas while the camera or the player is missing, and brings it back once both exist,
// but not against a system that was switched off.
void QuorvexSystem::RefreshPlayerReferences() {
    QuorvexCanvas* c = Canvas();
    if (!c) return;
    if (!PlayerCamera() || !PlayerTransform()) c->EnableCanvas(false);
    else if (_isEnabled && !c->_isEnabled) c->EnableCanvas(true);
}

// ------------------------------------------------------------------ start and switches

void QuorvexSystem::Start() {
    // A canvas assigned in the scene wins over the shared instance.
    if (!_QuorvexCanvas) _QuorvexCanvas = QuorvexCanvas::Instance();
    QuorvexCanvas* c = Canvas();
    if (!c) {
        engine::Log::Error(this, "QuorvexCanvas not found in scene!");
        SetEnabled(false);
        return;
    }
    // Sends the stored flag through the normal switch, so that the canvas state and the
    // missing-reference messages are settled before the panels are prepared.
    EnableSystem(_isEnabled);
    if (useRadar) {
        c->InitRadar();
        // The outer radius must not be smaller than the inner one, because markers between the two
        // are held on the rim. A radius of 50 with a maximum of 40 becomes 50 and 50, which leaves
        // no rim band.
        if (radarMaxRadius < radarRadius) radarMaxRadius = radarRadius;
    } else {
        c->ShowRadar(false);
    }
    if (useCompassBar) c->InitCompassBar();
    else c->ShowCompassBar(false);
    if (useIndicators) c->InitIndicators();
    else c->ShowIndicators(false);
    // The minimap needs both its switch and a profile; without a picture the panel stays hidden.
    if (useMinimap && minimapProfile) c->InitMinimap(minimapProfile.get());
    else c->ShowMinimap(false);
}

void QuorvexSystem::EnableSystem(bool on) {
    _isEnabled = on;
    engine::Report::Note("radar switched", {{"on", on}});
    if (QuorvexCanvas* c = Canvas(); c && c->_isEnabled != on) c->EnableCanvas(on);
    // An assigned _playerCamera counts here even when the flag makes PlayerCamera pass over it, so
    // the error means that neither source has a camera. The player test below works the same way.
    bool hasCamera = PlayerCamera() || _playerCamera;
    bool hasPlayer = PlayerTransform() || _playerController;
    if (!hasCamera) engine::Log::Error(this, "[QuorvexSystem] Player camera unassigned. Assign camera to resume system!");
    if (!hasPlayer) engine::Log::Error(this, "[QuorvexSystem] Player transform unassigned. Assign transform to resume system!");
    // Has to follow the EnableCanvas call above: with the camera or player missing, this turns the
    // canvas off again even though the system was just switched on.
    RefreshPlayerReferences();
    // Without a display canvas the legacy canvas reference still follows the switch.
    if (!Canvas())
        if (engine::Canvas* legacy = canvas.get()) legacy->SetEnabled(on);
}

// The flag gates the work per frame and ShowRadar switches the panel, so both change together
// here. Asking for the current state does nothing. The next three switches follow the same
// pattern.
void QuorvexSystem::EnableRadar(bool on) {
    if (on == useRadar) return;
    useRadar = on;
    if (QuorvexCanvas* c = Canvas()) c->ShowRadar(on);
}
void QuorvexSystem::EnableCompassBar(bool on) {
    if (on == useCompassBar) return;
    useCompassBar = on;
    if (QuorvexCanvas* c = Canvas()) c->ShowCompassBar(on);
}
void QuorvexSystem::EnableIndicators(bool on) {
    if (on == useIndicators) return;
    useIndicators = on;
    if (QuorvexCanvas* c = Canvas()) c->ShowIndicators(on);
}
void QuorvexSystem::EnableMinimap(bool on) {
    if (on == useMinimap) return;
    useMinimap = on;
    if (QuorvexCanvas* c = Canvas()) c->ShowMinimap(on);
}

// The group decides whether anything happens: without it the sorting order is left alone too. A
// missing canvas skips just the sorting order.
void QuorvexSystem::EnableMapIntraction(bool on) {
    engine::CanvasGroup* group = canvasGroup.get();
    if (!group) return;
    if (engine::Canvas* c = canvas.get()) c->sortingOrder = on ? 1 : -1;
    group->interactable = on;
    engine::Report::Note("map interaction", {{"on", on}});
}

void QuorvexSystem::AddNavigationElement(QuorvexElement* element) {
    if (!element) return;
    // A second entry for the same element would place its markers twice and fire OnElementUpdate
    // twice a frame, so a repeated registration is dropped.
    for (auto& e : NavigationElements)
        if (e.get() == element) return;
    NavigationElements.emplace_back(element);
}

// Removing an element that is not in the list does no harm. It may be called from an element's
// listener during a pass, because RefreshElements walks a copy.
void QuorvexSystem::RemoveNavigationElement(QuorvexElement* element) {
    if (!element) return;
    std::erase_if(NavigationElements, [&](const engine::Ref<QuorvexElement>& e) { return e.get() == element; });
}

// A null camera or the one already tracked returns silently. Any other is logged and not stored;
// the canvas visibility is then checked again against the camera in use.
void QuorvexSystem::ChangePlayerCamera(engine::Camera* camera) {
    if (!camera || camera == PlayerCamera()) return;
    engine::Log::Error(this, "Not Allowed To Change Player Camera");
    RefreshPlayerReferences();
}

void QuorvexSystem::ChangePlayerController(engine::GameObject* player) {
    engine::Transform* tracked = PlayerTransform();
    // The tracked value is a transform, so the comparison goes through its game object. With no
    // tracked player, any object passed in is refused with the error.
    if (!player || (tracked && player == tracked->gameObject())) return;
    engine::Log::Error(this, "Not Allowed To Change Player Controller");
    RefreshPlayerReferences();
}

// Sets both profile members together, because RefreshElements tests currentMinimapProfile while
// UpdateMinimapElement reads minimapProfile. currentMinimapProfile is a plain pointer, so the
// profile must outlive its use here. Null clears the profile and hides the minimap.
void QuorvexSystem::SetMinimapProfile(const QVXMapProfile* profile) {
    minimapProfile.asset = profile;
    minimapProfile.name = profile ? profile->MapTexture : std::string();
    currentMinimapProfile = profile;
    if (QuorvexCanvas* c = Canvas()) {
        if (useMinimap && profile) c->InitMinimap(profile);
        else c->ShowMinimap(false);
    }
}

// Each group of settings is applied when its override flag is set; the others keep their present
// values. A null configuration changes nothing.
void QuorvexSystem::ApplySceneConfiguration(const QVXSceneConfiguration* config) {
    if (!config) return;
    QuorvexCanvas* c = Canvas();
    if (config->overrideRadarSettings) {
        // The test compares the new switch with the one in force before CopyRadar runs, so the
        // order of these two lines matters. The three groups below keep the same order.
        if (c && config->useRadar != useRadar) c->ShowRadar(config->useRadar);
        CopyRadar(*config);
    }
    if (config->overrideCompassBarSettings) {
        if (c && config->useCompassBar != useCompassBar) c->ShowCompassBar(config->useCompassBar);
        CopyCompassBar(*config);
    }
    if (config->overrideIndicatorSettings) {
        if (c && config->useIndicators != useIndicators) c->ShowIndicators(config->useIndicators);
        CopyIndicators(*config);
    }
    if (config->overrideMinimapSettings) {
        if (c && config->useMinimap != useMinimap) c->ShowMinimap(config->useMinimap);
        CopyMinimap(*config);
        const QVXMapProfile* profile = config->minimapProfile.get();
        // The canvas gets the profile just when it differs from the last one applied, so moving
        // between scenes that share a map does not set it up again. A null profile counts as a
        // difference too.
        if (profile != currentMinimapProfile) {
            currentMinimapProfile = profile;
            minimapProfile = config->minimapProfile;
            if (c) c->SetMinimapProfile(profile);
        }
    }
}

// ------------------------------------------------------------------ the frame

void QuorvexSystem::Update() {
    // Values other than 0 and 1 match neither this method nor LateUpdate, and the markers would
    // then stay where they are.
    if (UpdateMode == 0) UpdateAllComponents();
}

void QuorvexSystem::LateUpdate() {
    // The default mode. Running after the frame's updates means that positions changed by those
    // updates are already in place when the markers are computed.
    if (UpdateMode == 1) UpdateAllComponents();
}

void QuorvexSystem::UpdateAllComponents() {
    engine::Transform* player = PlayerTransform();
    // RefreshElements uses the camera and the player transform without testing them, so this check
    // has to stay ahead of it.
    if (!_isEnabled || !PlayerCamera() || !player) return;
    RefreshElements();
    engine::Transform* reference = RotationReferenceTransform();
    QuorvexCanvas* c = Canvas();
    if (!c || !reference) return;
    if (useRadar) {
        c->UpdateRadar(*reference, radarMode);
        // Part of the radar branch, so the map inside the radar stops when the radar is off. It
        // takes the same profile, mode and scale as the separate minimap.
        if (doUseSubMiniMapInRadar) {
            if (minimapProfile && subMiniMapInRadarPanelController)
                subMiniMapInRadarPanelController->UpdateMinimap(*reference, minimapMode, *player, *minimapProfile.get(),
                                                                minimapScale);
            else
                engine::Log::Error(this, "Missing References");
        }
    }
    if (useCompassBar) c->UpdateCompassBar(*reference);
    if (useMinimap && minimapProfile) c->UpdateMinimap(*reference, minimapMode, *player, *minimapProfile.get(), minimapScale);
    // Reached once in 30 frames, and just when the pass got this far, so the figures stay at their
    // last values while the system is off or lacks a reference.
    if (engine::Time::frameCount() % 30 == 0) Report();
}

void QuorvexSystem::Report() const {
    int radar = 0, minimap = 0, compass = 0, indicators = 0;
    for (const auto& ref : NavigationElements) {
        const QuorvexElement* e = ref.get();
        if (!e) continue;
        // Tests the marker's own switch, not its parents', so a marker inside a hidden panel still
        // counts as shown. A missing marker counts as 0.
        auto shown = [](const auto& marker) { return marker && marker->gameObject()->activeSelf() ? 1 : 0; };
        radar += shown(e->Radar);
        minimap += shown(e->Minimap);
        compass += shown(e->CompassBar);
        indicators += shown(e->Indicator);
    }
    engine::Report::Game()["navigation"] = {{"elements", NavigationElements.size()}, {"radarMarkers", radar},
                                            {"minimapMarkers", minimap}, {"compassMarkers", compass},
                                            {"indicators", indicators}, {"radarOn", useRadar},
                                            {"minimap", minimapProfile ? minimapProfile.name : std::string()}};
}

void QuorvexSystem::RefreshElements() {
    QuorvexCanvas* c = Canvas();
    if (!c || NavigationElements.empty()) return;
    engine::Camera* cam = PlayerCamera();
    Vector3 playerPos = PlayerTransform()->position();
    // A copy: an element's listeners may add or remove elements.
    std::vector<engine::Ref<QuorvexElement>> elements = NavigationElements;
    for (auto& ref : elements) {
        QuorvexElement* e = ref.get();
        if (!e) continue;
        // An inactive element has its markers hidden on each pass and gets no OnElementUpdate
        // call.
        if (!e->IsActive) {
            e->HideAllMarkers();
            continue;
        }
        Vector3 world = e->transform()->position();
        // The z value matters as much as x and y: the compass and indicator rules read a positive
        // z as in front of the camera.
        Vector3 screen = cam->WorldToShownScreenPoint(world);
        float d = HorizontalDistance(world, playerPos);
        // The rules dereference their marker at once, so the null tests on this line and the next
        // three are needed.
        if (useRadar && e->Radar) UpdateRadarElement(*e, d);
        if (useCompassBar && e->CompassBar) UpdateCompassBarElement(*e, screen, d);
        if (useIndicators && e->Indicator) UpdateIndicatorElement(*e, screen, d);
        if (useMinimap && e->Minimap && currentMinimapProfile) UpdateMinimapElement(*e, d);
        // Fired after the markers are placed, and also for an element that has no markers at all.
        e->OnElementUpdate.Invoke(world, screen, d);
    }
}

// ------------------------------------------------------------------ marker helpers

void QuorvexSystem::ScaleMarker(QVXPrefab& marker, bool on, float v, float D, float m) {
    // When switched off, the marker keeps its last scale; nothing sets it back to 1. Here v is the
    // measured distance, D the width of the band and m the minimum value.
    if (!on) return;
    float s = QuorvexExtensions::BandValue(v, D, m);
    marker.transform()->SetLocalScale({s, s, 1.f});
}

void QuorvexSystem::FadeMarker(QVXPrefab& marker, bool on, float v, float D, float m) {
    if (!on || !marker.PrefabCanvasGroup) return;
    marker.PrefabCanvasGroup->alpha = QuorvexExtensions::BandValue(v, D, m);
}

// ------------------------------------------------------------------ radar

void QuorvexSystem::UpdateRadarElement(QuorvexElement& e, float d) {
    // Checked again although the frame pass has done so, because this rule is public and can be
    // called on its own.
    engine::Transform* player = PlayerTransform();
    if (!PlayerCamera() || !player) return;
    QVXRadarPrefab& marker = *e.Radar;
    GameObject* markerObject = marker.gameObject();
    // Returns before the range flag is touched, so a hidden element fires no enter or leave events
    // for the radar.
    if (e.hideInRadar) {
        e.SetMarkerShown(markerObject, NavigationElementType::Radar, false);
        return;
    }
    // Zoom widens the covered ground. With radius 50, maximum 75 and zoom 2, a marker moves freely
    // up to 100, sits on the rim up to 150 and is hidden beyond that.
    const float R = radarRadius * radarZoom;
    float c = d;
    if (d > R) {
        if (e.IsInRadarRadius) {
            e.IsInRadarRadius = false;
            e.OnLeaveRadius.Invoke(&e, NavigationElementType::Radar);
        }
        // An element that ignores the radius skips this exit and stays on the rim at any distance,
        // though its leave event has fired.
        if (d > radarMaxRadius * radarZoom && !e.ignoreRadarRadius) {
            e.SetMarkerShown(markerObject, NavigationElementType::Radar, false);
            return;
        }
        c = R;
    } else if (!e.IsInRadarRadius) {
        e.IsInRadarRadius = true;
        e.OnEnterRadius.Invoke(&e, NavigationElementType::Radar);
    }
    // The marker's frame stays upright while the disc turns; its icon shows the object's heading.
    marker.transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    float elementHeading = e.transform()->eulerAngles().y;
    if (!e.rotateWithGameObject) {
        SetIconRotation(marker.Icon.get(), 0.f);
    } else if (radarMode == RadarModes::RotateRadar) {
        // On a turning radar the icon shows the heading relative to the reference: with the
        // reference at 90 and the element at 120 degrees the icon gets -30. On a fixed radar the
        // same element gets -120.
        engine::Transform* ref = RotationReferenceTransform();
        float h = ref ? ref->eulerAngles().y : 0.f;
        SetIconRotation(marker.Icon.get(), h - elementHeading);
    } else {
        SetIconRotation(marker.Icon.get(), -elementHeading);
    }
    // The room left before the outer radius: maximum 75 and distance 60 give 15. Elements that
    // ignore the radius are kept out of scaling and fading below, since their value could fall far
    // below zero.
    float v = radarMaxRadius - d;
    ScaleMarker(marker, useRadarScaling && !e.ignoreRadarScaling && !e.ignoreRadarRadius, v, radarScaleDistance, radarMinScale);
    FadeMarker(marker, useRadarFading && !e.ignoreRadarFading && !e.ignoreRadarRadius, v, radarFadeDistance, radarMinFade);
    e.SetMarkerShown(markerObject, NavigationElementType::Radar, true);

    Vector3 offset = e.transform()->position() - player->position();
    // World x and z become the disc's x and y with no heading applied, as the disc itself does the
    // turning. An element right on top of the player gets a zero direction instead of a division
    // by zero, which puts its marker in the centre.
    engine::Vector2 dir(offset.x, offset.z);
    float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    dir = len > 1e-5f ? dir / len : engine::Vector2(0, 0);
    QuorvexCanvas* canvas = Canvas();
    engine::RectTransform* container = canvas ? canvas->Radar.ElementContainer.get() : nullptr;
    float containerRadius = 0.f;
    if (container) {
        engine::Rect r = container->rect();
        // With a centred pivot the rectangle's corner lies half its size from the middle, so the
        // smaller of the two values is the radius of the largest circle that fits.
        containerRadius = std::min(std::fabs(r.x), std::fabs(r.y));
    }
    float markerRadius = marker.PrefabRect ? marker.PrefabRect->rect().width * 0.5f : 0.f;
    // The marker's own radius is taken off so that it touches the rim from inside. With R 100,
    // distance 25, container radius 100 and marker width 20, the marker sits 0.25 * 90 = 22.5
    // units from the centre. A zero R puts it in the centre.
    float k = R > 0.f ? c / R : 0.f;
    if (marker.PrefabRect) marker.PrefabRect->anchoredPosition = dir * (k * (containerRadius - markerRadius));

    bool inside = e.IsInRadarRadius;
    bool above = false, below = false;
    // Markers held on the rim get no height arrows. Both limits are positive distances and an
    // exact match shows no arrow: with limits of 5, an offset of 6 shows the upper arrow and -6
    // the lower.
    if (useRadarHeightSystem && e.useRadarHeightSystem && inside) {
        above = offset.y > radarDistanceAbove;
        below = offset.y < -radarDistanceBelow;
    }
    SwitchObject(marker.ArrowAbove.get(), above);
    SwitchObject(marker.ArrowBelow.get(), below);
}

// ------------------------------------------------------------------ compass strip

void QuorvexSystem::UpdateCompassBarElement(QuorvexElement& e, const Vector3& p, float d) {
    QVXCompassBarPrefab& marker = *e.CompassBar;
    GameObject* markerObject = marker.gameObject();
    if (e.hideInCompassBar) {
        e.SetMarkerShown(markerObject, NavigationElementType::CompassBar, false);
        return;
    }
    // An element that ignores the radius counts as inside at any distance, so it gets its enter
    // event even when far away.
    if (d <= compassBarRadius || e.ignoreCompassBarRadius) {
        if (!e.IsInCompassBarRadius) {
            e.IsInCompassBarRadius = true;
            e.OnEnterRadius.Invoke(&e, NavigationElementType::CompassBar);
        }
        // Behind the camera the marker is hidden but the range flag stays set, so turning away
        // from an element fires no leave event.
        if (p.z > 0.f) {
            if (engine::Text* text = marker.DistanceText.get()) {
                SwitchObject(text->gameObject(), e.useCompassBarDistanceText);
                text->text = FormatWhole(e.compassBarDistanceTextFormat, d);
            }
            e.SetMarkerShown(markerObject, NavigationElementType::CompassBar, true);
            QuorvexCanvas* canvas = Canvas();
            engine::RectTransform* container = canvas ? canvas->CompassBar.ElementContainer.get() : nullptr;
            // Just the horizontal place comes from the screen point; the height is that of the
            // strip's container.
            if (marker.PrefabRect && container) marker.PrefabRect->SetPosition({p.x, container->position().y});
        } else {
            e.SetMarkerShown(markerObject, NavigationElementType::CompassBar, false);
        }
        return;
    }
    e.SetMarkerShown(markerObject, NavigationElementType::CompassBar, false);
    if (e.IsInCompassBarRadius) {
        e.IsInCompassBarRadius = false;
        e.OnLeaveRadius.Invoke(&e, NavigationElementType::CompassBar);
    }
}

// ------------------------------------------------------------------ indicators

namespace {
struct ScreenBox {
    float x0, y0, x1, y1;
    bool Overlaps(const ScreenBox& o) const {
        // Boxes must share more than half a pixel on both axes, so neighbours that merely touch do
        // not count. One ending at x 100 and one starting at 99.7 are apart.
        return std::min(x1, o.x1) - std::max(x0, o.x0) > 0.5f && std::min(y1, o.y1) - std::max(y0, o.y0) > 0.5f;
    }
};

// Takes the extremes of the four corners, so a rotated rectangle gives the upright box around it.
ScreenBox BoxOf(const engine::RectTransform& rect) {
    Vector3 c[4];
    rect.GetWorldCorners(c);
    ScreenBox b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vector3& p : c) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
}

// The transform itself counts as below root. With a null root the answer is false, so HudBoxes
// then leaves out no graphic as a marker.
bool IsBelow(const engine::Transform* t, const engine::Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

// What the HUD shows now and an off-screen indicator must leave uncovered: every drawn picture or
// word on a screen canvas, but full-screen panels (a modal covers the arrow anyway), the
// navigation's own markers, and what moves about the middle (the reticle, damage numbers).
std::vector<ScreenBox> HudBoxes(const engine::Transform* markers, float W, float H) {
    std::vector<ScreenBox> out;
    UIObjectsContainer* hud = UIObjectsContainer::Instance();
    const engine::Graphic* reticle = hud ? hud->aimImage.get() : nullptr;
    for (engine::Graphic* g : engine::FindObjectsOfType<engine::Graphic>()) {
        // Nearly transparent graphics cover nothing a player could read, so they do not push an
        // indicator away.
        if (!g->isActiveAndEnabled() || g->EffectiveColor().a < 0.05f) continue;
        engine::RectTransform* rect = g->rectTransform();
        engine::Canvas* canvas = g->canvas();
        if (!rect || !canvas || canvas->renderMode == engine::RenderMode::WorldSpace) continue;
        if (IsBelow(g->transform(), markers) || g->GetComponentInParent<DamageTextSingle>()) continue;
        if (auto* words = dynamic_cast<engine::Text*>(g); words && words->text.empty()) continue;
        if (reticle && g == reticle) continue;
        ScreenBox b = BoxOf(*rect);
        // Over a quarter of the screen counts as a full panel. At 1920 by 1080 the limit is 518400
        // square pixels: 960 by 600 is left out, 960 by 540 is kept.
        if ((b.x1 - b.x0) * (b.y1 - b.y0) > 0.25f * W * H) continue;
        out.push_back(b);
    }
    return out;
}

// The marker's box on screen: its own rectangle and every shown part of it (the distance text).
ScreenBox MarkerBox(QVXIndicatorPrefab& marker) {
    // Starts inside out so that the first real box replaces it. If no part is active it stays that
    // way, and KeepIndicatorClear takes x0 > x1 as nothing to place.
    ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
    for (engine::RectTransform* r : marker.gameObject()->GetComponentsInChildren<engine::RectTransform>()) {
        if (!r->gameObject()->activeInHierarchy()) continue;
        ScreenBox b = BoxOf(*r);
        box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
    }
    return box;
}
}  // namespace

// An indicator slides in toward the middle of the screen, along its own direction, until it covers
// nothing of the HUD (the stars, the buttons, the radar): an arrow on the border, and a marker over
// a place that lies behind the HUD (the HUD stays readable; the marker shows just inside it).
void QuorvexSystem::KeepIndicatorClear(QVXIndicatorPrefab& marker, float x, float y) {
    if (!marker.PrefabRect) return;
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    engine::Transform* container = nullptr;
    if (QuorvexCanvas* c = Canvas(); c && c->Indicator.ElementContainer) container = c->Indicator.ElementContainer->transform();
    // Walking the graphics of the whole scene is costly, so the first indicator of a frame does it
    // and the others in that frame reuse the boxes.
    if (hudBoxesFrame_ != engine::Time::frameCount()) {
        hudBoxesFrame_ = engine::Time::frameCount();
        hudBoxes_.clear();
        std::vector<ScreenBox> boxes = HudBoxes(container, W, H);
        // The navigation's own panels whole: their markers come and go inside them.
        if (QuorvexCanvas* c = Canvas())
            for (engine::GameObject* panel : {c->Radar.Panel.get(), c->CompassBar.Panel.get(), c->Minimap.Panel.get()})
                if (panel && panel->activeInHierarchy())
                    if (auto* rect = panel->GetComponent<engine::RectTransform>()) boxes.push_back(BoxOf(*rect));
        // Stored as plain arrays because ScreenBox is local to this source file and the header
        // cannot name it.
        for (const ScreenBox& b : boxes) hudBoxes_.push_back({b.x0, b.y0, b.x1, b.y1});
    }
    // Measured with the marker already standing at (x, y); the shifts below are relative to that
    // place, so the caller must set the position first.
    const ScreenBox at = MarkerBox(marker);
    if (at.x0 > at.x1) return;
    const float cx = W / 2.f, cy = H / 2.f;
    constexpr int kSteps = 45;  // 2 % of the way each, to a tenth of it from the middle
    for (int step = 0; step <= kSteps; ++step) {
        const float t = 1.f - step * 0.02f;
        // With the middle at x 960 and the marker at 1860, step 10 gives t = 0.8, a new x of 1680
        // and a shift of -180. The box is shifted by the same amount rather than measured again.
        const float dx = (cx + (x - cx) * t) - x, dy = (cy + (y - cy) * t) - y;
        const ScreenBox moved{at.x0 + dx, at.y0 + dy, at.x1 + dx, at.y1 + dy};
        const bool clear = std::none_of(hudBoxes_.begin(), hudBoxes_.end(), [&](const std::array<float, 4>& b) {
            return moved.Overlaps({b[0], b[1], b[2], b[3]});
        });
        // Step 0 leaves a marker that covers nothing where it is. The last step is accepted even
        // if something is still covered, so the search ends with a position in either case.
        if (clear || step == kSteps) {
            marker.PrefabRect->SetPosition({x + dx, y + dy});
            return;
        }
    }
}

void QuorvexSystem::UpdateIndicatorElement(QuorvexElement& e, const Vector3& screen, float d) {
    QVXIndicatorPrefab& marker = *e.Indicator;
    GameObject* markerObject = marker.gameObject();
    constexpr auto kType = NavigationElementType::Indicator;
    if (!useIndicators || !e.showIndicator) {
        e.SetMarkerShown(markerObject, kType, false);
        return;
    }
    if (d > indicatorRadius && !e.ignoreIndicatorRadius) {
        e.SetMarkerShown(markerObject, kType, false);
        if (e.IsInIndicatorRadius) {
            e.IsInIndicatorRadius = false;
            e.OnLeaveRadius.Invoke(&e, kType);
        }
        return;
    }
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    Vector3 p = screen;
    // The point must lie in front of the camera and strictly within the screen; one exactly on the
    // border is handled as off-screen.
    bool visible = p.z > 0.f && p.x > 0.f && p.x < W && p.y > 0.f && p.y < H;
    float x = p.x, y = p.y;
    if (!visible) {
        if (!useOffscreenIndicators || !e.showOffscreenIndicator) {
            e.SetMarkerShown(markerObject, kType, false);
            return;
        }
        // A point behind the camera projects mirrored through the middle of the screen, so it is
        // flipped back or the arrow would point the wrong way. At width 1920, x 500 becomes 1420.
        if (p.z < 0.f) {
            p.x = W - p.x;
            p.y = H - p.y;
        }
        float cx = W / 2.f, cy = H / 2.f;
        // Measured from straight up, so that the same angle can turn the pointer at the end of
        // this block. The slope m equals rise over run: a target at 45 degrees up and right gives
        // a = -45 degrees and m = 1.
        float a = std::atan2(p.y - cy, p.x - cx) - engine::Mathf::PI / 2.f;
        float s = std::sin(a), k = std::cos(a);
        float m = k / (-s);
        // The margin is a share of the shorter half of the screen, the same on all sides. At 1920
        // by 1080 a border of 0.1 gives 54 pixels, so bx is 906 and by is 486.
        float margin = std::min(cx, cy) * std::clamp(indicatorOffscreenBorder, 0.f, 1.f);
        float bx = cx - margin, by = cy - margin;
        // Tries the top or bottom border first and moves to a side border if x runs past it,
        // keeping the slope. With m = 0.2, y 486 gives x 2430, which is beyond 906, so the point
        // becomes (906, 181.2).
        y = k > 0.f ? by : -by;
        x = y / m;
        if (x > bx) {
            x = bx;
            y = m * bx;
        } else if (x < -bx) {
            x = -bx;
            y = -m * bx;
        }
        x += cx;
        y += cy;
        if (marker.OffscreenPointer)
            marker.OffscreenPointer->transform()->SetLocalRotation(engine::Euler({0.f, 0.f, a * engine::Mathf::Rad2Deg}));
    }
    bool showText = e.useIndicatorDistanceText && (visible || e.showOffscreenIndicatorDistance);
    if (engine::Text* on = marker.OnscreenDistanceText.get()) {
        SwitchObject(on->gameObject(), showText && visible);
        if (visible) on->text = FormatWhole(e.indicatorOnscreenDistanceTextFormat, d);
    }
    if (engine::Text* off = marker.OffscreenDistanceText.get()) {
        SwitchObject(off->gameObject(), showText && !visible);
        if (!visible) off->text = FormatWhole(e.indicatorOffscreenDistanceTextFormat, d);
    }
    SwitchObject(ObjectOf(marker.OnscreenRect.get()), visible);
    SwitchObject(ObjectOf(marker.OffscreenRect.get()), !visible);
    // Placed before the marker is shown and measured, because KeepIndicatorClear works from this
    // position.
    if (marker.PrefabRect) marker.PrefabRect->SetPosition({x, y});
    // The band value here is the distance from the player itself, not the room left to an outer
    // edge as on the radar and the minimap.
    ScaleMarker(marker, useIndicatorScaling && !e.ignoreIndicatorScaling, d, indicatorScaleRadius, indicatorMinScale);
    FadeMarker(marker, useIndicatorFading && !e.ignoreIndicatorFading, d, indicatorFadeRadius, indicatorMinFade);
    // Zero or less turns the rule off. With a hide distance of 5, an element 3 away has its marker
    // hidden but still counts as in range, so its enter event can fire below.
    bool show = indicatorHideDistance <= 0.f || d > indicatorHideDistance || e.ignoreIndicatorHideDistance;
    e.SetMarkerShown(markerObject, kType, show);
    // Comes after SetMarkerShown and the text switches, as MarkerBox counts active parts alone.
    if (show) KeepIndicatorClear(marker, x, y);
    if (!e.IsInIndicatorRadius) {
        e.IsInIndicatorRadius = true;
        e.OnEnterRadius.Invoke(&e, kType);
    }
}

// ------------------------------------------------------------------ minimap

void QuorvexSystem::UpdateMinimapElement(QuorvexElement& e, float d) {
    engine::Transform* player = PlayerTransform();
    if (!PlayerCamera() || !player) return;
    QVXMinimapPrefab& marker = *e.Minimap;
    GameObject* markerObject = marker.gameObject();
    constexpr auto kType = NavigationElementType::Minimap;
    if (e.hideInMinimap) {
        e.SetMarkerShown(markerObject, kType, false);
        return;
    }
    if (d > minimapRadius) {
        if (e.IsInMinimapRadius) {
            e.IsInMinimapRadius = false;
            e.OnLeaveRadius.Invoke(&e, kType);
        }
        // The leave event above has fired by now even for an element that ignores the radius; that
        // setting just keeps its marker on the map.
        if (!e.ignoreMinimapRadius) {
            e.SetMarkerShown(markerObject, kType, false);
            return;
        }
    } else if (!e.IsInMinimapRadius) {
        e.IsInMinimapRadius = true;
        e.OnEnterRadius.Invoke(&e, kType);
    }
    SetIconRotation(marker.Icon.get(), e.rotateWithGameObjectMM ? -e.transform()->eulerAngles().y : 0.f);
    float v = minimapRadius - d;
    ScaleMarker(marker, useMinimapScaling && !e.ignoreMinimapScaling && !e.ignoreMinimapRadius, v, minimapScaleDistance,
                minimapMinScale);
    FadeMarker(marker, useMinimapFading && !e.ignoreMinimapFading && !e.ignoreMinimapRadius, v, minimapFadeDistance,
               minimapMinFade);
    e.SetMarkerShown(markerObject, kType, true);

    const QVXMapProfile* profile = minimapProfile.get();
    engine::Vector2 unit = profile ? QuorvexExtensions::GetMapUnitScale(*profile) : engine::Vector2(1, 1);
    Vector3 offset = e.transform()->position() - player->position();
    // Converts metres on the ground into units on the map, with world z becoming map y. An offset
    // of 10 and 20 at unit scale 2 and map scale 1.5 gives (30, 60).
    Vector3 q(offset.x * unit.x * minimapScale, offset.z * unit.y * minimapScale, 0.f);
    if (minimapMode == MinimapModes::RotateMinimap) q = TurnByPlayerHeading(q, *player);
    QuorvexCanvas* canvas = Canvas();
    engine::RectTransform* container = canvas ? canvas->Minimap.ElementContainer.get() : nullptr;
    Vector3 clamped = q;
    if (container) {
        engine::Rect r = container->rect();
        // Markers beyond the visible map are held at its border, each axis on its own, so a far
        // one can end up in a corner.
        clamped.x = std::clamp(q.x, r.x, r.xMax());
        clamped.y = std::clamp(q.y, r.y, r.yMax());
    }
    clamped.z = 0.f;
    // Compares squared lengths with a small tolerance, which amounts to 0.00001 units, so that
    // rounding does not count as leaving the map.
    bool outOfBounds = engine::SqrMagnitude(clamped - q) >= 1e-10f;
    if (marker.PrefabRect) marker.PrefabRect->anchoredPosition = {clamped.x, clamped.y};
    bool above = false, below = false;
    // A marker held at the border no longer shows the element's real place, so it gets no height
    // arrows.
    if (useMinimapHeightSystem && e.useMinimapHeightSystem && e.IsInMinimapRadius && !outOfBounds) {
        above = offset.y > minimapDistanceAbove;
        below = offset.y < -minimapDistanceBelow;
    }
    SwitchObject(marker.ArrowAbove.get(), above);
    SwitchObject(marker.ArrowBelow.get(), below);
}
