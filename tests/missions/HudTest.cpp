// The HUD's control panels, health readout and buttons, and the phone in and out of the
// pocket, on small hand-built scenes with a real preference file.
#include "core/CoreTestSupport.hpp"

#include "core/CallReceiverController.hpp"
#include "core/GameObjectsContainer.hpp"
#include "core/PlayerCharacterScriptsContainer.hpp"
#include "core/TimeManager.hpp"
#include "core/UIObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "missions/LevelController.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"
#include "missions/PlayerHealthUpdater.hpp"
#include "missions/SlowMotionEventCaller.hpp"
#include "missions/TasksToComplete.hpp"
#include "missions/UIController.hpp"
#include "player/HealthSystem.hpp"

#include <array>

namespace {

using engine::GameObject;
using S = CurrentPlayerStateEnum;

class HudTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        managers = GameObject::Create("Managers");
        scene = managers->AddComponent<GameObjectsContainer>();
        ui = managers->AddComponent<UIObjectsContainer>();
        hud = managers->AddComponent<UIController>();
        GameObjectRef* slots[] = {&ui->vehicleControls,      &ui->tpsControlsPanel,       &ui->flyingControlsPanel,
                                  &ui->swimmingControlsPanel, &ui->wallClimbingControlsPanel, &ui->shootingControlsPanel,
                                  &ui->helicopterFlyingControlsPanel, &ui->horseRiddingControlsPanel};
        for (size_t i = 0; i < panels.size(); ++i) {
            panels[i] = GameObject::Create("Panel" + std::to_string(i));
            *slots[i] = panels[i];
        }
    }
    using GameObjectRef = UIObjectsContainer::GameObjectRef;

    // A player with a registry and a health of `hp` of `max`.
    HealthSystem* SpawnPlayer(int hp, int max) {
        GameObject* player = GameObject::Create("Player");
        auto* health = player->AddComponent<HealthSystem>();
        health->MaxHp = max;
        health->CurrentHp = hp;
        player->AddComponent<PlayerCharacterScriptsContainer>()->healthSystem = health;
        return health;
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (GameObject* p : panels)
            if (p->activeSelf()) out.push_back(p->name);
        return out;
    }

    GameObject* managers = nullptr;
    GameObjectsContainer* scene = nullptr;
    UIObjectsContainer* ui = nullptr;
    UIController* hud = nullptr;
    std::array<GameObject*, 8> panels{};
};

TEST_F(HudTest, EachPlayerStateShowsItsOwnPanelOnly) {
    // Panel index in the registry's order of the eight (vehicle, tps, flying, swimming,
    // climbing, shooting, helicopter, horse); -1 shows nothing.
    const std::pair<S, int> table[] = {{S::TPCombatMode, 1}, {S::TPShootingMode, 5}, {S::Driving, 0},
                                       {S::Flying, 2},       {S::WallClimbing, 4},   {S::CopterFlying, 6},
                                       {S::HorseRidding, 7}, {S::Swimming, 3},       {S::None, -1}};
    for (auto [state, index] : table) {
        SCOPED_TRACE(engine::EnumToString(state));
        for (GameObject* p : panels) p->SetActive(true);  // whatever was up before
        scene->CurrentPlayer().SetState(state);
        hud->TurnControlsPanelOnOff();
        const std::vector<std::string> expected =
            index < 0 ? std::vector<std::string>{} : std::vector<std::string>{panels[index]->name};
        EXPECT_EQ(Shown(), expected);
        EXPECT_EQ(engine::Report::Game()["panel"], index < 0 ? "none" : UIController::PanelName(state));
        EXPECT_STREQ(UIController::ShownPanelName(), index < 0 ? "none" : UIController::PanelName(state));
    }
    // A missing panel is skipped: the others still go.
    ui->flyingControlsPanel = nullptr;
    scene->CurrentPlayer().SetState(S::Flying);
    hud->TurnControlsPanelOnOff();
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());

    ui->flyingControlsPanel = panels[2];
    for (GameObject* p : panels) p->SetActive(true);
    hud->TurnControlPanelsCompletelyOff();
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HudTest, HealthReadoutFollowsThePlayersHealth) {
    GameObject* display = GameObject::Create("Health");
    auto* text = GameObject::Create("HealthText", display)->AddComponent<engine::Text>();
    auto* bar = GameObject::Create("HealthBar", display)->AddComponent<engine::Image>();
    HealthSystem* health = SpawnPlayer(20, 20);
    auto* updater = display->AddComponent<PlayerHealthUpdater>();
    updater->playerHealthText = text;
    updater->healthFillerBar = bar;
    Frames(1);
    EXPECT_EQ(text->text, "100/100");
    health->SubstractHealth(13, false);
    EXPECT_EQ(text->text, "35/100") << "7 of 20";
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.35f);
    // Hidden, it stops listening; shown again it refreshes at once.
    display->SetActive(false);
    health->AddHealth(3, false);
    EXPECT_EQ(text->text, "35/100");
    display->SetActive(true);
    EXPECT_EQ(text->text, "50/100");
}

TEST_F(HudTest, HealthKitHealsToFullOnceAKitIsLeft) {
    GameObject* kitLabel = GameObject::Create("KitText");
    ui->healthKitText = kitLabel->AddComponent<engine::Text>();
    HealthSystem* health = SpawnPlayer(5, 20);
    PlayerPrefsHandler::SetHealthKits(1);
    hud->UseHealthKit();
    EXPECT_EQ(health->CurrentHp, 20);
    EXPECT_EQ(PlayerPrefsHandler::HealthKits(), 0);
    EXPECT_EQ(ui->healthKitText->text, "0");
    // No kit left: nothing; full health: no kit spent.
    health->SubstractHealth(10, false);
    hud->UseHealthKit();
    EXPECT_EQ(health->CurrentHp, 10);
    PlayerPrefsHandler::SetHealthKits(3);
    health->AddHealth(10, false);
    hud->UseHealthKit();
    EXPECT_EQ(PlayerPrefsHandler::HealthKits(), 3);
}

TEST_F(HudTest, IncreaseBulletsTopsUpEveryStoredKind) {
    const std::pair<BulletType, int> added[] = {{BulletType::_5p56mm, 10}, {BulletType::_7p62mm, 10},
                                                {BulletType::_9mm, 10},    {BulletType::_12Gauge, 10},
                                                {BulletType::_RPG, 5},     {BulletType::_FlameThrower, 100},
                                                {BulletType::_MoloTV, 10}, {BulletType::_Remoter, 5}};
    for (auto [type, count] : added) PlayerPrefsHandler::SetBackUpBullets(type, 7);
    hud->IncreaseBullets();
    RestartStore();
    for (auto [type, count] : added) EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(type), 7 + count) << PlayerPrefsHandler::BulletKey(type);
}

class PhoneTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GameObject* phoneObject = GameObject::Create("Phone");
        phone = phoneObject->AddComponent<MobilePhoneInterfaceController>();
        iface = GameObject::Create("PhoneInterface", phoneObject);
        iface->SetActive(false);
        main = GameObject::Create("Main", iface);
        phone->mobileMainPanel = main;
        phone->AppsDrawer = GameObject::Create("Apps", main);
        phone->IncomingCallPanel = GameObject::Create("Incoming", main);
        phone->dialText = GameObject::Create("Dial", main)->AddComponent<engine::Text>();
        ui->mobilePhoneInterface = iface;
    }
    MobilePhoneInterfaceController* phone = nullptr;
    GameObject* iface = nullptr;
    GameObject* main = nullptr;
};

TEST_F(PhoneTest, OutOfThePocketAndBackOverPointEightRealSeconds) {
    phone->dialText->text = "1234";
    phone->IncomingCallPanel->SetActive(true);
    phone->TakeMobileOutOfPocket();
    EXPECT_TRUE(iface->activeSelf());
    EXPECT_EQ(phone->dialText->text, "");
    EXPECT_TRUE(phone->AppsDrawer->activeSelf());
    EXPECT_FALSE(phone->IncomingCallPanel->activeSelf());

    // Game time stopped: the phone still goes away on real time.
    engine::Time::SetTimeScale(0.f);
    phone->PutMobileBackInPocket();
    Frames(24);  // 0.4 s
    EXPECT_TRUE(iface->activeSelf());
    EXPECT_NEAR(main->transform()->localScale().x, 0.5f, 0.05f) << "half way shrunk";
    Frames(26);
    EXPECT_FALSE(iface->activeSelf());
    EXPECT_EQ(main->transform()->localScale(), engine::Vector3(1, 1, 1)) << "whole again for the next time";

    // Taken out while shrinking: the phone comes back whole and stays.
    phone->TakeMobileOutOfPocket();
    phone->PutMobileBackInPocket();
    Frames(12);
    phone->TakeMobileOutOfPocket();
    EXPECT_EQ(main->transform()->localScale(), engine::Vector3(1, 1, 1));
    Frames(60);
    EXPECT_TRUE(iface->activeSelf());
}

TEST_F(PhoneTest, AirplaneLineFollowsTheCallTimer) {
    GameObject* on = GameObject::Create("On");
    GameObject* off = GameObject::Create("Off");
    phone->airPlaneModeEnabledText = on;
    phone->airPlaneModeDisabledText = off;
    auto* timer = managers->AddComponent<CallReceiverController>();
    for (bool airplane : {true, false}) {
        timer->airplaneModeFlag = airplane;
        phone->UpdateAirPlaneModeUI();
        EXPECT_EQ(on->activeSelf(), airplane);
        EXPECT_EQ(off->activeSelf(), !airplane);
    }
}

TEST_F(HudTest, LevelHooksSlowMotionAndTheRunningTask) {
    auto* time = managers->AddComponent<TimeManager>();
    GameObject::Create("Hook")->AddComponent<SlowMotionEventCaller>()->DoSlowmotion(2.f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), time->slowdownFactor);

    GameObject* levelObject = GameObject::Create("Level");
    auto* level = levelObject->AddComponent<LevelController>();
    EXPECT_EQ(level->GetCurrentTask(), nullptr) << "no tasks";
    auto* first = GameObject::Create("Task0", levelObject)->AddComponent<TasksToComplete>();
    auto* second = GameObject::Create("Task1", levelObject)->AddComponent<TasksToComplete>();
    level->tasksToComplete = {first, second};
    EXPECT_TRUE(first->doInstantiatePublic);
    level->currentTaskIndex = 1;
    EXPECT_EQ(level->GetCurrentTask(), second);
    for (int outside : {2, -1}) {
        level->currentTaskIndex = outside;
        EXPECT_EQ(level->GetCurrentTask(), nullptr) << outside;
    }
}

}  // namespace
