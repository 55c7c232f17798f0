// The gameplay scene's HUD at the screen sizes players have: in every control panel, with every
// overlay that can come up over it, no two controls a finger can press overlap and nothing covers
// one (a tap anywhere on a control reaches that control); with the two banners shown at the top
// corners and their black bars, nothing of the HUD lies under them.
#include "core/GameFlowTestSupport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchAxis.hpp"
#include "engine/input/TouchButton.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/Assets.hpp"
#include "engine/camera/Camera.hpp"
#include "missions/QVXIndicatorPrefab.hpp"
#include "missions/QuorvexElement.hpp"
#include "missions/UIController.hpp"
#include "services/AdServiceKit.hpp"
#include "services/BannerBlackBarCanvasController.hpp"

#include <cmath>
#include <sstream>

namespace {

using engine::GameObject;
using S = CurrentPlayerStateEnum;

struct Box {
    float x0, y0, x1, y1;
};

struct Control {
    GameObject* go;
    Box box;
};

Box ScreenBox(GameObject* go) {
    engine::Vector3 c[4];
    go->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (auto& p : c) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return b;
}

bool IsUnder(GameObject* go, GameObject* root) {
    for (engine::Transform* t = go->transform(); t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

// Everything a finger can press that is on screen now.
std::vector<Control> Controls() {
    std::vector<GameObject*> found;
    auto take = [&](engine::Component* c) {
        if (!c->isActiveAndEnabled()) return;
        if (auto* g = c->GetComponent<engine::Graphic>(); g && !g->raycastTarget) return;
        if (!c->GetComponent<engine::RectTransform>()) return;
        if (std::find(found.begin(), found.end(), c->gameObject()) == found.end()) found.push_back(c->gameObject());
    };
    for (auto* c : engine::FindObjectsOfType<engine::Selectable>()) take(c);
    for (auto* c : engine::FindObjectsOfType<engine::TouchButton>()) take(c);
    for (auto* c : engine::FindObjectsOfType<engine::TouchAxis>()) take(c);
    for (auto* c : engine::FindObjectsOfType<engine::Joystick>()) take(c);
    std::vector<Control> out;
    for (GameObject* go : found) out.push_back({go, ScreenBox(go)});
    return out;
}

struct Overlay {
    const char* name;
    std::vector<const char*> show;  // objects shown, in order
    const char* modal;              // a full-screen panel that takes every tap outside its own controls
};

class HudLayoutTest : public GameFlowTest {};

// The direct network's two banners at the top corners (320x50 pixels) and their black bars (925
// wide, 5 below the banners), as the city shows them.
std::vector<GameObject*> ShowTopBanners() {
    std::vector<GameObject*> made;
    for (auto corner : {adkit::AdPosition::TopLeft, adkit::AdPosition::TopRight}) {
        GameObject* banner = AdServiceScreen::MakeBanner(AdCreative{}, "", adkit::AdSize::Banner(), corner);
        banner->SetActive(true);
        made.push_back(banner);
    }
    GameObject* bars = engine::Assets::Instantiate("BlackBarBannerCanvas");
    made.push_back(bars);
    return made;
}

// The black bars as the banners size them (the bars' own controller hides them without the kit).
void ShowBars() {
    for (const char* name : {"RightBar", "LeftBar"})
        for (auto* t : engine::FindObjectsOfType<engine::RectTransform>(true))
            if (t->gameObject()->name == name) {
                t->gameObject()->SetActive(true);
                t->sizeDelta = {925, 55};
            }
}

TEST_F(HudLayoutTest, NoControlOverlapsOrHidesAnotherInAnyPanelAtThreeScreenSizes) {
    SeedLevels(1, 1);
    StartGamePlay(30);
    auto* ui = UIObjectsContainer::Instance();
    auto* hud = UIController::Instance();
    auto* scene = GameObjectsContainer::Instance();
    ASSERT_TRUE(ui && hud && scene);

    const S states[] = {S::TPCombatMode, S::TPShootingMode, S::Driving,       S::Flying,
                        S::WallClimbing, S::CopterFlying,   S::HorseRidding, S::Swimming};
    const std::vector<Overlay> overlays = {
        {"nothing", {}, nullptr},
        {"a mission running", {"CancelMissionButton"}, nullptr},
        {"the phone ringing", {"PhoneInterface", "IncomingCallPanel"}, nullptr},
        {"a call in progress", {"PhoneInterface", "CallInProcessPanel"}, nullptr},
        {"the weapon wheel", {"WeaponWheelPanel"}, "WeaponWheelPanel"},
        {"the ammunition store", {"AmmoStorePanel"}, "AmmoStorePanel"},
        {"the settings", {"SettingsPanel"}, "SettingsPanel"},
        // A call may ring while a panel is open: the phone must leave that panel's controls free.
        {"the weapon wheel and the phone", {"WeaponWheelPanel", "PhoneInterface", "IncomingCallPanel"}, "WeaponWheelPanel"},
        {"the ammunition store and the phone", {"AmmoStorePanel", "PhoneInterface", "IncomingCallPanel"}, "AmmoStorePanel"},
        {"the settings and the phone", {"SettingsPanel", "PhoneInterface", "IncomingCallPanel"}, "SettingsPanel"},
        // The phone's own screens, the dialogue box, the get-in button and the radio's panel.
        {"the phone's apps", {"PhoneInterface", "AppsDrawer"}, nullptr},
        {"the contacts", {"PhoneInterface", "ContactListPanel"}, nullptr},
        {"the dial pad", {"PhoneInterface", "PhoneKeyPadPanel"}, nullptr},
        {"the messages", {"PhoneInterface", "MessagesListPanel"}, nullptr},
        {"a message read", {"PhoneInterface", "TextMessageViewer"}, nullptr},
        {"the dialogue box", {"ChatBoxPanel"}, nullptr},
        {"the dialogue box in a call", {"ChatBoxPanel", "PhoneInterface", "CallInProcessPanel"}, nullptr},
        {"beside a car", {"GetInVehicleButton"}, nullptr},
        {"the radio's panel", {"RadioPanel"}, nullptr},
        {"the rate-us panel", {"RateUsPanel"}, nullptr},
        // The screens that take the whole display.
        {"the pause menu", {"PauseMenu"}, "PauseMenu"},
        {"the big map", {"BigMapPanel"}, "BigMapPanel"},
        {"the daily rewards", {"DailyRewardsPanel"}, "DailyRewardsPanel"},
        {"the timed rewards", {"TimedRewardsPanel"}, "TimedRewardsPanel"},
        {"the achievements", {"AchievementsPanel"}, "AchievementsPanel"},
    };
    const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}, {2340, 1080}};

    // What the HUD shows that is not a control, which the banners must not cover either.
    const char* displays[] = {"HealthDisplay", "WantedStars", "CoinsDisplay", "RadarPanel", "CompassPanel", "CompassDegrees"};

    std::ostringstream faults;
    int checked = 0, belowBanners = 0;
    std::vector<GameObject*> banners;
    for (const bool withBanners : {false, true})
    for (auto [w, h] : sizes) {
        if (withBanners && banners.empty()) {
            banners = ShowTopBanners();
            Frames(1);
            ShowBars();
        }
        engine::Screen::SetResolution(w, h);
        for (S state : states) {
            scene->CurrentPlayer().SetState(state);
            hud->TurnControlsPanelOnOff();
            hud->CheckForJoyStickToEnable();
            for (const Overlay& overlay : overlays) {
                std::vector<GameObject*> shown;
                for (const char* name : overlay.show) {
                    GameObject* go = GameObject::Find(name);
                    if (!go) {
                        // Inactive objects are not found by name: look below the HUD's roots.
                        for (auto* t : engine::FindObjectsOfType<engine::RectTransform>(true))
                            if (t->gameObject()->name == name) go = t->gameObject();
                    }
                    ASSERT_TRUE(go) << name;
                    if (!go->activeSelf()) {
                        go->SetActive(true);
                        shown.push_back(go);
                    }
                }
                Frames(1);
                GameObject* modal = overlay.modal ? GameObject::Find(overlay.modal) : nullptr;
                const std::string where = std::to_string(w) + "x" + std::to_string(h) + (withBanners ? " with banners, " : ", ") +
                                          engine::EnumToString(state) + ", " + overlay.name + ": ";
                if (withBanners) {
                    // The banners' band: nothing of the HUD starts above its lower edge.
                    const float band = BannersTopBand();
                    EXPECT_NEAR(band, 55.f, 0.5f) << where;
                    std::vector<Control> shownHud = Controls();
                    for (const char* name : displays)
                        if (GameObject* d = GameObject::Find(name); d && d->activeInHierarchy())
                            shownHud.push_back({d, ScreenBox(d)});
                    for (const Control& c : shownHud) {
                        if (IsUnder(c.go, banners[0]) || IsUnder(c.go, banners[1]) || IsUnder(c.go, banners[2])) continue;
                        if (modal && !IsUnder(c.go, modal)) continue;
                        if (c.box.y1 > h - band + 0.5f) faults << where << c.go->name << " is under the banners\n";
                        ++belowBanners;
                    }
                }
                std::vector<Control> live;
                for (const Control& c : Controls())
                    if (!modal || IsUnder(c.go, modal)) live.push_back(c);
                for (size_t i = 0; i < live.size(); ++i) {
                    const Box& a = live[i].box;
                    for (size_t j = i + 1; j < live.size(); ++j) {
                        const Box& b = live[j].box;
                        const float ox = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
                        const float oy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
                        if (ox > 0.5f && oy > 0.5f)
                            faults << where << live[i].go->name << " overlaps " << live[j].go->name << "\n";
                    }
                    // Taps near the corners and at the centre reach the control itself.
                    bool reported = false;
                    for (float fx : {0.1f, 0.5f, 0.9f})
                        for (float fy : {0.1f, 0.5f, 0.9f}) {
                            engine::Vector2 p(a.x0 + (a.x1 - a.x0) * fx, a.y0 + (a.y1 - a.y0) * fy);
                            engine::RaycastResult top;
                            const bool hit = engine::EventSystem::Raycast(p, top);
                            if (reported || (hit && IsUnder(top.gameObject, live[i].go))) continue;
                            faults << where << live[i].go->name << " is covered at (" << fx << ", " << fy
                                   << ") by " << (hit ? top.gameObject->name : std::string("nothing")) << "\n";
                            reported = true;  // one report per control
                        }
                    // Inside the screen.
                    if (a.x0 < -0.5f || a.y0 < -0.5f || a.x1 > w + 0.5f || a.y1 > h + 0.5f)
                        faults << where << live[i].go->name << " is off the screen\n";
                    ++checked;
                }
                for (GameObject* go : shown) go->SetActive(false);
            }
        }
    }
    EXPECT_EQ(faults.str(), "");
    EXPECT_GT(checked, 600);
    EXPECT_GT(belowBanners, 300);
}

// A mission marker shows over its place, or as an arrow at the border when the place is off the
// screen: wherever the place is, even behind the HUD, the marker covers none of what the HUD shows
// (health, stars, coins, the radar and compass, any control).
TEST_F(HudLayoutTest, AMissionMarkerCoversNothingOfTheHudWhereverItsPlaceIsAtThreeScreenSizes) {
    SeedLevels(1, 1);
    StartGamePlay(30);
    auto* hud = UIController::Instance();
    auto* scene = GameObjectsContainer::Instance();
    ASSERT_TRUE(hud && scene);
    GameObject* go = GameObject::Create("MarkedPlace");
    auto* mark = go->AddComponent<QuorvexElement>();
    mark->Settings.name = "MissionMarkers";
    mark->Settings.asset = static_cast<const QuorvexElementSettings*>(
        engine::LoadDataAssetRaw("MissionMarkers", QuorvexElementSettings::StaticType()));
    Frames(1);
    ASSERT_TRUE(mark->Indicator);

    // What the HUD shows that is not a control.
    const char* displays[] = {"HealthDisplay", "WantedStars", "CoinsDisplay", "RadarPanel", "CompassPanel", "CompassDegrees"};
    const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}, {2340, 1080}};
    std::ostringstream faults;
    int arrows = 0;
    for (auto [w, h] : sizes) {
        engine::Screen::SetResolution(w, h);
        for (S state : {S::TPCombatMode, S::TPShootingMode, S::Driving}) {
            scene->CurrentPlayer().SetState(state);
            hud->TurnControlsPanelOnOff();
            hud->CheckForJoyStickToEnable();
            Frames(1);
            std::vector<Control> covered = Controls();
            for (const char* name : displays)
                if (GameObject* d = GameObject::Find(name); d && d->activeInHierarchy() && d->GetComponent<engine::RectTransform>())
                    covered.push_back({d, ScreenBox(d)});
            engine::Camera* cam = engine::Camera::main();
            ASSERT_TRUE(cam);
            const engine::Transform* view = cam->transform();
            // Places off the screen every 15 degrees round it, then places that lie behind each
            // thing the HUD shows, 40 m out.
            std::vector<std::pair<std::string, engine::Vector3>> places;
            for (int deg = 0; deg < 360; deg += 15) {
                const float a = deg * 3.14159265f / 180.f;
                places.push_back({std::to_string(deg) + " degrees off the screen",
                                  view->position() + view->forward() * 4.f +
                                      (view->right() * std::cos(a) + view->up() * std::sin(a)) * 60.f});
            }
            for (const Control& c : covered)
                places.push_back({"behind " + c.go->name.str(),
                                  cam->ScreenToWorldPoint({(c.box.x0 + c.box.x1) / 2, (c.box.y0 + c.box.y1) / 2, 40.f})});
            for (const auto& [where, at] : places) {
                go->transform()->SetPosition(at);
                Frames(1);
                QVXIndicatorPrefab* arrow = mark->Indicator;
                if (!arrow->gameObject()->activeInHierarchy()) continue;
                ++arrows;
                Box box{1e9f, 1e9f, -1e9f, -1e9f};
                for (auto* r : arrow->gameObject()->GetComponentsInChildren<engine::RectTransform>())
                    if (r->gameObject()->activeInHierarchy()) {
                        Box b = ScreenBox(r->gameObject());
                        box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
                    }
                for (const Control& c : covered) {
                    const float ox = std::min(box.x1, c.box.x1) - std::max(box.x0, c.box.x0);
                    const float oy = std::min(box.y1, c.box.y1) - std::max(box.y0, c.box.y0);
                    if (ox > 0.5f && oy > 0.5f)
                        faults << w << "x" << h << ", " << engine::EnumToString(state) << ", a place " << where
                               << ": the marker covers " << c.go->name << "\n";
                }
            }
        }
    }
    EXPECT_EQ(faults.str(), "");
    EXPECT_GT(arrows, 300);
}

}  // namespace
