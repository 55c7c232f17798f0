/*
 * Shows the navigation panels and turns world headings and positions into rotations, texture
 * offsets and map shifts. The Init methods check a panel's references before showing it, and the
 * minimap one also rebuilds the map images from a profile. The Update methods then take a
 * reference transform, whose yaw drives the radar, compass and minimap. They check the references
 * they need themselves, so a call on an incomplete panel does no harm to the others.
 */
#include "missions/QuorvexCanvas.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Sprites.hpp"
#include "core/scene/GamePictures.hpp"
#include "missions/QuorvexSystem.hpp"

#include <cmath>

SKY_DEFINE_RECORD(_RadarReferences) {
    using R = _RadarReferences;
    r.Field("Panel", &R::Panel).Field("Radar", &R::Radar).Field("PlayerIndicator", &R::PlayerIndicator);
    r.Field("ElementContainer", &R::ElementContainer);
}
SKY_DEFINE_RECORD(_CompassBarReferences) {
    using R = _CompassBarReferences;
    r.Field("Panel", &R::Panel).Field("Compass", &R::Compass).Field("ElementContainer", &R::ElementContainer);
}
SKY_DEFINE_RECORD(_IndicatorReferences) {
    r.Field("Panel", &_IndicatorReferences::Panel).Field("ElementContainer", &_IndicatorReferences::ElementContainer);
}
SKY_DEFINE_RECORD(_MinimapReferences) {
    using R = _MinimapReferences;
    r.Field("Panel", &R::Panel).Field("MapMaskImage", &R::MapMaskImage).Field("MapContainer", &R::MapContainer);
    r.Field("PlayerIndicator", &R::PlayerIndicator).Field("ElementContainer", &R::ElementContainer);
}

SKY_DEFINE_COMPONENT(QuorvexCanvas) {
    using C = QuorvexCanvas;
    Singleton<C>::ReflectSingleton(r);
    r.Field("Radar", &C::Radar).Field("CompassBar", &C::CompassBar).Field("Indicator", &C::Indicator);
    r.Field("Minimap", &C::Minimap).Field("_isEnabled", &C::_isEnabled).Field("_QuorvexSystem", &C::_QuorvexSystem);
}

namespace {
void Switch(engine::GameObject* go, bool on) {
    // Compares with the object's own active flag, so repeated requests for the same state do
    // nothing.
    if (go && go->activeSelf() != on) go->SetActive(on);
}
engine::Vector3 Euler(const engine::Transform& t) { return t.eulerAngles(); }
}  // namespace

void QuorvexCanvas::Awake() {
    Singleton<QuorvexCanvas>::Awake();
    GamePictures::Install();
}

void QuorvexCanvas::Start() {
    if (!_QuorvexSystem) _QuorvexSystem = QuorvexSystem::Instance();
    if (QuorvexSystem* s = _QuorvexSystem.get(); s && s->KeepAliveOnLoad) {
        // Detached first, because a child would still go down with its parent when the old scene
        // unloads.
        transform()->SetParent(nullptr);
        engine::DontDestroyOnLoad(gameObject());
    }
}

void QuorvexCanvas::EnableCanvas(bool on) {
    if (on == _isEnabled) return;
    _isEnabled = on;
    Switch(gameObject(), on);
}

// The Init methods call this and then return false without touching their own panel; panels shown
// earlier stay as they are.
void QuorvexCanvas::ReferencesMissing(const char* part) {
    engine::Log::Error(this, std::string(part) + " references are missing! Please assign them on the QuorvexCanvas component.");
    SetEnabled(false);
}

bool QuorvexCanvas::InitRadar() {
    // PlayerIndicator is not required: UpdateRadar checks it and turns the disc alone when it is
    // unset.
    if (!Radar.Panel || !Radar.Radar || !Radar.ElementContainer) {
        ReferencesMissing("Radar");
        return false;
    }
    ShowRadar(true);
    return true;
}

bool QuorvexCanvas::InitCompassBar() {
    if (!CompassBar.Panel || !CompassBar.Compass || !CompassBar.ElementContainer) {
        ReferencesMissing("Compass Bar");
        return false;
    }
    ShowCompassBar(true);
    return true;
}

bool QuorvexCanvas::InitIndicators() {
    if (!Indicator.Panel || !Indicator.ElementContainer) {
        ReferencesMissing("Indicator");
        return false;
    }
    ShowIndicators(true);
    return true;
}

// The references are checked before anything is removed, so a failed check leaves the earlier
// images in place. A null profile still clears them, but returns false and leaves the panel's
// visibility alone.
bool QuorvexCanvas::InitMinimap(const QVXMapProfile* profile) {
    if (!Minimap.Panel || !Minimap.MapMaskImage || !Minimap.MapContainer || !Minimap.ElementContainer) {
        ReferencesMissing("Minimap");
        return false;
    }
    // The images of an earlier profile go: otherwise every scene that applies its profile would
    // stack one more map under the container.
    for (auto& old : minimapImages_)
        if (engine::GameObject* go = old.get()) engine::Destroy(go);
    minimapImages_.clear();
    if (!profile) return false;
    Minimap.MapMaskImage->color = profile->MapBackground;
    engine::Transform* container = Minimap.MapContainer->transform();
    auto makeImage = [&](const std::string& name, const std::string& sprite, bool enabled) {
        engine::GameObject* go = engine::Runtime::Get().CreateObject(name, container->gameObject());
        go->AddComponent<engine::RectTransform>();
        auto* image = go->AddComponent<engine::Image>();
        image->sprite = sprite;
        image->preserveAspect = true;
        image->raycastTarget = false;
        // Has to follow the sprite assignment, since the native size is taken from the sprite.
        image->SetNativeSize();
        // A disabled layer is built all the same, only inactive, so it can be switched on later
        // through its instance.
        if (!enabled) go->SetActive(false);
        minimapImages_.emplace_back(go);
        return go;
    };
    makeImage(profile->MapTexture, profile->MapTexture, true);
    int counter = 0;
    // Runs backwards so that the first listed layer is created last and, with UI siblings drawn in
    // order, lies on top. A layer without a sprite is skipped and uses up no number: for A, B, C
    // with B empty, the objects are C_Layer_0 and then A_Layer_1.
    for (auto it = profile->CustomLayers.rbegin(); it != profile->CustomLayers.rend(); ++it) {
        if (it->sprite.empty()) continue;
        it->instance = makeImage(it->name + "_Layer_" + std::to_string(counter++), it->sprite, it->enabled);
    }
    ShowMinimap(true);
    return true;
}

void QuorvexCanvas::ShowRadar(bool on) { Switch(Radar.Panel.get(), on); }
void QuorvexCanvas::ShowCompassBar(bool on) { Switch(CompassBar.Panel.get(), on); }
void QuorvexCanvas::ShowIndicators(bool on) { Switch(Indicator.Panel.get(), on); }
void QuorvexCanvas::ShowMinimap(bool on) { Switch(Minimap.Panel.get(), on); }

// Null only hides the panel and keeps the images already built, whereas passing null to
// InitMinimap would remove them.
void QuorvexCanvas::SetMinimapProfile(const QVXMapProfile* profile) {
    if (profile) InitMinimap(profile);
    else ShowMinimap(false);
}

float QuorvexCanvas::HeadingOf(const engine::Vector3& forward) {
    engine::Vector3 flat(forward.x, 0.f, forward.z);
    // A vector pointing straight up or down has no heading and counts as 0.
    if (engine::Magnitude(flat) <= 0.f) return 0.f;
    float angle = engine::Angle(engine::Vector3(0, 0, 1), flat);
    // Angle gives 0 to 180 without a side, so the sign of x picks the half. Forward (1, 0, 0)
    // gives 90; (-1, 0, 0) also measures 90 and becomes 360 - 90 = 270.
    return forward.x < 0.f ? 360.f - angle : angle;
}

void QuorvexCanvas::UpdateRadar(const engine::Transform& reference, RadarModes mode) {
    if (!Radar.Radar || !Radar.Panel) return;
    engine::Vector3 e = Euler(*Radar.Panel->transform());
    float h = reference.eulerAngles().y;
    engine::Transform* disc = Radar.Radar->transform();
    engine::RectTransform* arrow = Radar.PlayerIndicator.get();
    // Either the arrow turns or the disc does, and the other is lined up with the panel to undo a
    // turn left from the other mode. The signs are opposite: at heading 90 the arrow gets z -90,
    // while in the other mode the disc gets z +90.
    if (mode == RadarModes::RotatePlayer) {
        disc->SetRotation(Radar.Panel->transform()->rotation());
        if (arrow) arrow->transform()->SetEulerAngles({e.x, e.y, -h});
    } else {
        disc->SetEulerAngles({e.x, e.y, h});
        if (arrow) arrow->transform()->SetRotation(Radar.Panel->transform()->rotation());
    }
}

void QuorvexCanvas::UpdateCompassBar(const engine::Transform& reference) {
    if (engine::RawImage* strip = CompassBar.Compass.get()) {
        float h = reference.eulerAngles().y;
        // The window is one full texture wide and its middle lies at h / 360. Heading 0 starts it
        // at -0.5, centred on 0; heading 90 starts it at -0.25, centred on 0.25. The start goes
        // below 0 for headings under 180, so the texture has to repeat.
        strip->uvRect = engine::Rect(h / 360.f - 0.5f, 0.f, 1.f, 1.f);
    }
    CompassBarCurrentDegrees = HeadingOf(reference.forward());
}

// Facing +X, forward is (1, 0, 0) and right is (0, 0, -1), so the offset (10, 0) becomes (0, 10):
// what lies ahead of the player ends up at the top.
engine::Vector3 TurnByPlayerHeading(const engine::Vector3& q, const engine::Transform& player) {
    engine::Vector3 r = player.right(), f = player.forward();
    return {q.x * r.x - q.y * f.x, q.y * f.z - q.x * r.z, 0.f};
}

void QuorvexCanvas::UpdateMinimap(const engine::Transform& reference, MinimapModes mode, const engine::Transform& player,
                                  const QVXMapProfile& profile, float scale) {
    if (!Minimap.MapContainer || !Minimap.Panel) return;
    engine::Transform* panel = Minimap.Panel->transform();
    engine::Vector3 e = Euler(*panel);
    float h = reference.eulerAngles().y;
    engine::Transform* container = Minimap.MapContainer->transform();
    if (mode == MinimapModes::RotateMinimap) container->SetEulerAngles({e.x, e.y, h});
    else container->SetRotation(panel->rotation());
    if (engine::RectTransform* arrow = Minimap.PlayerIndicator.get()) {
        if (mode == MinimapModes::RotatePlayer) arrow->transform()->SetEulerAngles({e.x, e.y, -h});
        else arrow->transform()->SetRotation(panel->rotation());
    }
    engine::Vector2 unit = QuorvexExtensions::GetMapUnitScale(profile);
    engine::Vector3 c = profile.MapBounds.center, p = player.position();
    // Moves the map opposite to the player, so that his place on it stays at the anchor; world z
    // becomes map y. The container is scaled below, so the offset needs the same scale: centre
    // 100, player at 40, unit 2 and scale 1.5 give (100 - 40) * 2 * 1.5 = 180.
    engine::Vector3 q((c.x - p.x) * unit.x * scale, (c.z - p.z) * unit.y * scale, 0.f);
    // The container's own rotation does not turn its anchored position, so the offset has to be
    // turned separately.
    if (mode == MinimapModes::RotateMinimap) q = TurnByPlayerHeading(q, player);
    Minimap.MapContainer->anchoredPosition = engine::Vector2(q.x, q.y);
    container->SetLocalScale({scale, scale, 1.f});
}
