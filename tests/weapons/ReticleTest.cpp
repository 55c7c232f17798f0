// The reticle in the gameplay scene, as the player sees it with a gun out: the view looks over the
// right shoulder and the reticle marks the point the shot goes to, never the player's own head.
#include "core/GameFlowTestSupport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "weapons/RaycastFireController.hpp"

#include <cmath>

namespace {

engine::Transform* Find(engine::Transform* root, const std::string& name) {
    if (root->gameObject()->name.str() == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (engine::Transform* t = Find(root->GetChild(i), name)) return t;
    return nullptr;
}

class ReticleTest : public GameFlowTest {};

TEST_F(ReticleTest, WithAGunOutTheReticleMarksWhereTheShotGoesAndNeverThePlayersHead) {
    SeedLevels(1, 1);
    StartGamePlay(30);
    engine::Screen::SetResolution(1280, 720);
    auto* scene = GameObjectsContainer::Instance();
    RaycastFireController* gun = scene ? scene->raycastFireController.get() : nullptr;
    ASSERT_TRUE(gun);
    engine::Button* guns = engine::GameObject::Find("ShootingModeButton")->GetComponent<engine::Button>();
    guns->Press();
    Frames(90);  // the view blends to the shooting rig
    ASSERT_EQ(scene->CurrentPlayer().State(), CurrentPlayerStateEnum::TPShootingMode);
    engine::Image* reticle = UIObjectsContainer::Instance()->aimImage.get();
    ASSERT_TRUE(reticle && reticle->gameObject()->activeInHierarchy());
    engine::Camera* cam = engine::Camera::main();
    engine::Transform* player = gun->transform()->parent();
    engine::Transform* head = Find(player, "FigureHead");
    ASSERT_TRUE(cam && head);

    // An enemy down the gun's line at three ranges: the reticle turns red and sits on him.
    engine::GameObject* enemy = engine::Assets::Instantiate("TestEnemy", {0, 0, 0}, player->rotation());
    ASSERT_TRUE(enemy);
    for (float range : {6.f, 15.f, 40.f}) {
        SCOPED_TRACE(range);
        engine::Vector3 at = gun->transform()->position() + gun->transform()->forward() * range;
        at.y = player->position().y;
        enemy->transform()->SetPosition(at);
        Frames(3);
        EXPECT_EQ(reticle->color, RaycastFireController::kEnemyColor);
        const engine::Vector2 mark = reticle->GetComponent<engine::RectTransform>()->position();
        const engine::Vector3 feet = cam->WorldToShownScreenPoint(at);
        const engine::Vector3 top = cam->WorldToShownScreenPoint(at + engine::Vector3(0, 1.8f, 0));
        const float halfWidth = (top.y - feet.y) * 0.2f;
        EXPECT_GT(mark.y, feet.y);
        EXPECT_LT(mark.y, top.y);
        EXPECT_LT(std::fabs(mark.x - feet.x), halfWidth + 8.f) << "the reticle is beside the enemy it would hit";

        // Clear of the head: the reticle's ring (32 px round its centre) does not touch it.
        const engine::Vector3 h = cam->WorldToShownScreenPoint(head->position());
        const engine::Vector3 rim = cam->WorldToShownScreenPoint(head->position() + cam->transform()->right() * 0.14f);
        const float headRadius = std::hypot(rim.x - h.x, rim.y - h.y);
        EXPECT_GT(std::hypot(mark.x - h.x, mark.y - h.y), headRadius + 32.f) << "the reticle is on the head";
    }
}

}  // namespace

namespace {

// Finds an object by name, shown or not (a hidden one is not found by name).
engine::GameObject* AnyNamed(const std::string& name) {
    if (engine::GameObject* go = engine::GameObject::Find(name)) return go;
    for (auto* t : engine::FindObjectsOfType<engine::RectTransform>(true))
        if (t->gameObject()->name.str() == name && !t->gameObject()->IsDestroying()) return t->gameObject();
    return nullptr;
}

// A panel that covers the game hides the reticle while it shows; closed, the reticle is back.
TEST_F(ReticleTest, ThePanelsThatCoverTheGameHideTheReticleWhileTheyShow) {
    SeedLevels(1, 1);
    StartGamePlay(30);
    auto* scene = GameObjectsContainer::Instance();
    ASSERT_TRUE(scene);
    engine::GameObject::Find("ShootingModeButton")->GetComponent<engine::Button>()->Press();
    Frames(30);
    ASSERT_EQ(scene->CurrentPlayer().State(), CurrentPlayerStateEnum::TPShootingMode);
    engine::GameObject* reticle = UIObjectsContainer::Instance()->aimImage->gameObject();
    ASSERT_TRUE(reticle->activeInHierarchy());

    // A building's panels come with its map marker when the player stands at its door: one
    // marker, hidden, on the HUD.
    engine::GameObject* marker = engine::Assets::Instantiate("IndicatorBuildingPanels", engine::GameObject::Find("HudCanvas")->transform());
    ASSERT_TRUE(marker);
    marker->SetActive(false);

    const std::vector<std::vector<const char*>> panels = {
        {"RateUsPanel"},
        {"PhoneInterface", "IncomingCallPanel"},
        {"PhoneInterface", "CallInProcessPanel"},
        {"PauseMenu"},
        {"BuildingPanels"},
        {"BigMapPanel"},
        {"WeaponWheelPanel"},
        {"AmmoStorePanel"},
        {"SettingsPanel"},
        {"DailyRewardsPanel"},
        {"TimedRewardsPanel"},
        {"AchievementsPanel"},
    };
    for (const auto& objects : panels) {
        SCOPED_TRACE(objects.back());
        std::vector<engine::GameObject*> shown;
        for (const char* name : objects) {
            engine::GameObject* go = AnyNamed(name);
            ASSERT_TRUE(go) << name;
            // Shown with whatever holds it (a building's panels sit in their map marker).
            for (engine::Transform* t = go->transform(); t; t = t->parent())
                if (!t->gameObject()->activeSelf()) {
                    t->gameObject()->SetActive(true);
                    shown.push_back(t->gameObject());
                }
        }
        Frames(2);
        EXPECT_FALSE(reticle->activeSelf()) << "the reticle shows over the panel";
        for (engine::GameObject* go : shown) go->SetActive(false);
        Frames(2);
        EXPECT_TRUE(reticle->activeSelf()) << "the reticle stays hidden with the panel gone";
    }
}

}  // namespace
