// The game-flow controller's player-facing operations: mode buttons, the web throw, the
// dialled spawn codes, population limits by memory tier, the stuck-player reset, the ads
// setting and the exit.
#include "CoreTestSupport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/flow/GameController.hpp"
#include "engine/Device.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Toggle.hpp"
#include "missions/CheatsCodePrefabsContainer.hpp"
#include "player/Grappling.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/UnitState.hpp"
#include "player/WallClimbingController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "services/ShowAdsController.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace opstest {

// Runs the game-flow controller's operations in a hand-built scene and checks what they leave
// behind. SetUp puts the manager components on one object; MakePlayer then adds a bare character
// and registers it as the current player, so it has to run after the managers exist. A test calls
// the flow and reads the result from the managers, the player's parts or the call log returned
// here. Probe components override the climbing, web and ads calls and write to that log instead of
// doing the work. The log is one static list shared by all tests, which is why SetUp empties it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Takes the place of the real climbing component, so a reset leaves a log entry and does not touch
// the player.
class OpsProbeClimbing : public WallClimbingController {
    SKY_COMPONENT(OpsProbeClimbing, WallClimbingController)
public:
    void ResetClimbingControlInBetween() override { Calls().push_back("climbing.ResetInBetween"); }
};
class OpsProbeWeb : public Grappling {
    SKY_COMPONENT(OpsProbeWeb, Grappling)
public:
    void ThrowWeb() override { Calls().push_back("web.ThrowWeb"); }
};
class OpsProbeAds : public ShowAdsController {
    SKY_COMPONENT(OpsProbeAds, ShowAdsController)
public:
    // The route and the rewarded flag both go into the entry. A rewarded request gets a suffix and
    // so cannot pass for a plain one when entries are counted by their full text.
    void ShowInterstitialAd(bool forceAdmob, bool rewarded) override {
        Calls().push_back(std::string("ads.Interstitial:") + (forceAdmob ? "admob" : "mediation") +
                          (rewarded ? ":rewarded" : ""));
    }
};
// A pool that forgets a vehicle as it goes back: the list shrinks under the walk.
class OpsProbeForgetfulPool : public engine::Component {
    SKY_COMPONENT(OpsProbeForgetfulPool, engine::Component)
public:
    // Runs when the vehicle is switched off, which is while the flow may still be walking the
    // list. Empty handles stay listed, because their null never equals this object.
    void OnDisable() override {
        if (AIContoller* population = AIContoller::Instance())
            std::erase_if(population->vehicleInstancedList, [this](const auto& v) { return v.get() == gameObject(); });
    }
};
SKY_DEFINE_COMPONENT(OpsProbeClimbing) {}
SKY_DEFINE_COMPONENT(OpsProbeForgetfulPool) {}
SKY_DEFINE_COMPONENT(OpsProbeWeb) {}
SKY_DEFINE_COMPONENT(OpsProbeAds) {}

}  // namespace opstest

using namespace opstest;
using S = CurrentPlayerStateEnum;

class GameControllerPlayerOpsTest : public CoreTest {
protected:
    // The runtime owns these objects; the fixture just points at them. The player's pointers stay
    // null until MakePlayer runs, and mode stays null when the player is made without a mode
    // controller.
    engine::GameObject* managers = nullptr;
    engine::GameObject* player = nullptr;
    PlayerCharacterScriptsContainer* registry = nullptr;
    PlayerAdvanceController* mode = nullptr;
    GameController* flow = nullptr;

    void SetUp() override {
        CoreTest::SetUp();
        Calls().clear();
        auto& rt = engine::Runtime::Get();
        managers = rt.CreateObject("GameManagers");
        managers->AddComponent<GameStateController>();
        managers->AddComponent<GameObjectsContainer>();
        managers->AddComponent<UIObjectsContainer>();
        managers->AddComponent<CM_CameraController>();
        // Without levels to load: the flow's start-up finds no level name and says so.
        flow = managers->AddComponent<GameController>();
    }

    // A bare character with the parts these operations touch.
    void MakePlayer(bool withModeController = true) {
        auto& rt = engine::Runtime::Get();
        player = rt.CreateObject("Hero");
        player->tag = "Player";
        registry = player->AddComponent<PlayerCharacterScriptsContainer>();
        // Without the mode controller the registry holds null in its place, which is the setup for
        // the test of buttons that log an error.
        if (withModeController) mode = player->AddComponent<PlayerAdvanceController>();
        registry->playerAdvanceController = mode;
        registry->animator = player->AddComponent<engine::Animator>();
        registry->unitState = player->AddComponent<UnitState>();
        // Off, as in the player template: climbing moves the player only in climbing mode.
        registry->wallClimbingController = player->AddComponent<OpsProbeClimbing>();
        registry->wallClimbingController->SetEnabled(false);
        registry->grapplingComponent = player->AddComponent<OpsProbeWeb>();
        auto* config = player->AddComponent<CM_CameraConfig>();
        // The head is a separate child object, so a test can tell the look-at target from the body
        // that the camera follows.
        config->lookAt = rt.CreateObject("HeroHead", player)->transform();
        config->follow = player->transform();
        registry->cameraConfig = config;
        // Operations find the player through this record, so the character must be entered here,
        // after its registry has been filled.
        GameObjectsContainer::Instance()->CurrentPlayer().ChangeCurrentPlayer(player->transform(), S::TPCombatMode);
        Frames(1);
    }
    static CurrentPlayerStateEnum State() { return GameObjectsContainer::Instance()->CurrentPlayer().State(); }
    // Compares whole entries, so a name that merely begins like the one asked for is not counted.
    static int Count(const std::string& call) { return static_cast<int>(std::count(Calls().begin(), Calls().end(), call)); }
};

// ---------------------------------------------------------------- mode buttons

TEST_F(GameControllerPlayerOpsTest, ModeButtonsReachTheModeControllerByName) {
    MakePlayer();
    struct Case {
        // The order matters: each Disable row follows its Enable row and starts from the state
        // that row left, so reaching TPCombatMode takes a real change.
        const char* button;
        S state;
        int goingIntoWater;  // -1 untouched
    } cases[] = {{"EnableShootingMode", S::TPShootingMode, -1}, {"DisableShootingMode", S::TPCombatMode, -1},
                 {"EnableFlyingMode", S::Flying, -1},          {"DisableFlyingMode", S::TPCombatMode, -1},
                 {"EnableSwimmingMode", S::Swimming, 1},       {"DisableSwimmingMode", S::TPCombatMode, 0}};
    const int errors = engine::Log::ErrorCount();
    for (auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The flag starts as the opposite of what a swimming button should leave: true before
        // DisableSwimmingMode, false before EnableSwimmingMode. A button that did not write it
        // would fail.
        GameStateController::Instance()->isGoingIntoWater = c.goingIntoWater == 0;
        // Goes through the lookup by method name, so renaming one of these methods breaks the test
        // even if the code still compiles.
        ASSERT_TRUE(flow->CallMethod(c.button));
        EXPECT_EQ(State(), c.state);
        if (c.goingIntoWater >= 0) {
            EXPECT_EQ(GameStateController::Instance()->isGoingIntoWater, c.goingIntoWater == 1);
        }
    }
    EXPECT_EQ(engine::Log::ErrorCount(), errors);
}

TEST_F(GameControllerPlayerOpsTest, ModeButtonsWithoutThePlayerOrItsModeControllerLogAndDoNothingElse) {
    struct Case {
        void (GameController::*op)();
        bool withPlayer;
    } cases[] = {
        {&GameController::EnableShootingMode, false}, {&GameController::DisableShootingMode, false},
        {&GameController::EnableFlyingMode, false},   {&GameController::EnableShootingMode, true},
        {&GameController::DisableFlyingMode, true},   {&GameController::EnableSwimmingMode, true},
    };
    for (auto& c : cases) {
        // The rows without a player must come first. The fourth row creates one without a mode
        // controller, and it stays for the rows after it.
        if (c.withPlayer && !player) MakePlayer(false);
        // None of the operations in the table leads to WallClimbing, so finding it afterwards
        // shows that the state was left alone.
        GameObjectsContainer::Instance()->CurrentPlayer().SetState(S::WallClimbing);
        const int errors = engine::Log::ErrorCount();
        (flow->*c.op)();
        // Exactly one more error: the operation reports the missing part once and stops.
        EXPECT_EQ(engine::Log::ErrorCount(), errors + 1);
        EXPECT_EQ(State(), S::WallClimbing);
    }
    // The water flag is the flow's own and is set all the same.
    EXPECT_TRUE(GameStateController::Instance()->isGoingIntoWater);
}

TEST_F(GameControllerPlayerOpsTest, CombatMovementTypeFollowsTheDropdown) {
    auto* dropdown = engine::Runtime::Get().CreateObject("CombatType")->AddComponent<engine::Dropdown>();
    UIObjectsContainer::Instance()->combatMovementTypeDropDown = dropdown;
    auto* state = GameStateController::Instance();
    // Of the values tried, 1 alone picks StrafeFighting. An index such as 7, which has no type of
    // its own, falls back to SemiAutoFighting like 0.
    for (auto [value, expected] : {std::pair{1, CombatControllerType::StrafeFighting},
                                   std::pair{0, CombatControllerType::SemiAutoFighting},
                                   std::pair{7, CombatControllerType::SemiAutoFighting}}) {
        dropdown->value = value;
        flow->SetCombatMovementType();
        EXPECT_EQ(state->combatControllerType, expected) << value;
    }
}

TEST_F(GameControllerPlayerOpsTest, MakingACharacterTheControlledPlayerStartsItInCloseCombat) {
    MakePlayer();
    registry->cameraConfig->targetedPlayerState = S::TPCombatMode;
    // Shooting mode, the aim camera and the layer flag are all set beforehand, so the expectations
    // below cannot pass on values the scene started with.
    mode->EnableShootingMode();
    CM_CameraController::Instance()->SetCurrentCameraState(CameraState::TPShootingAimCamera);
    mode->layerWeightSetted = true;

    flow->SetPlayerCharacterAtRunTime(player->transform());
    const CurrentPlayerStruct& current = GameObjectsContainer::Instance()->CurrentPlayer();
    EXPECT_EQ(current.PlayerTransform(), player->transform());
    // The look-at target is taken from the character's own camera config, so a character needs
    // that config before it is made the player.
    EXPECT_EQ(current.ToLookAtTransform(), registry->cameraConfig->lookAt.get());
    EXPECT_EQ(current.State(), S::TPCombatMode);
    EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(), CameraState::TPSimpleCamera);
    EXPECT_FALSE(mode->layerWeightSetted);
}

// ---------------------------------------------------------------- the web throw

TEST_F(GameControllerPlayerOpsTest, WebThrowActsByWhatTheAimHits) {
    // The real assets are needed here because the ThrowWeb trigger belongs to the PlayerAnimator
    // controller loaded below.
    engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/../../assets"));
    MakePlayer();
    registry->animator->SetController("PlayerAnimator");
    auto& rt = engine::Runtime::Get();
    engine::Transform* aim = rt.CreateObject("AimPoint")->transform();
    // One unit above the ground and five along +x. The facing expected later is exactly level, so
    // the height of the aim point must not tilt the player.
    aim->SetPosition({5, 1, 0});
    CM_CameraController::Instance()->cameraShootingPoint = aim;
    auto* climbing = static_cast<OpsProbeClimbing*>(registry->wallClimbingController.get());

    // The last four flags are the possible effects. stamped means lastClimbingStopTime takes the
    // current time, trigger that the animator's ThrowWeb is set, direct that the reset and the
    // throw run at once, and dragCopy that the hit point goes to dragableHittedPosition. For a
    // wall, the normal decides first: one pointing up ends after the stamp and the copy. For a
    // steep wall, climbing already means a direct throw, and standing means the trigger.
    struct Case {
        const char* name;
        const char* tag;
        engine::Vector3 normal;
        bool climbingNow;
        bool stamped, trigger, direct, dragCopy;
    } cases[] = {
        {"untagged: nothing at all", "Untagged", {1, 0, 0}, false, false, false, false, false},
        {"a floor-like wall: stamp and copy only", "Wall", {0, 1, 0}, false, true, false, false, false},
        {"a wall from the ground: the throw animation", "Wall", {1, 0, 0}, false, true, true, false, false},
        {"a wall from a wall: straight away", "Wall", {-1, 0, 0}, true, true, false, true, false},
        {"a car: pulled", "Vehicle", {0, 0, 1}, false, true, true, false, true},
        {"an enemy: pulled", "Enemy", {0, 0, 1}, false, true, true, false, true},
        {"a prop: pulled", "Drageable", {0, 0, 1}, false, true, true, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* target = rt.CreateObject(std::string("Target") + c.tag);
        target->tag = c.tag;
        mode->currentlyHittedTransform = target->transform();
        mode->hittedNormal = c.normal;
        mode->hittedPosition = {3, 4, 5};
        // Both targets start at zero, so (3, 4, 5) in one of them can only have been copied during
        // this throw.
        mode->dragableHittedPosition = {0, 0, 0};
        climbing->hittedPosition = {0, 0, 0};
        registry->unitState->SetState(c.climbingNow ? UNITSTATE::Climbing : UNITSTATE::IDLE);
        // A trigger or log entry left from the row before would otherwise count for this one.
        registry->animator->ResetTrigger("ThrowWeb");
        // The identity rotation does not face +x, so a player found facing that way was turned by
        // the throw.
        player->transform()->SetRotation(engine::Quaternion(1, 0, 0, 0));
        // Game time does not reach -100, so an untouched stamp cannot be mistaken for a new one.
        GameStateController::Instance()->lastClimbingStopTime = -100;
        Calls().clear();
        Frames(1);

        flow->ThrowWeb();
        // No frame runs between the throw and this line, so the clock has not moved and the two
        // values can be compared exactly.
        const bool stamped = GameStateController::Instance()->lastClimbingStopTime == static_cast<float>(engine::Time::time());
        EXPECT_EQ(stamped, c.stamped);
        const bool wall = std::string(c.tag) == "Wall";
        // A wall hands its hit point to the climbing component even when it is floor-like and
        // nothing is thrown.
        EXPECT_EQ(climbing->hittedPosition == engine::Vector3(3, 4, 5), wall);
        EXPECT_EQ(mode->dragableHittedPosition == engine::Vector3(3, 4, 5), c.dragCopy);
        EXPECT_EQ(registry->animator->IsTriggerSet("ThrowWeb"), c.trigger);
        EXPECT_EQ(Count("climbing.ResetInBetween"), c.direct ? 1 : 0);
        EXPECT_EQ(Count("web.ThrowWeb"), c.direct ? 1 : 0);
        // Every throw faces the aim point (+x here).
        const bool turned = c.trigger || c.direct;
        EXPECT_EQ(glm::length(player->transform()->forward() - engine::Vector3(1, 0, 0)) < 1e-3f, turned);
    }
    // No aim hit: nothing, not even a stamp.
    mode->currentlyHittedTransform.Reset();
    // With the target cleared, the operation has to leave before it writes the stamp.
    GameStateController::Instance()->lastClimbingStopTime = -100;
    flow->ThrowWeb();
    EXPECT_EQ(GameStateController::Instance()->lastClimbingStopTime, -100);
}

// ---------------------------------------------------------------- dialled spawn codes

TEST(GameControllerPlayerOpsKey, KeyIsMinusOnePlusTheLeadingDigits) {
    // For 12345 and 3 the key is -1 + 1 + 2 + 3 = 5. A count of zero or less adds nothing and
    // leaves -1, and a count beyond the number's length uses the digits there are, so 9 with 5
    // gives 8. For -1234 with 2 the result is 0, as if the sign filled one of the two places and
    // added nothing.
    struct Case {
        int64_t value;
        int n;
        int64_t key;
    } cases[] = {{12345, 3, 5}, {12345, 0, -1}, {1000, 2, 0}, {99999999, 6, 53}, {9, 5, 8}, {-1234, 2, 0}, {12, -3, -1}};
    for (auto& c : cases) EXPECT_EQ(GameController::GetKeyAfterFormula(c.value, c.n), c.key) << c.value << " " << c.n;
}

// Adds the prefab lists and a placed player to the base fixture. Three cars and three bikes let a
// key wrap round a list; with the single-entry lists, any valid key lands on entry 0.
class GameControllerSpawnCodeTest : public GameControllerPlayerOpsTest {
protected:
    CheatsCodePrefabsContainer* codes = nullptr;
    void SetUp() override {
        GameControllerPlayerOpsTest::SetUp();
        // Spawning loads prefabs by name, so the asset root has to point at a folder that holds
        // the names listed below.
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/modes"));
        codes = managers->AddComponent<CheatsCodePrefabsContainer>();
        codes->carPrefabsStrings = {"Car0", "Car1", "Car2"};
        codes->bikesPrefabsStrings = {"Bike0", "Bike1", "Bike2"};
        codes->cyclePrefabsStrings = {"Cycle0"};
        codes->gadgetPrefabsStrings = {"Gadget0"};
        codes->heliCopterPrefabsStrings = {"Heli0"};
        MakePlayer();
        player->transform()->SetPosition({10, 0, 0});
        // Facing +x makes the offsets easy to read: the distance ahead adds to x and the height to
        // y.
        player->transform()->SetRotation(engine::Euler(0, 90, 0));  // facing +x
    }
    // Objects being destroyed are left out, because they can still be among the roots until their
    // removal is finished.
    static int Spawned(const std::string& name) {
        int n = 0;
        for (engine::GameObject* root : engine::Runtime::Get().RootObjects())
            if (root->name == name && !root->IsDestroying()) ++n;
        return n;
    }
};

TEST_F(GameControllerSpawnCodeTest, DigitCountPicksTheKindAndTheDigitsTheEntry) {
    // Four to eight digits pick car, bike, cycle, gadget and helicopter; shorter and longer
    // numbers pick nothing. The key uses the leading digits, two fewer than were dialled. For 1234
    // it is -1 + 1 + 2 = 2, entry Car2. For 2234 it is -1 + 2 + 2 = 3, which wraps round three
    // cars to Car0. For 12345 it is 5, and 5 modulo 3 gives Bike2.
    struct Case {
        int64_t dialled;
        const char* spawns;  // empty: nothing
        // From the feet at (10, 0, 0), 4 ahead and 2 up gives (14, 2, 0). The lowest 64-bit value
        // is in the table because its sign cannot be flipped without overflow.
        engine::Vector3 at;
    } cases[] = {
        {123, "", {}},
        {1234, "Car2", {14, 2, 0}},         // key 2
        {2234, "Car0", {14, 2, 0}},         // key 3, 3 cars
        {12345, "Bike2", {14, 2, 0}},       // key 5, 3 bikes
        {555555, "Cycle0", {14, 2, 0}},
        {1000000, "Gadget0", {14, 2, 0}},
        {12345678, "Heli0", {24, 14, 0}},   // 14 ahead and 14 up of the feet
        {123456789, "", {}},
        {std::numeric_limits<int64_t>::min(), "", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialled));
        const auto before = engine::Runtime::Get().ObjectCount();
        const double dialledAt = engine::Time::time();
        flow->InstantiateOnCheatCode(c.dialled);
        // Nothing before 4 s of game time.
        while (engine::Time::time() - dialledAt < 3.9) {
            Frames(1);
            if (engine::Runtime::Get().ObjectCount() != before) break;
        }
        EXPECT_EQ(engine::Runtime::Get().ObjectCount(), before);
        // Twelve frames at sixty a second add 0.2 s, which carries the clock from about 3.9 s past
        // the four-second mark.
        Frames(12);
        if (*c.spawns) {
            // Must stop the test on failure, as the lines below use the found object without
            // checking for null.
            ASSERT_EQ(Spawned(c.spawns), 1);
            engine::GameObject* v = engine::GameObject::Find(c.spawns);
            EXPECT_NEAR(glm::length(v->transform()->position() - c.at), 0.f, 1e-3f);
            // The vehicle takes the player's heading, 90 degrees of yaw here.
            EXPECT_NEAR(engine::EulerAngles(v->transform()->rotation()).y, 90.f, 0.05f);
            // Rows share one scene, so a vehicle left standing would be in it for the rows that
            // follow.
            engine::Destroy(v);
        } else {
            EXPECT_EQ(engine::Runtime::Get().ObjectCount(), before);
        }
        // Lets the destruction finish, so the next row takes its object count from a settled
        // scene.
        Frames(1);
    }
}

TEST_F(GameControllerSpawnCodeTest, AnEmptyListSpawnsNothing) {
    codes->carPrefabsStrings.clear();
    const auto before = engine::Runtime::Get().ObjectCount();
    flow->InstantiateOnCheatCode(1234);
    // Five seconds, well past the delay, so a late spawn would show.
    Frames(5 * 60);
    EXPECT_EQ(engine::Runtime::Get().ObjectCount(), before);
    std::string asset;
    bool heli = false;
    // The key is wrapped by the length of the list, and a remainder by zero is undefined, so an
    // empty list has to be refused before an entry is picked.
    EXPECT_FALSE(GameController::PickCheatCodeAsset(1234, asset, heli));
}

// ---------------------------------------------------------------- population limits

TEST_F(GameControllerPlayerOpsTest, PopulationLimitsFollowTheMemoryTier) {
    auto* population = managers->AddComponent<AIContoller>();
    // The pairs 2100/2101 and 8399/8400 lie on both sides of a limit. The unsaved row is measured
    // as 4096 MB and gets 5 and 8, the same as the 3150 row, since both fall in the _4GB range.
    struct Case {
        int savedMegabytes;  // -1: not saved
        int vehicles, pedestrians;
    } cases[] = {{-1, 5, 8},     {1024, 3, 6},  {2100, 3, 6},   {2101, 4, 7},  {3150, 5, 8},
                 {4150, 8, 12},  {6200, 9, 14}, {8399, 9, 14},  {8400, 10, 15}, {64000, 10, 15}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.savedMegabytes);
        // Unsaved: the device is measured, here a stated 4 GB one.
        engine::Device::SetStatedMemorySize(c.savedMegabytes < 0 ? 4096 : 0);
        // A stated size would win over a saved one, so rows with a saved value run with the
        // statement withdrawn, and the unsaved row must have no key left from an earlier test or
        // row.
        if (c.savedMegabytes < 0)
            engine::PrefStore::Global().DeleteKey("MobileRam");
        else
            engine::PrefStore::Global().SetInt("MobileRam", c.savedMegabytes);
        flow->InitializePublicValueWRTRam(true);
        engine::Device::SetStatedMemorySize(0);
        EXPECT_EQ(population->maxVehicles, c.vehicles);
        EXPECT_EQ(population->maxHumans, c.pedestrians);
    }
}

TEST_F(GameControllerPlayerOpsTest, EmptyingTheCityLeavesThePlayersVehicleAndStopsAtAStrangeEntry) {
    auto* population = managers->AddComponent<AIContoller>();
    auto& rt = engine::Runtime::Get();
    // The spawner keeps returned vehicles listed; a pool that drops them shrinks the list
    // under the walk. Either way the walk sees every entry up to the strange one.
    for (const bool forgetful : {false, true}) {
        SCOPED_TRACE(forgetful ? "pool drops returned vehicles" : "pool keeps returned vehicles");
        // Starts from limits above zero, so the zeros expected later are the work of the call.
        population->SetMaxHumanAndPublicValues(5, 8);
        auto vehicle = [&](const char* name, VehicleStatus status, bool culled = true) {
            engine::GameObject* go = rt.CreateObject(name);
            if (culled) {
                // Traffic is the spawner's pooled vehicles: the culling returns them to the pool.
                auto* culling = go->AddComponent<DistanceFromPlayerController>();
                // Both flags are needed to mark a vehicle as pooled traffic. One built without
                // this component is the strange entry at which the walk stops.
                culling->vehicle = true;
                culling->isAIGeneratedByCreateAI = true;
            }
            go->AddComponent<AIVehicle>()->vehicleStatus = status;
            if (forgetful) go->AddComponent<OpsProbeForgetfulPool>();
            return go;
        };
        engine::GameObject* traffic = vehicle("Traffic", VehicleStatus::AI);
        engine::GameObject* mine = vehicle("Mine", VehicleStatus::Player);
        engine::GameObject* parked = vehicle("Parked", VehicleStatus::EmptyOff);
        engine::GameObject* odd = vehicle("Odd", VehicleStatus::AI, false);
        engine::GameObject* after = vehicle("After", VehicleStatus::AI);
        // The walk passes the empty handle, switches Traffic off, leaves Mine, switches Parked off
        // and stops at Odd, so After stays on. When the pool drops vehicles, a plain index would
        // go wrong: removing Traffic at 1 moves Mine there, index 2 is then Parked, its removal
        // moves Odd to 2, and index 3 would reach After and switch it off.
        population->vehicleInstancedList = {{}, traffic, mine, parked, odd, after};

        // Passing false empties the city: both limits go to zero and the vehicles already out are
        // returned.
        flow->InitializePublicValueWRTRam(false);
        EXPECT_EQ(population->maxVehicles, 0);
        EXPECT_EQ(population->maxHumans, 0);
        EXPECT_FALSE(traffic->activeSelf());
        EXPECT_TRUE(mine->activeSelf());
        EXPECT_FALSE(parked->activeSelf());
        EXPECT_TRUE(odd->activeSelf());
        EXPECT_TRUE(after->activeSelf());
    }
}

// ---------------------------------------------------------------- the rest

TEST_F(GameControllerPlayerOpsTest, StuckPlayerGoesTwoUpWithTheRollDropped) {
    MakePlayer();
    engine::Transform* t = player->transform();
    // The roll is dropped by clearing the z part of the rotation and scaling the rest back to
    // length one. The last row has nothing but z (w, x and y are 0), so clearing it would leave a
    // zero quaternion that cannot be scaled, and the old rotation is kept.
    struct Case {
        const char* name;
        engine::Quaternion start;
        bool keeps;
    } cases[] = {{"rolled and yawed", engine::Euler(0, 40, 25), false},
                 {"upright", engine::Euler(0, 10, 0), false},
                 {"only roll, half a turn", engine::Quaternion(0, 0, 0, 1), true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetPosition({1, 0, 2});
        t->SetRotation(c.start);
        const engine::Quaternion before = t->rotation();
        flow->ResetCurrentPlayerPosition();
        // From (1, 0, 2) to (1, 2, 2): the height alone changes.
        EXPECT_NEAR(glm::length(t->position() - engine::Vector3(1, 2, 2)), 0.f, 1e-4f);
        const engine::Quaternion q = t->rotation();
        EXPECT_NEAR(glm::length(q), 1.f, 1e-5f);
        if (c.keeps) {
            // A quaternion and its negative describe the same rotation, so the sign of the product
            // is ignored.
            EXPECT_NEAR(std::abs(glm::dot(q, before)), 1.f, 1e-5f);
        } else {
            EXPECT_NEAR(q.z, 0.f, 1e-6f);
        }
    }
}

TEST_F(GameControllerPlayerOpsTest, AdsToggleShowsAnInterstitialAndCountsOnlyTheSwitchesOff) {
    auto* ads = managers->AddComponent<OpsProbeAds>();
    ads->interstitialAdDelayTime = 30;
    // With a delay of 30, a switch moves this time from 100 back to 69, one second more than the
    // delay, so the wait counts as over.
    ads->lastTimeInterstitialAdCalled = 100;
    auto* state = GameStateController::Instance();
    state->doShowAdsOnVehiclePickup = true;
    auto* toggle = engine::Runtime::Get().CreateObject("AdsToggle")->AddComponent<engine::Toggle>();
    UIObjectsContainer::Instance()->doShowAdsOnVehiclePickupToggle = toggle;
    flow->AssignValueToDoShowAdsOnvehiclePickupToggle();
    EXPECT_TRUE(toggle->isOn);

    flow->ToggleAdsOnVehiclePickUp();  // off
    EXPECT_FALSE(state->doShowAdsOnVehiclePickup);
    EXPECT_EQ(ads->lastTimeInterstitialAdCalled, 100 - 31);
    flow->ToggleAdsOnVehiclePickUp();  // on
    flow->ToggleAdsOnVehiclePickUp();  // off
    EXPECT_EQ(PlayerPrefsHandler::ShowAdsOnVehiclePickupToggleChangedCount(), 2);
    // Reads the count again from the reopened store, which shows that it was saved and not just
    // held in memory.
    RestartStore();
    EXPECT_EQ(PlayerPrefsHandler::ShowAdsOnVehiclePickupToggleChangedCount(), 2);
    // All three switches asked for an ad, though the count above rose just for the two that turned
    // the setting off.
    EXPECT_EQ(Count("ads.Interstitial:admob"), 3);

    // The limit sends the next request through mediation instead. Opening the settings panel asks
    // for an ad without touching the switch count.
    ads->isAdmobLimited = true;
    flow->ShowAdOnAdsSettingPanel();
    EXPECT_EQ(Count("ads.Interstitial:mediation"), 1);
    EXPECT_EQ(PlayerPrefsHandler::ShowAdsOnVehiclePickupToggleChangedCount(), 2);

    // Off, on, off leaves the setting false, and this call copies it into the widget, which showed
    // true at the start.
    flow->AssignValueToDoShowAdsOnvehiclePickupToggle();
    EXPECT_FALSE(toggle->isOn);
}

TEST_F(GameControllerPlayerOpsTest, ExitAsksTheApplicationToQuit) {
    // Checked first, so the request seen afterwards must come from the call by name in between.
    EXPECT_FALSE(engine::Runtime::Get().quitRequested());
    ASSERT_TRUE(flow->CallMethod("ExitGameConfirmed"));
    EXPECT_TRUE(engine::Runtime::Get().quitRequested());
}
