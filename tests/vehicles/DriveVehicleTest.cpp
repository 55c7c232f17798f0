// The player's way into and out of vehicles, with the real player template on a real ground:
// the animated car machine (pulling the seated driver out), the seated player driving, the way
// out back to close combat, the speed limit of boarding, and what happens when a step keeps
// failing or the vehicle goes away with the player half in it.
#include "vehicles/VehicleTestSupport.hpp"

#include "core/base/CoroutineExtensions.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/flow/GameController.hpp"
#include "engine/Input.hpp"
#include "engine/Report.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "missions/UIController.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerRagdollController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/CreateAI.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/DriveVehicle.hpp"
#include "vehicles/DriveVehicleButtonRestrictions.hpp"
#include "vehicles/HelicopterControls.hpp"
#include "vehicles/HandleTriggerTypeHorse.hpp"
#include "vehicles/HorseController.hpp"
#include "engine/animation/Animator.hpp"
#include "vehicles/VehicleControl.hpp"

namespace {

using engine::GameObject;

// Plays boarding and leaving through the running scene: managers, ground and player are built in
// SetUp, a vehicle is placed beside the player, and the enter key or a direct call starts the
// state machine in DriveVehicle. The tests then let frames pass and compare what must change
// together: the player's parent, collider and body, the game mode, the vehicle's status, the
// camera and the counted events. OnFoot sums up a finished way out. Input and time drive
// everything, so the waits are part of each test: a check made too early sees a machine still in
// the middle of a step.
class DriveVehicleTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        // Events left over from an earlier test would otherwise spoil the counts.
        engine::Report::Clear();
        // The managers come before the player because the mode, the current player and the camera
        // are all reached through their shared instances.
        GameObject* managers = GameObject::Create("GameManagers");
        managers->AddComponent<GameStateController>()->doShowAdsOnVehiclePickup = false;
        managers->AddComponent<GameObjectsContainer>();
        managers->AddComponent<UIObjectsContainer>();
        managers->AddComponent<TimeManager>();
        managers->AddComponent<CoroutineExtensions>();
        managers->AddComponent<CM_CameraController>();
        managers->AddComponent<CreateAI>();
        managers->AddComponent<AIContoller>();
        managers->AddComponent<UIController>();
        managers->AddComponent<GameController>();
        Ground();
        player = engine::Assets::Instantiate("PlayerCharacter", {0, 0.1f, 0}, engine::Quaternion(1, 0, 0, 0));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // player, registry and drive without checking them again.
        ASSERT_NE(player, nullptr);
        registry = player->GetComponent<PlayerCharacterScriptsContainer>();
        drive = registry->driveVehicle.get();
        ASSERT_NE(drive, nullptr);
        Frames(2);
    }
    void TearDown() override {
        // Input outlives the scene. A test that stops early on a failed ASSERT may leave an axis
        // at 1 or the key down, and the next test would start with it.
        engine::Input::ResetAll();
        VehicleTest::TearDown();
    }
    CurrentPlayerStateEnum Mode() { return GameObjectsContainer::Instance()->CurrentPlayer().State(); }
    bool OnFoot() {
        // All four must hold at once: detached from the vehicle, collider on, body simulated
        // again, and close combat mode. A way out that restores only some of them does not count.
        return player->transform()->parent() == nullptr && registry->capsuleCollider->enabled() &&
               !registry->_rigidBody->isKinematic && Mode() == CurrentPlayerStateEnum::TPCombatMode;
    }
    // Holds the enter/exit key for a few frames.
    static void PressF() {
        // The same key boards and leaves, so it is let go again instead of staying down while the
        // machine runs.
        engine::Input::SetKey(DriveVehicle::kGetInKey, true);
        Frames(6);
        engine::Input::SetKey(DriveVehicle::kGetInKey, false);
    }
    // The player standing in the car's left entry trigger.
    GameObject* CarBesidePlayer(const char* name = "TestCar") {
        // With the car at x = 1.6 and the player at the origin, the player stands on its left
        // side; a negative x puts him on the right.
        GameObject* car = Spawn(name, {1.6f, 0.1f, -0.2f});
        // Gives the car time to settle and the entry trigger time to notice the player.
        Seconds(0.5f);
        return car;
    }
    GameObject* player = nullptr;
    PlayerCharacterScriptsContainer* registry = nullptr;
    DriveVehicle* drive = nullptr;
};

TEST_F(DriveVehicleTest, FromTheLeftThePlayerPullsTheDriverOutDrivesAndGetsOutToCloseCombat) {
    GameObject* car = CarBesidePlayer();
    auto* seat = car->GetComponent<CarComponents>();
    auto* driver = car->GetComponent<AIVehicle>();
    // Without a driver in the seat there would be nobody to pull out, and the count below would
    // mean nothing.
    ASSERT_NE(seat->driverInstance.get(), nullptr);
    PressF();
    // Mode, parent and collider have already changed a few frames after the press, long before the
    // player is seated.
    EXPECT_TRUE(drive->gettingOnCar);
    EXPECT_EQ(Mode(), CurrentPlayerStateEnum::Driving);
    EXPECT_EQ(player->transform()->parent(), seat->sitPoint.get());
    EXPECT_FALSE(registry->capsuleCollider->enabled());
    Seconds(6);
    EXPECT_EQ(Count("driver pulled out"), 1);
    EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Sit);
    EXPECT_EQ(driver->vehicleStatus, VehicleStatus::Player);
    // While the player drives, code that asks where the player is gets the car's transform;
    // getting out must hand it back to the character.
    EXPECT_EQ(GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform(), car->transform());
    EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(), CameraState::TPVehicleCamera);
    EXPECT_NEAR(engine::Distance(player->transform()->position(), seat->sitPoint->position()), 0.f, 1e-4f);

    engine::Input::SetAxis("Vertical", 0.04f);
    Seconds(3);
    EXPECT_GT(car->transform()->position().z, 10.f) << "the player's keyboard drives it";
    engine::Input::SetAxis("Vertical", 0);
    // Three seconds without throttle brake the car before the exit. Above speed 10 the player
    // would be thrown out instead of climbing out.
    Seconds(3);
    PressF();
    Seconds(3);
    EXPECT_TRUE(OnFoot());
    EXPECT_FALSE(drive->gettingOnCar);
    EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Idle);
    EXPECT_EQ(driver->vehicleStatus, VehicleStatus::EmptyOn);
    EXPECT_TRUE(seat->driving) << "the seat holds a driver again";
    EXPECT_EQ(GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform(), player->transform());
    // A player whose collider or body had not come back properly would sink or drift within the
    // next second.
    const float y = player->transform()->position().y;
    Seconds(1);
    EXPECT_NEAR(player->transform()->position().y, y, 0.2f) << "stands on the ground again";
}

TEST_F(DriveVehicleTest, FromTheRightASeatedDriverIsKilledInsteadOfPulledOut) {
    // The mirrored position: the car at x = -1.6 has the player on its right, where the driver is
    // dealt with differently.
    GameObject* car = Spawn("TestCar", {-1.6f, 0.1f, -0.2f});
    Seconds(0.5f);
    PressF();
    EXPECT_EQ(drive->vehicleHandlerInTrigger, VehicleHandleType::Right);
    Seconds(6);
    EXPECT_EQ(Count("driver pulled out"), 0);
    EXPECT_EQ(Count("driver killed"), 1);
    EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Sit);
    EXPECT_EQ(car->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::Player);
}

TEST_F(DriveVehicleTest, ACarMovingAtTheLimitSpeedIsNotBoardedASlowerOneIs) {
    GameObject* car = CarBesidePlayer("Car");
    auto* control = car->GetComponent<VehicleControl>();
    auto* body = car->GetComponent<engine::Rigidbody>();
    car->GetComponent<AIVehicle>()->vehicleStatus = VehicleStatus::EmptyOff;
    // The limit is 5 in the car's unit. The first value gives 5 + 0.02 x 2.7 = 5.054 and must be
    // refused; the second gives 4.9 and must board. The refused one has to come first, because
    // boarding ends the player's time on foot.
    for (float metresPerSecond : {5.f / 2.7f + 0.02f, 4.9f / 2.7f}) {
        SCOPED_TRACE(metresPerSecond);
        const bool slowEnough = metresPerSecond * 2.7f < 5.f;
        engine::Input::SetKey(DriveVehicle::kGetInKey, true);
        for (int i = 0; i < 4; ++i) {
            // The car is put back every frame while its velocity is set anew, so it reads as
            // moving yet never carries its entry trigger away from the player.
            car->transform()->SetPosition({1.6f, 0.1f, -0.2f});
            body->SetVelocity({0, 0, metresPerSecond});
            Frames(1);
            // Once boarding has begun, the loop must stop forcing the car's position and speed.
            if (drive->gettingOnCar) break;
        }
        engine::Input::SetKey(DriveVehicle::kGetInKey, false);
        // Confirms that the car really measured the intended speed, so that a refusal is due to
        // the limit.
        EXPECT_NEAR(control->speed, metresPerSecond * 2.7f, 0.1f);
        EXPECT_EQ(drive->gettingOnCar, slowEnough);
    }
}

TEST_F(DriveVehicleTest, AStepThatKeepsFailingGivesUpAndPutsThePlayerBackOnFoot) {
    GameObject* car = CarBesidePlayer("Car");
    // Starts boarding by a direct call, without the key or the trigger.
    drive->PlayerStartWithVehicle(car);
    ASSERT_TRUE(drive->gettingOnCar);
    ASSERT_EQ(player->transform()->parent(), car->GetComponent<CarComponents>()->sitPoint.get());
    Frames(5);
    // Taken just before the seat is removed, so only errors logged from then on count.
    const int errors = engine::Log::ErrorCount();
    drive->carComponents = nullptr;  // the seat gone from under the machine
    // Stops two frames short of the limit, where the machine must still be trying; the four frames
    // after that carry it past the limit.
    Frames(drive->maxFailedSteps - 2);
    EXPECT_TRUE(drive->gettingOnCar) << "a few failures are retried";
    Frames(4);
    EXPECT_FALSE(drive->gettingOnCar);
    EXPECT_TRUE(OnFoot());
    EXPECT_GT(engine::Log::ErrorCount(), errors);
    EXPECT_EQ(Count("vehicle entry aborted"), 1);
}

TEST_F(DriveVehicleTest, AVehicleDestroyedWhileThePlayerGetsOutTakesThePlayerOutFirst) {
    GameObject* car = CarBesidePlayer("Car");
    drive->PlayerStartWithVehicle(car);
    Seconds(1.2f);  // the exit is taken once the seated state has played through
    auto* driver = car->GetComponent<AIVehicle>();
    ASSERT_EQ(driver->vehicleStatus, VehicleStatus::Player);
    // PressF runs only six frames, which leaves the player in the middle of getting out and still
    // tied to the car.
    PressF();  // getting out: the status is no longer Player
    ASSERT_EQ(drive->playerCarStatus, PlayerCarStatus::OutCar);
    ASSERT_NE(driver->vehicleStatus, VehicleStatus::Player);
    // At this moment the vehicle's status no longer says Player, so the status alone cannot tell
    // that the player is still attached.
    car->GetComponent<AIVehicleAdvanceController>()->IfPlayerIsInVehicleThenKillItFirst();
    EXPECT_FALSE(car->activeSelf());
    // Deactivating an object also deactivates its children in the hierarchy, so the player must be
    // detached before the car is switched off.
    EXPECT_EQ(player->transform()->parent(), nullptr) << "not deactivated with the car";
    EXPECT_TRUE(player->activeInHierarchy());
    EXPECT_FALSE(drive->gettingOnCar);
    EXPECT_TRUE(registry->healthSystem->isDead());
}

TEST_F(DriveVehicleTest, ABikeIsRiddenAndLeftAboveSpeedThirtyThrowsTheRider) {
    GameObject* bike = Spawn("Motorbike", {0.9f, 0.1f, 0});
    Seconds(0.5f);
    PressF();
    EXPECT_TRUE(drive->gettingOnBike);
    Seconds(3);
    ASSERT_EQ(drive->playerBikeStatus, PlayerBikeStatus::Sit);
    EXPECT_EQ(bike->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::Player);
    engine::Input::SetAxis("Vertical", 1);
    Seconds(6);
    engine::Input::SetAxis("Vertical", 0);
    // Fatal, because at a lower speed the exit would take another path and no rider would be
    // thrown.
    ASSERT_GT(bike->GetComponent<BikeControl>()->speed, 30.f);
    PressF();
    // Enough to see the throw, but short of the three seconds of game time for which the ragdoll
    // lasts.
    Seconds(1.5f);
    EXPECT_FALSE(drive->gettingOnBike);
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_TRUE(registry->playerRagdollController->ragdollInProgress);
    EXPECT_EQ(Count("rider thrown"), 1);
    Seconds(7);  // three seconds of game time, slowed down at first
    EXPECT_FALSE(registry->playerRagdollController->ragdollInProgress);
    EXPECT_TRUE(OnFoot());
}

}  // namespace

namespace {

TEST_F(DriveVehicleTest, TheGetInButtonShowsOnlyOnFoot) {
    for (auto c : {std::pair{CurrentPlayerStateEnum::TPCombatMode, true}, {CurrentPlayerStateEnum::TPShootingMode, true},
                   {CurrentPlayerStateEnum::Driving, false}, {CurrentPlayerStateEnum::Flying, false}}) {
        // The mode has to be set before the button wakes, since that is when the component looks
        // at it.
        GameObjectsContainer::Instance()->CurrentPlayer().SetState(c.first);
        GameObject* button = GameObject::Create("GetInButton");
        // Adding the component to an inactive object holds back its start-up. Activating the
        // button afterwards runs it, and in a vehicle mode the component switches its own object
        // off again.
        button->SetActive(false);
        button->AddComponent<DriveVehicleButtonRestrictions>();
        button->SetActive(true);
        EXPECT_EQ(button->activeSelf(), c.second) << engine::EnumToString(c.first);
    }
}

}  // namespace

namespace {

TEST_F(DriveVehicleTest, LeavingACarAboveSpeedTenThrowsThePlayerOutAtOnce) {
    GameObject* car = CarBesidePlayer("Car");
    drive->PlayerStartWithVehicle(car);
    Seconds(1.2f);
    engine::Input::SetAxis("Vertical", 1);
    Seconds(2);
    // Speed 10 is about 3.7 m/s, which two seconds of full throttle must exceed for the throw to
    // apply.
    ASSERT_GT(car->GetComponent<VehicleControl>()->speed, 10.f);
    engine::Input::SetKey(DriveVehicle::kGetInKey, true);
    // Far less than the seconds an ordinary climb out is given, so a throw that waited for the
    // exit animation would be missed here.
    Seconds(0.3f);
    engine::Input::SetKey(DriveVehicle::kGetInKey, false);
    EXPECT_EQ(Count("rider thrown"), 1) << "within a fraction of a second";
    EXPECT_TRUE(registry->playerRagdollController->ragdollInProgress);
    EXPECT_FALSE(drive->gettingOnCar);
    EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Idle);
    EXPECT_EQ(player->transform()->parent(), nullptr);
    // The seat must be marked as taken again after a throw too, just as after an ordinary exit.
    EXPECT_TRUE(car->GetComponent<CarComponents>()->driving);
}

}  // namespace

namespace {

// The helicopter and the horse, boarded through their own triggers.
class DriveMountTest : public DriveVehicleTest {
protected:
    // The shipped helicopter with its left handle where the player stands.
    GameObject* HelicopterBesidePlayer() {
        // The offsets put the helicopter's left handle, not its centre, at the origin where the
        // player stands.
        GameObject* heli = Spawn("Helicopter", {1.8f, 0.05f, -1.1f});
        Seconds(0.5f);
        return heli;
    }
    // Holds the key until the machine has sat the player down (or a few seconds pass).
    void BoardCopter(HelicopterControls* copter) {
        PressF();
        // At 60 frames a second the 300 frames are five seconds. The bound ends the wait if the
        // machine never reaches the seat, and the assertion after it then reports that.
        for (int i = 0; i < 300 && drive->playerCopterStatus != PlayerCopterStatus::Sit; ++i) Frames(1);
        // ASSERT needs a function that returns void, which this helper does.
        ASSERT_EQ(copter->vehicleStatus, VehicleStatus::Player);
        Seconds(1.2f);  // the seated state plays through before the way out is taken
    }
};

TEST_F(DriveMountTest, TheHelicopterIsBoardedFlownAndLeftBackToCloseCombat) {
    GameObject* heli = HelicopterBesidePlayer();
    auto* copter = heli->GetComponent<HelicopterControls>();
    PressF();
    EXPECT_TRUE(drive->gettingOnCopter);
    // Each kind of vehicle has its own flag, and boarding one must not raise another's.
    EXPECT_FALSE(drive->gettingOnCar || drive->gettingOnBike);
    EXPECT_EQ(Mode(), CurrentPlayerStateEnum::CopterFlying);
    EXPECT_EQ(player->transform()->parent(), copter->sitPoint.get());
    Seconds(4);
    ASSERT_EQ(drive->playerCopterStatus, PlayerCopterStatus::Sit);
    EXPECT_EQ(copter->vehicleStatus, VehicleStatus::Player);
    EXPECT_EQ(GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform(), heli->transform());
    EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(), CameraState::HelicopterCamera);
    EXPECT_EQ(Count("helicopter entered"), 1);

    engine::Input::SetAxis("UpDown", 1);
    Seconds(1.5f);
    engine::Input::SetAxis("UpDown", 0);
    EXPECT_GT(heli->transform()->position().y, 3.f) << "the player's axes fly it";
    // The player has to stay on the seat while the helicopter moves, not just at the moment of
    // sitting down.
    EXPECT_NEAR(engine::Distance(player->transform()->position(), copter->sitPoint->position()), 0.f, 1e-3f);
    engine::Input::SetAxis("UpDown", -1);
    // Descends until the helicopter reports the ground, for ten seconds at most, so that the exit
    // happens after landing.
    for (int i = 0; i < 600 && !copter->isGrounded; ++i) Frames(1);
    engine::Input::SetAxis("UpDown", 0);
    Seconds(0.5f);
    PressF();
    Seconds(2);
    EXPECT_TRUE(OnFoot());
    EXPECT_FALSE(drive->gettingOnCopter);
    EXPECT_EQ(drive->playerCopterStatus, PlayerCopterStatus::Idle);
    EXPECT_EQ(copter->vehicleStatus, VehicleStatus::EmptyOn);
    EXPECT_EQ(GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform(), player->transform());
    // Getting out schedules this call for ten seconds later; here it only has to be pending.
    EXPECT_TRUE(copter->IsInvoking("SetGravity")) << "its gravity comes back later";
}

TEST_F(DriveMountTest, BoardingAgainWithinTenSecondsCancelsTheLateGravity) {
    GameObject* heli = HelicopterBesidePlayer();
    auto* copter = heli->GetComponent<HelicopterControls>();
    BoardCopter(copter);
    PressF();
    Seconds(2);
    ASSERT_TRUE(OnFoot());
    ASSERT_TRUE(copter->IsInvoking("SetGravity"));
    // Getting out leaves the player somewhere else, so he is put back at the left handle, and two
    // frames let the trigger notice him.
    player->transform()->SetPosition({0, 0.1f, 0});
    Frames(2);
    BoardCopter(copter);
    // A call still pending from the first exit would switch gravity on in the middle of the second
    // flight.
    EXPECT_FALSE(copter->IsInvoking("SetGravity"));
    engine::Input::SetAxis("UpDown", 1);
    // Height 15 gives a fall room to show; the loop gives up after ten seconds.
    for (int i = 0; i < 600 && heli->transform()->position().y < 15; ++i) Frames(1);
    engine::Input::SetAxis("UpDown", 0);
    Seconds(1);  // the climb eases off into a hover
    const float y = heli->transform()->position().y;
    // Counted from the first exit, at least 2 + 1.2 + 1 + 9 = 13.2 s have passed, even without the
    // boarding and the climb.
    Seconds(9);  // past the first getting-off's ten seconds
    EXPECT_FALSE(copter->rb->useGravity);
    EXPECT_NEAR(heli->transform()->position().y, y, 0.5f) << "still hovering, not falling";
}

TEST_F(DriveMountTest, TheHorseIsMountedFromEachSideWithItsOwnAnimation) {
    // Each row places the horse around a player who stays at the origin: to his right he is at its
    // left side, to his left at its right side, and ahead of him he is behind it. The integer is
    // what the animator uses to choose the mounting animation.
    const struct {
        engine::Vector3 horseAt;
        VehicleHandleType side;
        int entrance;
        const char* state;
    } cases[] = {
        {{1.2f, 0.05f, 0}, VehicleHandleType::Left, 0, "Mount Horse From Left"},
        {{-1.2f, 0.05f, 0}, VehicleHandleType::Right, 1, "Mount Horse From Right"},
        {{0, 0.05f, 1.9f}, VehicleHandleType::Back, 2, "Mount Horse From Back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        GameObject* horseObject = Spawn("Horse", c.horseAt);
        auto* horse = horseObject->GetComponent<HorseController>();
        Seconds(0.5f);
        PressF();
        EXPECT_TRUE(drive->gettingOnHorse);
        EXPECT_EQ(Mode(), CurrentPlayerStateEnum::HorseRidding);
        // Stops as soon as the machine leaves Idle, because the animation state is checked while
        // the mounting is still playing.
        for (int i = 0; i < 120 && drive->playerHorseStatus == PlayerHorseStatus::Idle; ++i) Frames(1);
        EXPECT_EQ(drive->vehicleHandlerInTrigger, c.side);
        EXPECT_EQ(registry->animator->GetInteger("HorseEnterancePosition"), c.entrance);
        EXPECT_TRUE(registry->animator->GetCurrentAnimatorStateInfo(drive->layerIndexOnAnimator).IsName(c.state));
        Seconds(2);
        ASSERT_EQ(drive->playerHorseStatus, PlayerHorseStatus::Sit);
        EXPECT_EQ(horse->vehicleStatus, VehicleStatus::Player);
        EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(), CameraState::HorseRidding);
        Seconds(0.2f);  // a tenth of the seated animation is enough to get off
        PressF();
        Seconds(2);
        EXPECT_TRUE(OnFoot());
        EXPECT_EQ(horse->vehicleStatus, VehicleStatus::EmptyOn);
        // Compared exactly, without a tolerance: an empty horse must not creep at all.
        const engine::Vector3 at = horseObject->transform()->position();
        Seconds(1);
        EXPECT_EQ(horseObject->transform()->position(), at) << "an empty horse stands still";
        // The next row needs the starting scene again: this horse gone, the player at the origin
        // facing forward, and two frames for the removal and the triggers to take effect.
        engine::Destroy(horseObject);
        player->transform()->SetPosition({0, 0.1f, 0});
        player->transform()->SetRotation(engine::Quaternion(1, 0, 0, 0));
        Frames(2);
    }
}

TEST_F(DriveMountTest, TheHorseSprintsStraightAtFiveWalksBackAtOneAndItsFallStaysBounded) {
    GameObject* horseObject = Spawn("Horse", {1.2f, 0.05f, 0});
    auto* horse = horseObject->GetComponent<HorseController>();
    Seconds(0.5f);
    PressF();
    for (int i = 0; i < 400 && drive->playerHorseStatus != PlayerHorseStatus::Sit; ++i) Frames(1);
    ASSERT_EQ(horse->vehicleStatus, VehicleStatus::Player);

    const engine::Quaternion heading = horseObject->transform()->rotation();
    engine::Vector3 from = horseObject->transform()->position();
    engine::Input::SetButton("Sprint", true);
    // Steering is held at full on purpose, to show that a sprinting horse ignores it. Sprint alone
    // moves the horse, as the Vertical axis is still 0.
    engine::Input::SetAxis("Horizontal", 1);
    Seconds(2);
    engine::Input::SetButton("Sprint", false);
    engine::Input::SetAxis("Horizontal", 0);
    engine::Vector3 moved = horseObject->transform()->position() - from;
    // Two seconds at 5 units make 10. Height is left out so that settling on the ground does not
    // count as distance.
    EXPECT_NEAR(std::hypot(moved.x, moved.z), 10.f, 0.2f) << "5 units a second";
    EXPECT_LT(engine::Angle(heading, horseObject->transform()->rotation()), 0.01f) << "no turning at a run";

    from = horseObject->transform()->position();
    // If the input scaled the speed, -0.3 would give 0.6 units in two seconds instead of 2.
    engine::Input::SetAxis("Vertical", -0.3f);
    Seconds(2);
    engine::Input::SetAxis("Vertical", 0);
    moved = horseObject->transform()->position() - from;
    EXPECT_NEAR(std::hypot(moved.x, moved.z), 2.f, 0.1f) << "1 unit a second backward, whatever the input's size";
    // A negative dot product with the forward direction means the horse moved backward; the
    // distance alone could not tell.
    EXPECT_LT(glm::dot(moved, heading * engine::Vec3::forward), 0.f);

    engine::Input::SetAxis("Vertical", 1);
    // Twenty seconds would make a fall speed that kept adding up very large, while one restarted
    // on the ground stays near zero.
    Seconds(20);
    engine::Input::SetAxis("Vertical", 0);
    EXPECT_GT(horse->moveDirection.y, -1.f) << "the fall starts again on the ground instead of growing";
    EXPECT_NEAR(horseObject->transform()->position().y, 0.05f, 0.1f);
}

}  // namespace

namespace {

// Having stood at one side's trigger first, the player mounts from the side he stands at now.
TEST_F(DriveMountTest, TheSideIsTheTriggerStoodInNowNotTheFirstOne) {
    GameObject* horseObject = Spawn("Horse", {1.2f, 0.05f, 0});
    Seconds(0.5f);
    // Makes sure the left trigger really was recorded first, as the rest depends on there being an
    // older side to replace.
    ASSERT_EQ(drive->handleTriggerTypeOnTriggerHorse->vehicleHandleType, VehicleHandleType::Left);
    // The horse stands at x = 1.2, so moving from 0 to 2.4 puts the player equally far away on its
    // other side.
    player->transform()->SetPosition({2.4f, 0.1f, 0});  // at its right
    Seconds(0.5f);
    PressF();
    for (int i = 0; i < 200 && drive->playerHorseStatus == PlayerHorseStatus::Idle; ++i) Frames(1);
    EXPECT_EQ(drive->vehicleHandlerInTrigger, VehicleHandleType::Right);
    // 1 is the value for the right side; a side remembered from the first trigger would give 0.
    EXPECT_EQ(registry->animator->GetInteger("HorseEnterancePosition"), 1);
    (void)horseObject;
}

}  // namespace

namespace {

// Getting out at speed 30 or 48.8 used to start the exit and never end it (the player waited,
// parented under the moving car, to reach the moving handle): the throw now comes in the frame
// the exit starts, at the car's speed, and the player stands up 3 s later.
TEST_F(DriveVehicleTest, GettingOutOfAFastCarThrowsThePlayerAtOnceAndHeStandsUp) {
    for (float target : {30.f, 48.8f}) {
        SCOPED_TRACE(target);
        GameObject* car = CarBesidePlayer("Car");
        drive->PlayerStartWithVehicle(car);
        Seconds(1.2f);
        auto* control = car->GetComponent<VehicleControl>();
        engine::Input::SetAxis("Vertical", 1);
        // Accelerates for at most 60 x 20 frames, which is 20 seconds, and stops at the target, so
        // that the exit starts close to the named speed.
        for (int i = 0; i < 60 * 20 && control->speed < target; ++i) Frames(1);
        ASSERT_GE(control->speed, target);
        engine::Input::SetAxis("Vertical", 0);
        // The events add up over both rounds of the loop, so the check looks for one more than
        // before rather than for exactly one.
        const int thrownBefore = Count("rider thrown");
        engine::Input::SetKey(DriveVehicle::kGetInKey, true);
        Frames(2);
        engine::Input::SetKey(DriveVehicle::kGetInKey, false);
        EXPECT_EQ(Count("rider thrown"), thrownBefore + 1) << "in the frame the exit starts";
        // The bounds are 27 for the first target and 43.92 for the second, which leaves room only
        // for the little speed lost in two frames.
        EXPECT_GE(control->speed, target * 0.9f) << "thrown at the car's speed, not once it has slowed";
        EXPECT_TRUE(registry->playerRagdollController->ragdollInProgress);
        EXPECT_EQ(player->transform()->parent(), nullptr);
        EXPECT_FALSE(drive->gettingOnCar);
        // Measured on the game clock, which runs slower than the frames suggest while time is
        // slowed down; counting frames would give a longer time than 3 s.
        const float thrownAt = engine::Time::time();
        for (int i = 0; i < 60 * 12 && registry->playerRagdollController->ragdollInProgress; ++i) Frames(1);
        EXPECT_FALSE(registry->playerRagdollController->ragdollInProgress) << "stood up";
        EXPECT_NEAR(engine::Time::time() - thrownAt, 3.f, 0.1f) << "3 s of game time later";
        EXPECT_EQ(Mode(), CurrentPlayerStateEnum::TPCombatMode);
        // The car has driven far away and the player lies where he was thrown, so the second round
        // needs a new car and the player back at the origin.
        engine::Destroy(car);
        Frames(2);
        player->transform()->SetPosition({0, 0.1f, 0});
        Frames(2);
    }
}

}  // namespace
