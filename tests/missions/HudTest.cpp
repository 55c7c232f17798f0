// The HUD's control panels, health readout and buttons, and the phone in and out of the
// pocket, on small hand-built scenes with a real preference file.
#include "core/CoreTestSupport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/flow/CallReceiverController.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "missions/CoinsUpdater.hpp"
#include "missions/DamageTextController.hpp"
#include "missions/DamageTextSingle.hpp"
#include "missions/HeightAndWidthMatcher.hpp"
#include "missions/LevelController.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"
#include "missions/PlaySFXOnButtonClick.hpp"
#include "missions/PlayerHealthUpdater.hpp"
#include "missions/RatingPngSetter.hpp"
#include "missions/SlowMotionEventCaller.hpp"
#include "missions/TasksToComplete.hpp"
#include "missions/UIController.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"

#include <array>

namespace {

using engine::GameObject;
using S = CurrentPlayerStateEnum;

// Base fixture for these tests: one Managers object carries the scene registry, the UI registry
// and the HUD, and eight plain objects stand in for the control panels. A test changes the
// player's state, health or preferences, calls the HUD or runs frames, then reads back which
// objects are active and what the texts say. Both derived fixtures call this SetUp first, because
// they fill further slots of the same `ui`.
class HudTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        managers = GameObject::Create("Managers");
        scene = managers->AddComponent<GameObjectsContainer>();
        ui = managers->AddComponent<UIObjectsContainer>();
        hud = managers->AddComponent<UIController>();
        // The order of this array is the index order of `panels`, and the tests pick panels by
        // number (0 vehicle, 1 tps, 2 flying and so on). Reordering it without changing the table
        // in the panel test would make each state expect the wrong panel. It holds pointers to the
        // registry's members, so the loop below fills the registry itself.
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
        // The health is set by hand after the component is added, and the registry gets its link
        // last. Callers therefore receive a player that is complete by the time they add a readout
        // or use a kit.
        GameObject* player = GameObject::Create("Player");
        auto* health = player->AddComponent<HealthSystem>();
        health->MaxHp = max;
        health->CurrentHp = hp;
        player->AddComponent<PlayerCharacterScriptsContainer>()->healthSystem = health;
        return health;
    }
    // Collects the names of active panels in index order. Comparing the whole list with a one-name
    // list checks both halves at once: the right panel is up and the other seven are down.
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
        // Raising all eight first means the seven wrong panels have to be switched off actively.
        // Without it, a panel that the HUD forgot to hide would go unnoticed as long as it was
        // already down.
        for (GameObject* p : panels) p->SetActive(true);  // whatever was up before
        scene->CurrentPlayer().SetState(state);
        hud->TurnControlsPanelOnOff();
        const std::vector<std::string> expected =
            index < 0 ? std::vector<std::string>{} : std::vector<std::string>{panels[index]->name};
        EXPECT_EQ(Shown(), expected);
        // The report and the static name must agree with the panel on screen, including the word
        // "none" for a state without a panel.
        EXPECT_EQ(engine::Report::Game()["panel"], index < 0 ? "none" : UIController::PanelName(state));
        EXPECT_STREQ(UIController::ShownPanelName(), index < 0 ? "none" : UIController::PanelName(state));
    }
    // A missing panel is skipped: the others still go.
    ui->flyingControlsPanel = nullptr;
    // The last state in the table was None, so all panels are down here. With the flying slot
    // empty, Flying has no panel to raise, and the call has to get through the gap without
    // stopping.
    scene->CurrentPlayer().SetState(S::Flying);
    hud->TurnControlsPanelOnOff();
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());

    // The slot must be filled again before the next check: the HUD reaches panels through the
    // registry, so with an empty slot panel 2 would stay up after being raised below.
    ui->flyingControlsPanel = panels[2];
    for (GameObject* p : panels) p->SetActive(true);
    hud->TurnControlPanelsCompletelyOff();
    EXPECT_TRUE(Shown().empty());
}

// Health is shown as a share of 100, not as raw points: 7 of 20 is 35, so the text reads "35/100"
// and the bar fills to 0.35.
TEST_F(HudTest, HealthReadoutFollowsThePlayersHealth) {
    GameObject* display = GameObject::Create("Health");
    auto* text = GameObject::Create("HealthText", display)->AddComponent<engine::Text>();
    auto* bar = GameObject::Create("HealthBar", display)->AddComponent<engine::Image>();
    HealthSystem* health = SpawnPlayer(20, 20);
    auto* updater = display->AddComponent<PlayerHealthUpdater>();
    updater->playerHealthText = text;
    updater->healthFillerBar = bar;
    // The text and bar are assigned after the updater was added, so a frame is run before the
    // first reading. The later checks run no frames, which means the readout has to react to the
    // health change itself.
    Frames(1);
    EXPECT_EQ(text->text, "100/100");
    health->SubstractHealth(13, false);
    EXPECT_EQ(text->text, "35/100") << "7 of 20";
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.35f);
    // Hidden, it stops listening; shown again it refreshes at once.
    display->SetActive(false);
    // 7 + 3 makes 10 of 20, or 50 percent. The readout stays at 35 while hidden and must catch up
    // on being shown, with no further health change to prompt it.
    health->AddHealth(3, false);
    EXPECT_EQ(text->text, "35/100");
    display->SetActive(true);
    EXPECT_EQ(text->text, "50/100");
}

// Covers the three cases of using a kit: hurt with a kit (5 goes to 20, one kit becomes none),
// hurt without a kit (10 stays 10), and full health with kits (3 stay 3).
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
    // 10 + 10 brings the player back to the maximum of 20, so the next use finds nothing to heal
    // and must leave the count alone.
    health->AddHealth(10, false);
    hud->UseHealthKit();
    EXPECT_EQ(PlayerPrefsHandler::HealthKits(), 3);
}

// Each kind has its own amount, so the table lists them one by one. Starting from 7 instead of 0
// tells adding apart from overwriting: rockets must end at 12 and flamethrower fuel at 107, not at
// 5 and 100.
TEST_F(HudTest, IncreaseBulletsTopsUpEveryStoredKind) {
    const std::pair<BulletType, int> added[] = {{BulletType::_5p56mm, 10}, {BulletType::_7p62mm, 10},
                                                {BulletType::_9mm, 10},    {BulletType::_12Gauge, 10},
                                                {BulletType::_RPG, 5},     {BulletType::_FlameThrower, 100},
                                                {BulletType::_MoloTV, 10}, {BulletType::_Remoter, 5}};
    for (auto [type, count] : added) PlayerPrefsHandler::SetBackUpBullets(type, 7);
    hud->IncreaseBullets();
    // The store is restarted between the change and the check, so the new counts have to survive
    // in what was saved and not just in memory.
    RestartStore();
    for (auto [type, count] : added) EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(type), 7 + count) << PlayerPrefsHandler::BulletKey(type);
}

// Adds a phone to the HUD scene, with its panels nested under one interface object that starts
// hidden, as if in the pocket. The controller sits on the parent of that interface, so hiding the
// interface does not deactivate the object that runs the shrinking.
class PhoneTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GameObject* phoneObject = GameObject::Create("Phone");
        phone = phoneObject->AddComponent<MobilePhoneInterfaceController>();
        iface = GameObject::Create("PhoneInterface", phoneObject);
        iface->SetActive(false);
        // The scale animation is read from this object, while showing and hiding is read from
        // `iface` above it. The two are checked separately because a hidden phone must still have
        // its scale restored.
        main = GameObject::Create("Main", iface);
        phone->mobileMainPanel = main;
        phone->AppsDrawer = GameObject::Create("Apps", main);
        phone->IncomingCallPanel = GameObject::Create("Incoming", main);
        phone->dialingText_DialUpPanel = GameObject::Create("Dial", main)->AddComponent<engine::Text>();
        ui->mobilePhoneInterface = iface;
    }
    MobilePhoneInterfaceController* phone = nullptr;
    GameObject* iface = nullptr;
    GameObject* main = nullptr;
};

TEST_F(PhoneTest, OutOfThePocketAndBackOverPointEightRealSeconds) {
    // Leaves traces of an earlier use, a half-typed number and an open call panel, so that taking
    // the phone out has something to reset.
    phone->dialingText_DialUpPanel->text = "1234";
    phone->IncomingCallPanel->SetActive(true);
    phone->TakeMobileOutOfPocket();
    EXPECT_TRUE(iface->activeSelf());
    EXPECT_EQ(phone->dialingText_DialUpPanel->text, "");
    EXPECT_TRUE(phone->AppsDrawer->activeSelf());
    EXPECT_FALSE(phone->IncomingCallPanel->activeSelf());

    // Game time stopped: the phone still goes away on real time.
    engine::Time::SetTimeScale(0.f);
    phone->PutMobileBackInPocket();
    Frames(24);  // 0.4 s
    EXPECT_TRUE(iface->activeSelf());
    // At 60 frames a second, 24 frames are 0.4 s of the 0.8 s shrink, so the scale is 1 - 0.4 /
    // 0.8 = 0.5. The tolerance of 0.05 equals 0.04 s, a little over two frames.
    EXPECT_NEAR(main->transform()->localScale().x, 0.5f, 0.05f) << "half way shrunk";
    // 24 + 26 = 50 frames, about 0.83 s, just past the end of the shrink.
    Frames(26);
    EXPECT_FALSE(iface->activeSelf());
    EXPECT_EQ(main->transform()->localScale(), engine::Vector3(1, 1, 1)) << "whole again for the next time";

    // Taken out while shrinking: the phone comes back whole and stays.
    phone->TakeMobileOutOfPocket();
    phone->PutMobileBackInPocket();
    // 12 frames are 0.2 s, a quarter of the way, so the shrink is still running when the phone is
    // taken out again.
    Frames(12);
    phone->TakeMobileOutOfPocket();
    EXPECT_EQ(main->transform()->localScale(), engine::Vector3(1, 1, 1));
    // A full second is longer than the whole shrink. If taking the phone out had left the old
    // animation running, it would have hidden the interface by now.
    Frames(60);
    EXPECT_TRUE(iface->activeSelf());
}

// The phone is not handed the call timer, so it has to find the one on the managers object. Going
// through true and then false makes each of the two labels change in both directions.
TEST_F(PhoneTest, AirplaneLineFollowsTheCallTimer) {
    GameObject* on = GameObject::Create("On");
    GameObject* off = GameObject::Create("Off");
    phone->airplaneModeEnabledText = on;
    phone->airplaneModeDisabledText = off;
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
    // Checked without running a frame, so this is the time scale at the moment slow motion starts,
    // before any time has passed.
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
    // With two tasks the valid indices are 0 and 1. 2 is the value one past the end, and -1 lies
    // before the start; both must give null instead of reading outside the list.
    for (int outside : {2, -1}) {
        level->currentTaskIndex = outside;
        EXPECT_EQ(level->GetCurrentTask(), nullptr) << outside;
    }
}

}  // namespace

// The rest of the HUD: the joystick by state, floating texts, coin counters, click sounds,
// the phone button's guard and the small layout pieces.
namespace {

// Extends the HUD scene with the joystick and the two phone buttons, which the HUD switches by
// player state and touch use, and offers a pool of floating texts to the tests that need one.
class HudPartsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        for (GameObjectRef* slot : {&ui->joystick, &ui->takeOutPhoneButton, &ui->takeOutPhoneVehicleControlButton}) {
            *slot = GameObject::Create("Control");
        }
        ui->joystick->name = "Joystick";
        ui->takeOutPhoneButton->name = "PhoneButton";
        ui->takeOutPhoneVehicleControlButton->name = "VehiclePhoneButton";
    }
    // A pool of `n` floating texts on a 1920 x 1080 canvas, all hidden.
    DamageTextController* Pool(int n) {
        // Each item is hidden before its components are added and has its label child before
        // DamageTextSingle goes on. `textComponent` is not set here, although the tests read it,
        // so the label has to be found by the mission code. Items are appended in order, so a
        // test's index is also the number in the item's name.
        GameObject* canvas = GameObject::Create("Canvas");
        auto* rect = canvas->AddComponent<engine::RectTransform>();
        rect->sizeDelta = {1920, 1080};
        auto* pool = canvas->AddComponent<DamageTextController>();
        pool->canvasRectTransform = rect;
        for (int i = 0; i < n; ++i) {
            GameObject* item = GameObject::Create("Floating" + std::to_string(i), canvas);
            item->SetActive(false);
            item->AddComponent<engine::RectTransform>();
            GameObject::Create("Label", item)->AddComponent<engine::Text>();
            pool->damagedTexts.emplace_back(item->AddComponent<DamageTextSingle>());
        }
        return pool;
    }
    // Counts active objects and ignores whether the text component is enabled. The pool's own idea
    // of a free slot differs, as a disabled component on a visible object is free too.
    static int ShownTexts(DamageTextController* pool) {
        int n = 0;
        for (auto& t : pool->damagedTexts) n += t->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(HudPartsTest, TheJoystickShowsOnlyOnceTouchIsUsedOrTheSettingAsks) {
    // A keyboard and mouse: no stick.
    Frames(1);
    EXPECT_FALSE(ui->joystick->activeSelf());
    EXPECT_TRUE(ui->takeOutPhoneButton->activeSelf());
    // The first finger on the screen brings it, on foot.
    engine::Input::BeginTouch(0, {900, 500});
    Frames(1);
    engine::Input::EndTouch(0);
    Frames(1);
    EXPECT_TRUE(ui->joystick->activeSelf());
    EXPECT_EQ(engine::Report::Game()["joystick"], true);
    // The saved setting shows it without a touch.
    engine::Input::ResetAll();
    PlayerPrefsHandler::SetShowTouchControls(true);
    // Passing through Driving hides the stick first. Finding it visible after the return on foot
    // shows that the state change brought it back, with the touch history cleared and the saved
    // setting as the reason.
    scene->CurrentPlayer().SetState(S::Driving);
    scene->CurrentPlayer().SetState(S::TPCombatMode);
    EXPECT_TRUE(ui->joystick->activeSelf());
    PlayerPrefsHandler::SetShowTouchControls(false);
    // Flying is a state that does show the stick when touch controls are wanted, so its absence
    // here comes from the setting and the cleared touch, not from the state.
    scene->CurrentPlayer().SetState(S::Flying);
    EXPECT_FALSE(ui->joystick->activeSelf()) << "no touch since the reset, no setting";
}

TEST_F(HudPartsTest, DrivingSwapsTheJoystickAndPhoneButtonsAsSoonAsTheStateChanges) {
    PlayerPrefsHandler::SetShowTouchControls(true);  // the stick is a touch control
    Frames(1);
    hud->TurnControlPanelsCompletelyOff();
    EXPECT_TRUE(Shown().empty());
    scene->CurrentPlayer().SetState(S::Driving);
    // No frame and no panel call comes between the state change and these checks, so the HUD must
    // react to the change itself. The panels are brought up by the explicit call further down.
    EXPECT_FALSE(ui->joystick->activeSelf());
    EXPECT_FALSE(ui->takeOutPhoneButton->activeSelf());
    EXPECT_TRUE(ui->takeOutPhoneVehicleControlButton->activeSelf());
    hud->TurnControlsPanelOnOff();
    EXPECT_EQ(Shown(), std::vector<std::string>{panels[0]->name});
    for (S state : {S::TPCombatMode, S::Flying, S::Driving, S::Swimming}) {
        scene->CurrentPlayer().SetState(state);
        EXPECT_EQ(ui->joystick->activeSelf(), state != S::Driving) << engine::EnumToString(state);
        EXPECT_EQ(ui->takeOutPhoneVehicleControlButton->activeSelf(), state == S::Driving);
    }
    // A disabled HUD no longer follows the state.
    hud->SetEnabled(false);
    // The loop ended in Swimming with the stick up. Driving would normally hide it, so a stick
    // that stays up shows that the disabled HUD ignored the change.
    scene->CurrentPlayer().SetState(S::Driving);
    EXPECT_TRUE(ui->joystick->activeSelf());
}

TEST_F(HudPartsTest, AHealthKitShowsTheHealedPointsInGreenAboveThePlayer) {
    DamageTextController* pool = Pool(3);
    HealthSystem* health = SpawnPlayer(40, 100);
    health->transform()->SetPosition({2, 0, 3});
    PlayerPrefsHandler::SetHealthKits(1);
    hud->UseHealthKit();
    EXPECT_EQ(health->CurrentHp, 100);
    EXPECT_EQ(PlayerPrefsHandler::HealthKits(), 0);
    ASSERT_EQ(ShownTexts(pool), 1);
    DamageTextSingle* text = pool->damagedTexts[0].get();
    EXPECT_EQ(text->textComponent->text, "60 HP");
    EXPECT_EQ(text->textComponent->color, engine::Color::green());
    const engine::Json report = engine::Report::Build();
    const engine::Json& last = report["events"].back();
    EXPECT_EQ(last["what"], "floating text shown");
    EXPECT_EQ(last["detail"]["position"], engine::Json::array({2.0, 1.5, 3.0}));
    // No kit left: nothing more.
    health->SubstractHealth(10, false);
    hud->UseHealthKit();
    // The count is still 1 because the first text has not been returned to the pool. A second text
    // for the refused kit would make it 2.
    EXPECT_EQ(ShownTexts(pool), 1);
    EXPECT_EQ(health->CurrentHp, 90);
}

TEST_F(HudPartsTest, FloatingTextsComeFromAFixedPoolAndABusyPoolDropsTheText) {
    DamageTextController* pool = Pool(5);
    int accepted = 0;
    // Six requests, "10" to "15", go to five slots. The first five fill slots 0 to 4 in order, and
    // the sixth returns false without replacing a text that is still showing.
    for (int i = 0; i < 6; ++i) accepted += pool->ShowFloatingText(std::to_string(10 + i), {0, 0, 0}, engine::Color::white()) ? 1 : 0;
    EXPECT_EQ(accepted, 5);
    EXPECT_EQ(ShownTexts(pool), 5);
    EXPECT_EQ(pool->damagedTexts[4]->textComponent->text, "14") << "the sixth (15) is lost";
    // The end of a rise animation returns the text; the next one takes its place.
    pool->damagedTexts[2]->gameObject()->SendMessage("DisableObjectEvent");
    EXPECT_EQ(ShownTexts(pool), 4);
    pool->ShowDamageText("99", GameObject::Create("Target")->transform());
    EXPECT_EQ(pool->damagedTexts[2]->textComponent->text, "99");
    EXPECT_EQ(pool->damagedTexts[2]->textComponent->color, engine::Color::white());
    // A disabled text component counts as free even while its object is up.
    pool->damagedTexts[0]->SetEnabled(false);
    EXPECT_TRUE(pool->ShowFloatingText("7", {}, engine::Color::white()));
    EXPECT_EQ(pool->damagedTexts[0]->damageValue, "7");
    // Placement on the canvas, relative to its centre.
    const engine::Vector2 at = DamageTextController::CanvasPosition({0.75f, 0.25f, 10.f}, 1920, 1080);
    EXPECT_EQ(at, engine::Vector2(480, -270));
}

TEST_F(HudPartsTest, CoinCountersShowTheWalletWithTheirExtensionsWhileShown) {
    auto* wallet = managers->AddComponent<Data_Container>();
    GameObject* counter = GameObject::Create("Coins");
    // The counter is built while hidden so that both text children and the "$" are in place before
    // the updater is first enabled. Setting the extension after showing it could leave the first
    // text without the sign.
    counter->SetActive(false);
    auto* plain = GameObject::Create("Plain", counter)->AddComponent<engine::Text>();
    auto* rich = GameObject::Create("Rich", counter)->AddComponent<engine::Text>();
    auto* coins = counter->AddComponent<CoinsUpdater>();
    coins->leftExtensionText = "$";
    counter->SetActive(true);
    // Neither text was assigned by the test: the updater has to pick up both children itself and
    // keep the plain and the rich one apart.
    EXPECT_EQ(coins->coinsText.get(), plain);
    EXPECT_EQ(coins->coinsRichText.get(), rich);
    EXPECT_EQ(plain->text, "$25000") << "the first-run wallet";
    EXPECT_EQ(rich->text, "$25000");
    wallet->SetCoins(120);
    EXPECT_EQ(plain->text, "$120");
    counter->SetActive(false);
    wallet->SetCoins(5);
    EXPECT_EQ(plain->text, "$120") << "hidden, it does not listen";
    counter->SetActive(true);
    // The change to 5 was made while hidden, so this value can come only from a refresh on being
    // shown.
    EXPECT_EQ(rich->text, "$5");
}

TEST_F(HudPartsTest, TheClickSoundLeavesOtherListenersOfItsButtonAlone) {
    GameObject* go = GameObject::Create("DialButton");
    auto* button = go->AddComponent<engine::Button>();
    int others = 0;
    GameObject* listenerOwner = GameObject::Create("Other");
    auto* other = listenerOwner->AddComponent<engine::Text>();
    // The listener belongs to a component on another object, so hiding the button must not take it
    // away with the click sound's own listener.
    button->onClick.AddListener([&] { ++others; }, other);
    auto* sound = go->AddComponent<PlaySFXOnButtonClick>();
    sound->soundTypeOnClick = ButtonSoundTypeOnClick::DialPadButtonSound;
    EXPECT_EQ(sound->button.get(), button);
    EXPECT_STREQ(PlaySFXOnButtonClick::SoundName(sound->soundTypeOnClick), "DialPadButtonSound");
    // Hiding and showing runs the sound component through being disabled and enabled. If it
    // cleared the whole listener list on the way, `others` would stay 0 after the click.
    go->SetActive(false);
    go->SetActive(true);
    button->onClick.Invoke();
    EXPECT_EQ(others, 1) << "hiding the button kept the other component's listener";
}

TEST_F(HudPartsTest, ThePhoneButtonIgnoresASecondPressWithinTwoSeconds) {
    GameObject* player = GameObject::Create("Player");
    auto* registry = player->AddComponent<PlayerCharacterScriptsContainer>();
    registry->playerAdvanceController = player->AddComponent<PlayerAdvanceController>();
    auto* state = managers->AddComponent<GameStateController>();
    hud->TakeMobileOutClicked();
    EXPECT_TRUE(state->isUsingMobilePhone);
    // Cleared by hand so that the next press has a visible effect if it gets through; otherwise
    // the flag would still be true from the first one.
    state->isUsingMobilePhone = false;
    Frames(60);  // 1 s
    hud->TakeMobileOutClicked();
    EXPECT_FALSE(state->isUsingMobilePhone) << "within 2 s";
    // 60 + 61 = 121 frames, just over 2 s after the first press but only about 1 s after the
    // ignored one. The third press works, so an ignored press must not start the wait again.
    Frames(61);
    hud->TakeMobileOutClicked();
    EXPECT_TRUE(state->isUsingMobilePhone);
}

TEST_F(HudPartsTest, RatingFillAndWidthFromTheParentsHeight) {
    GameObject* stars = GameObject::Create("Stars");
    stars->SetActive(false);
    auto* rating = stars->AddComponent<RatingPngSetter>();
    rating->ratingImage = stars->AddComponent<engine::Image>();
    // The fill is set on each showing, so the range of 0.83 to 1 is checked over twenty of them
    // instead of trusting one value. The image is assigned while the object is hidden, before the
    // first showing needs it.
    for (int i = 0; i < 20; ++i) {
        stars->SetActive(true);
        EXPECT_GE(rating->ratingImage->fillAmount, 0.83f);
        EXPECT_LE(rating->ratingImage->fillAmount, 1.f);
        stars->SetActive(false);
    }
    GameObject* bar = GameObject::Create("Bar");
    // All four sizes differ, so the result tells where it came from: the icon's width goes from 10
    // to the parent's height of 64, not to its width of 300, and the icon's own height stays 20.
    bar->AddComponent<engine::RectTransform>()->sizeDelta = {300, 64};
    GameObject* icon = GameObject::Create("Icon", bar);
    auto* rect = icon->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {10, 20};
    auto* image = icon->AddComponent<engine::Image>();
    auto* matcher = icon->AddComponent<HeightAndWidthMatcher>();
    Frames(1);
    EXPECT_TRUE(matcher->isSetted);
    EXPECT_TRUE(image->preserveAspect);
    EXPECT_FLOAT_EQ(rect->rect().width, 64.f);
    EXPECT_FLOAT_EQ(rect->rect().height, 20.f);
}

}  // namespace
