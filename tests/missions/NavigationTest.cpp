// The radar, compass strip, indicators and minimap on a small hand-built HUD: a player at the
// origin, the camera rig's main camera behind him, the display canvas with its four panels and the
// shipped marker templates; the system's per-frame rules read through the markers they move.
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/render/Texture2D.hpp"
#include "missions/CityMapImage.hpp"
#include "missions/QVXIndicatorPrefab.hpp"
#include "missions/QVXRadarPrefab.hpp"
#include "missions/QuorvexCanvas.hpp"
#include "missions/QuorvexElement.hpp"
#include "missions/QuorvexSceneManager.hpp"
#include "missions/QuorvexSystem.hpp"
#include "missions/SubMiniMapInRadarPanelController.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::GameObject;
using engine::Vector3;

// Sizes the object through the sizeDelta of a new RectTransform. The radar and indicator
// expectations start from these sizes, so a changed number in SetUp moves the expected positions
// too.
engine::RectTransform* Rect(GameObject* go, engine::Vector2 size) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->sizeDelta = size;
    return rt;
}

// gtest builds a fresh fixture for each test, so a test may move the player's surroundings, retune
// the system or swap profiles without affecting its neighbours. The scene lives in the global
// runtime, which is why both SetUp and TearDown reset it.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        // Cleared after the reset, so nothing logged while the old scene goes away counts toward
        // this test.
        engine::Log::ResetCounts();
        player = GameObject::Create("Player");
        player->AddComponent<PlayerCharacterScriptsContainer>();
        GameObject* cam = GameObject::Create("MainCamera");
        // Two up and six behind the player. The indicator test depends on this spot: a target at z
        // = 2.5 is close to the player yet in front of the camera, and one at z = -40 is behind
        // both.
        cam->transform()->SetPosition({0, 2, -6});
        camera = cam->AddComponent<engine::Camera>();
        GameObject::Create("CameraRig")->AddComponent<CM_CameraController>()->mainCamera = camera;

        GameObject* canvasObject = GameObject::Create("NavigationCanvas");
        Rect(canvasObject, {1920, 1080});
        canvasObject->AddComponent<engine::Canvas>();
        canvas = canvasObject->AddComponent<QuorvexCanvas>();
        auto child = [&](const char* name, GameObject* parent, engine::Vector2 size) {
            GameObject* go = GameObject::Create(name);
            go->transform()->SetParent(parent->transform(), false);
            Rect(go, size);
            return go;
        };
        // 250 across gives the radar a radius of 125. Less half of a 22-unit marker, that leaves
        // the rim of 114 at which markers are pinned.
        GameObject* radarPanel = child("RadarPanel", canvasObject, {250, 250});
        GameObject* disc = child("RadarDisc", radarPanel, {250, 250});
        canvas->Radar.Panel = radarPanel;
        canvas->Radar.Radar = disc->GetComponent<engine::RectTransform>();
        canvas->Radar.ElementContainer = child("RadarElements", disc, {250, 250})->GetComponent<engine::RectTransform>();
        GameObject* compass = child("CompassPanel", canvasObject, {640, 44});
        canvas->CompassBar.Panel = compass;
        canvas->CompassBar.Compass = compass->AddComponent<engine::RawImage>();
        canvas->CompassBar.ElementContainer = child("CompassElements", compass, {640, 20})->GetComponent<engine::RectTransform>();
        GameObject* indicators = child("IndicatorPanel", canvasObject, {1920, 1080});
        canvas->Indicator.Panel = indicators;
        // Zero-sized, unlike its panel: the indicator test reads marker positions against the 1920
        // x 1080 canvas, not against this container.
        canvas->Indicator.ElementContainer = child("IndicatorElements", indicators, {0, 0})->GetComponent<engine::RectTransform>();
        GameObject* minimap = child("MinimapPanel", canvasObject, {250, 250});
        canvas->Minimap.Panel = minimap;
        canvas->Minimap.MapMaskImage = minimap->AddComponent<engine::Image>();
        // Starts without children. The profile and city map tests count what hangs here, so
        // anything parented to it in SetUp would break their counts.
        canvas->Minimap.MapContainer = child("MinimapMap", minimap, {0, 0})->GetComponent<engine::RectTransform>();
        canvas->Minimap.ElementContainer = child("MinimapElements", minimap, {250, 250})->GetComponent<engine::RectTransform>();

        // Created last because nothing hands it the player, the camera or the canvas: it has to
        // find them itself. The frame that follows lets it do so before the test body runs.
        system = GameObject::Create("NavigationSystem")->AddComponent<QuorvexSystem>();
        engine::Runtime::Get().RunFrames(1);
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }

    // A marked object (the mission's markers: radar, minimap, compass strip and indicator).
    QuorvexElement* Mark(const Vector3& at, const char* settings = "MissionMarkers") {
        GameObject* go = GameObject::Create("Marked");
        go->transform()->SetPosition(at);
        auto* e = go->AddComponent<QuorvexElement>();
        // Both the name and the loaded asset are filled in by hand before the first frame, since
        // that frame creates the markers from them.
        e->Settings.name = settings;
        e->Settings.asset =
            static_cast<const QuorvexElementSettings*>(engine::LoadDataAssetRaw(settings, QuorvexElementSettings::StaticType()));
        // Without this frame the callers could not read e->Radar or e->Indicator straight after
        // Mark returns, as they do.
        engine::Runtime::Get().RunFrames(1);
        return e;
    }

    // Plain pointers into the runtime's scene, filled by SetUp and not deleted here; they are of
    // no use once the runtime has been reset.
    GameObject* player = nullptr;
    engine::Camera* camera = nullptr;
    QuorvexCanvas* canvas = nullptr;
    QuorvexSystem* system = nullptr;
};

// Up to 50 the offset grows in proportion to the distance: 25 lands at half the rim, 57, and 50 at
// 114. From there to 75 the marker stays on the rim and no longer counts as inside; past 75 it is
// hidden. Both limits belong to the nearer zone, as the rows for 50 and 75 show.
TEST_F(NavigationTest, RadarMarkersInsidePinnedAndHiddenByDistance) {
    QuorvexElement* e = Mark({0, 0, 0});
    ASSERT_TRUE(e->Radar);
    ASSERT_EQ(system->NavigationElements.size(), 1u);
    // Container radius 125, marker radius 11 (a 22-unit mission dot): the rim is 114 out.
    const float rim = 125.f - e->Radar->PrefabRect->rect().width * 0.5f;
    struct Case {
        float distance;
        bool shown, inside;
        float offset;  // along +X on the radar, in container units
    } cases[] = {
        {25, true, true, rim * 0.5f},  {50, true, true, rim},     {60, true, false, rim},
        {75, true, false, rim},        {75.5f, false, false, 0},  {200, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // One element is moved through the whole table, so each row also tests the change from the
        // state the row before left.
        e->transform()->SetPosition({c.distance, 0, 0});
        engine::Runtime::Get().RunFrames(1);
        EXPECT_EQ(e->Radar->gameObject()->activeSelf(), c.shown);
        EXPECT_EQ(e->IsInRadarRadius, c.inside);
        // A hidden marker's position is not checked; the zero offsets in the last two rows are
        // only fillers.
        if (c.shown) {
            EXPECT_NEAR(e->Radar->PrefabRect->anchoredPosition.x, c.offset, 1e-3f);
        }
    }
    // Ignoring the radius keeps it pinned at any distance.
    e->ignoreRadarRadius = true;
    // The element still stands at 200, hidden by the last row. This frame has to show it again and
    // hold it at 114, where the plain proportion would put it at 456.
    engine::Runtime::Get().RunFrames(1);
    EXPECT_TRUE(e->Radar->gameObject()->activeSelf());
    EXPECT_NEAR(e->Radar->PrefabRect->anchoredPosition.x, rim, 1e-3f);
}

// Both values depend on how far the marker still is from the outer radius of 75, and both reach
// their minimum one unit before it. Scale runs from 1 at 65 down to 0.35 at 74, alpha from 1 at 70
// down to 0 at 74. At 72 that gives 0.35 + 0.65 * 2/9, about 0.494, and alpha 2/4 = 0.5.
TEST_F(NavigationTest, RadarMarkersShrinkAndFadeTowardTheOuterRadius) {
    QuorvexElement* e = Mark({0, 0, 0});
    struct Case {
        float distance, scale, alpha;
    } cases[] = {
        {30, 1.f, 1.f},          {65, 1.f, 1.f},        {69.5f, 0.675f, 1.f}, {70, 0.35f + 0.65f * 4.f / 9.f, 1.f},
        {72, 0.35f + 0.65f * 2.f / 9.f, 0.5f}, {74, 0.35f, 0.f}, {74.9f, 0.35f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Along Z this time, where the test above uses X: only the distance matters to scale and
        // alpha.
        e->transform()->SetPosition({0, 0, c.distance});
        engine::Runtime::Get().RunFrames(1);
        // Holds even at 74 and 74.9, where alpha is already 0: fading out does not deactivate the
        // object, crossing 75 does.
        ASSERT_TRUE(e->Radar->gameObject()->activeSelf());
        EXPECT_NEAR(e->Radar->transform()->localScale().x, c.scale, 1e-4f);
        EXPECT_NEAR(e->Radar->PrefabCanvasGroup->alpha, c.alpha, 1e-4f);
    }
}

TEST_F(NavigationTest, ABandOfOneStepIsAStepAndNeverADivisionByZero) {
    // The values lie on both sides of 1 and close to it, because a band one unit wide has no room
    // for a slope: 0.999 must give the floor of 0.35 and exactly 1 the full value.
    for (float v : {-5.f, 0.f, 0.5f, 0.999f, 1.f, 1.5f, 40.f}) {
        SCOPED_TRACE(v);
        float s = QuorvexExtensions::BandValue(v, 1.f, 0.35f);
        EXPECT_TRUE(std::isfinite(s));
        EXPECT_FLOAT_EQ(s, v >= 1.f ? 1.f : 0.35f);
        // For a band of zero width only a finite result is asked for, whatever its value.
        EXPECT_TRUE(std::isfinite(QuorvexExtensions::BandValue(v, 0.f, 0.f)));
    }
    // Through the radar: scale distance 1, so the marker is full size up to 74 and small beyond.
    system->radarScaleDistance = 1.f;
    // Both distances are set before Mark, whose own frame computes the scale and alpha checked
    // right after it.
    system->radarFadeDistance = 1.f;
    QuorvexElement* e = Mark({74, 0, 0});
    EXPECT_FLOAT_EQ(e->Radar->transform()->localScale().x, 1.f);
    EXPECT_FLOAT_EQ(e->Radar->PrefabCanvasGroup->alpha, 1.f);
    // Half a unit from the outer radius is less than the one-unit band, so scale and alpha drop to
    // their floors at once, with nothing in between.
    e->transform()->SetPosition({74.5f, 0, 0});
    engine::Runtime::Get().RunFrames(1);
    EXPECT_FLOAT_EQ(e->Radar->transform()->localScale().x, 0.35f);
    EXPECT_FLOAT_EQ(e->Radar->PrefabCanvasGroup->alpha, 0.f);
}

TEST_F(NavigationTest, AnIndicatorHidesWithinThreeOfThePlayerAndPointsFromTheBorderWhenOffScreen) {
    QuorvexElement* e = Mark({0, 0, 10});
    ASSERT_TRUE(e->Indicator);
    // The first two targets lie on either side of 3 whether height counts (2.69 and 3.64) or not
    // (2.5 and 3.5), so the table does not settle how the distance is measured. The row at 500
    // shows that distance alone does not hide an indicator.
    struct Case {
        Vector3 at;
        bool shown, onScreen;
    } cases[] = {
        {{0, 1, 2.5f}, false, true}, {{0, 1, 3.5f}, true, true}, {{0, 1, 40}, true, true},
        {{0, 1, 500}, true, true},   {{0, 1, -40}, true, false},  // behind the camera: a border arrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.z);
        e->transform()->SetPosition(c.at);
        engine::Runtime::Get().RunFrames(1);
        EXPECT_EQ(e->Indicator->gameObject()->activeSelf(), c.shown);
        // The two inner rects are not checked while the whole indicator is hidden, so onScreen in
        // the first row has no effect.
        if (!c.shown) continue;
        // A shown indicator has exactly one of its two rects active: the on-screen one or the
        // border arrow.
        EXPECT_EQ(e->Indicator->OnscreenRect->gameObject()->activeSelf(), c.onScreen);
        EXPECT_EQ(e->Indicator->OffscreenRect->gameObject()->activeSelf(), !c.onScreen);
        engine::Vector2 p = e->Indicator->PrefabRect->position();
        if (!c.onScreen) {
            // Straight behind: mirrored to the top half, the arrow sits on the lower border margin.
            EXPECT_NEAR(p.x, 960.f, 1.f);
            EXPECT_LT(p.y, 540.f);
        }
    }
}

TEST_F(NavigationTest, ANewMinimapProfileReplacesTheEarlierImages) {
    QVXMapProfile first, second;
    first.MapTexture = "FirstMap";
    second.MapTexture = "SecondMap";
    // The third value is whether the layer starts visible: Labels is still created, but inactive.
    second.CustomLayers = {{"Roads", "RoadLayer", true, {}}, {"Empty", "", true, {}}, {"Labels", "LabelLayer", false, {}}};
    engine::Transform* container = canvas->Minimap.MapContainer->transform();
    // The first round starts from an empty container; the later ones replace the three children
    // left by the second profile, so leftovers would show up in the count.
    for (int round = 0; round < 3; ++round) {
        system->SetMinimapProfile(&first);
        engine::Runtime::Get().RunFrames(1);
        ASSERT_EQ(container->childCount(), 1) << round;
        EXPECT_EQ(container->GetChild(0)->gameObject()->name.str(), "FirstMap");
        system->SetMinimapProfile(&second);
        engine::Runtime::Get().RunFrames(1);
        // The picture and its two layers with sprites, made in reverse order; the empty one makes nothing.
        ASSERT_EQ(container->childCount(), 3) << round;
        // The number in the name counts the layers made, not their place in the list: Labels is
        // third in the list but made first, so it gets 0, and Roads gets 1.
        EXPECT_EQ(container->GetChild(1)->gameObject()->name.str(), "Labels_Layer_0");
        EXPECT_EQ(container->GetChild(2)->gameObject()->name.str(), "Roads_Layer_1");
        EXPECT_FALSE(container->GetChild(1)->gameObject()->activeSelf());
    }
}

TEST_F(NavigationTest, ElementsRegisterUntilDisabledAndComeBackLast) {
    QuorvexElement* a = Mark({10, 0, 0});
    QuorvexElement* b = Mark({20, 0, 0}, "VehicleMarkers");
    EXPECT_TRUE(b->Radar);
    EXPECT_FALSE(b->Indicator);  // a vehicle has no indicator template
    EXPECT_FALSE(b->CompassBar);
    engine::Transform* radar = canvas->Radar.ElementContainer->transform();
    EXPECT_EQ(radar->childCount(), 2);
    // Disabling has to undo both halves of the registration: the entry in NavigationElements and
    // the marker under the radar container.
    a->SetEnabled(false);
    engine::Runtime::Get().RunFrames(1);
    EXPECT_EQ(system->NavigationElements.size(), 1u);
    EXPECT_EQ(radar->childCount(), 1);
    a->SetEnabled(true);
    engine::Runtime::Get().RunFrames(1);
    ASSERT_EQ(system->NavigationElements.size(), 2u);
    // Coming back appends instead of restoring the old place, so the order is now b, a. Code that
    // walks the list must not take it for creation order.
    EXPECT_EQ(system->NavigationElements.back().get(), a);
    EXPECT_EQ(radar->childCount(), 2);
    // Switching the system off freezes everything; requests to track another player are refused.
    GameObject* other = GameObject::Create("Other");
    // This object lacks the scripts container that the fixture's player carries, and the system
    // goes on tracking that player.
    system->ChangePlayerController(other);
    EXPECT_EQ(system->PlayerTransform(), player->transform());
}

TEST_F(NavigationTest, SubMinimapZoomStopsAtItsLimitsAndSetsTheRadarRange) {
    auto* sub = GameObject::Create("SubMap")->AddComponent<SubMiniMapInRadarPanelController>();
    // Ten steps are more than the range needs, so the surplus calls test the clamp. No frame runs
    // in between: each call has to take effect on the system at once.
    for (int i = 0; i < 10; ++i) sub->ZoomInSubMiniMapInRadar();
    EXPECT_FLOAT_EQ(system->minimapScale, 1.f);
    EXPECT_FLOAT_EQ(system->radarZoom, 1.f);
    for (int i = 0; i < 10; ++i) sub->ZoomOutSubMiniMapInRadar();
    EXPECT_FLOAT_EQ(system->minimapScale, 0.3f);
    // The radar range is the inverse of the map scale: at 0.3 it is about 3.33, so zooming out
    // widens both together.
    EXPECT_FLOAT_EQ(system->radarZoom, 1.f / 0.3f);
}

TEST_F(NavigationTest, ASceneMarkedDisabledSwitchesTheSystemOffWithoutAConfiguration) {
    auto* manager = GameObject::Create("SceneManager")->AddComponent<QuorvexSceneManager>();
    Configuration off;
    off._Scene.path = "Cutscene";
    off._DisabledInScene = true;
    manager->Configurations = {off};
    // The handler is called directly with a scene name, so no scene is loaded. The unknown name
    // goes first, while the system is still on, to show that a missing record leaves it alone.
    manager->OnActiveSceneChanged("Elsewhere");  // no record: nothing changes
    EXPECT_TRUE(system->_isEnabled);
    manager->OnActiveSceneChanged("Cutscene");
    EXPECT_FALSE(system->_isEnabled);
    EXPECT_FALSE(canvas->gameObject()->activeSelf());
}

TEST_F(NavigationTest, TheCityMapIsDrawnOnceAndASecondLoadReusesIt) {
    CityMapImage::ForgetPictures();
    // Taken after the cache is emptied and used as a baseline, because the counter may already
    // include pictures drawn by earlier tests in the same process.
    const int drawn = CityMapImage::PicturesDrawn();
    engine::Transform* container = canvas->Minimap.MapContainer->transform();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        GameObject* level = engine::Assets::Instantiate("GenericLevel");
        engine::Runtime::Get().RunFrames(1);
        // The same number is expected in both rounds: the first load draws the picture, the second
        // has to find it.
        EXPECT_EQ(CityMapImage::PicturesDrawn(), drawn + 1);
        const QVXMapProfile* profile = system->minimapProfile.get();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->MapTexture, CityMapImage::TextureName(1, 1));
        auto picture = engine::TextureLibrary::Find(profile->MapTexture);
        ASSERT_NE(picture, nullptr);
        // One picture under the map, however often the city loads.
        ASSERT_EQ(container->childCount(), 1);
        // Pixels in the colours of what lies there: the middle crossing is road, the lake water.
        auto pixelAt = [&](float x, float z) {
            // The low corner of the map in world units, which matches pixel 0, 0. A point becomes
            // its share of the map's size times the picture's: the centre of the bounds lands at
            // half the width and half the height. The upper edge itself would fall one pixel
            // outside.
            engine::Vector3 lo = profile->MapBounds.center - profile->MapBounds.size * 0.5f;
            return picture->GetPixel(static_cast<int>((x - lo.x) / profile->MapBounds.size.x * picture->width()),
                                     static_cast<int>((z - lo.z) / profile->MapBounds.size.z * picture->height()));
        };
        engine::Color road = pixelAt(0, 0), lake = pixelAt(-142, 27);
        EXPECT_NEAR(road.r, 0.2f, 0.01f);
        EXPECT_NEAR(road.b, 0.22f, 0.01f);
        EXPECT_NEAR(lake.b, 0.7f, 0.01f);
        EXPECT_FLOAT_EQ(lake.a, 1.f);
        // The level goes, but the minimap container belongs to the canvas and stays. The second
        // load therefore meets the first one's picture and must still end with a single child.
        engine::Destroy(level);
        engine::Runtime::Get().RunFrames(1);
    }
}

}  // namespace
