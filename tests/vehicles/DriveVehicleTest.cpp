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
#include "vehicles/VehicleControl.hpp"

namespace {

using engine::GameObject;

class DriveVehicleTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        engine::Report::Clear();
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
        ASSERT_NE(player, nullptr);
        registry = player->GetComponent<PlayerCharacterScriptsContainer>();
        drive = registry->driveVehicle.get();
        ASSERT_NE(drive, nullptr);
        Frames(2);
    }
    void TearDown() override {
        engine::Input::ResetAll();
        VehicleTest::TearDown();
    }
    CurrentPlayerStateEnum Mode() { return GameObjectsContainer::Instance()->CurrentPlayer().State(); }
    bool OnFoot() {
        return player->transform()->parent() == nullptr && registry->capsuleCollider->enabled() &&
               !registry->_rigidBody->isKinematic && Mode() == CurrentPlayerStateEnum::TPCombatMode;
    }
    // Holds the enter/exit key for a few frames.
    static void PressF() {
        engine::Input::SetKey(DriveVehicle::kGetInKey, true);
        Frames(6);
        engine::Input::SetKey(DriveVehicle::kGetInKey, false);
    }
    // The player standing in the car's left entry trigger.
    GameObject* CarBesidePlayer(const char* name = "TestCar") {
        GameObject* car = Spawn(name, {1.6f, 0.1f, -0.2f});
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
    ASSERT_NE(seat->driverInstance.get(), nullptr);
    PressF();
    EXPECT_TRUE(drive->gettingOnCar);
    EXPECT_EQ(Mode(), CurrentPlayerStateEnum::Driving);
    EXPECT_EQ(player->transform()->parent(), seat->sitPoint.get());
    EXPECT_FALSE(registry->capsuleCollider->enabled());
    Seconds(6);
    EXPECT_EQ(Count("driver pulled out"), 1);
    EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Sit);
    EXPECT_EQ(driver->vehicleStatus, VehicleStatus::Player);
    EXPECT_EQ(GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform(), car->transform());
    EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(), CameraState::TPVehicleCamera);
    EXPECT_NEAR(engine::Distance(player->transform()->position(), seat->sitPoint->position()), 0.f, 1e-4f);

    engine::Input::SetAxis("Vertical", 0.04f);
    Seconds(3);
    EXPECT_GT(car->transform()->position().z, 10.f) << "the player's keyboard drives it";
    engine::Input::SetAxis("Vertical", 0);
    Seconds(3);
    PressF();
    Seconds(3);
    EXPECT_TRUE(OnFoot());
    EXPECT_FALSE(drive->gettingOnCar);
    EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Idle);
    EXPECT_EQ(driver->vehicleStatus, VehicleStatus::EmptyOn);
    EXPECT_TRUE(seat->driving) << "the seat holds a driver again";
    EXPECT_EQ(GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform(), player->transform());
    const float y = player->transform()->position().y;
    Seconds(1);
    EXPECT_NEAR(player->transform()->position().y, y, 0.2f) << "stands on the ground again";
}

TEST_F(DriveVehicleTest, FromTheRightASeatedDriverIsKilledInsteadOfPulledOut) {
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
    for (float metresPerSecond : {5.f / 2.7f + 0.02f, 4.9f / 2.7f}) {
        SCOPED_TRACE(metresPerSecond);
        const bool slowEnough = metresPerSecond * 2.7f < 5.f;
        engine::Input::SetKey(DriveVehicle::kGetInKey, true);
        for (int i = 0; i < 4; ++i) {
            car->transform()->SetPosition({1.6f, 0.1f, -0.2f});
            body->SetVelocity({0, 0, metresPerSecond});
            Frames(1);
            if (drive->gettingOnCar) break;
        }
        engine::Input::SetKey(DriveVehicle::kGetInKey, false);
        EXPECT_NEAR(control->speed, metresPerSecond * 2.7f, 0.1f);
        EXPECT_EQ(drive->gettingOnCar, slowEnough);
    }
}

TEST_F(DriveVehicleTest, AStepThatKeepsFailingGivesUpAndPutsThePlayerBackOnFoot) {
    GameObject* car = CarBesidePlayer("Car");
    drive->PlayerStartWithVehicle(car);
    ASSERT_TRUE(drive->gettingOnCar);
    ASSERT_EQ(player->transform()->parent(), car->GetComponent<CarComponents>()->sitPoint.get());
    Frames(5);
    const int errors = engine::Log::ErrorCount();
    drive->carComponents = nullptr;  // the seat gone from under the machine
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
    PressF();  // getting out: the status is no longer Player
    ASSERT_EQ(drive->playerCarStatus, PlayerCarStatus::OutCar);
    ASSERT_NE(driver->vehicleStatus, VehicleStatus::Player);
    car->GetComponent<AIVehicleAdvanceController>()->IfPlayerIsInVehicleThenKillItFirst();
    EXPECT_FALSE(car->activeSelf());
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
    ASSERT_GT(bike->GetComponent<BikeControl>()->speed, 30.f);
    PressF();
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
        GameObjectsContainer::Instance()->CurrentPlayer().SetState(c.first);
        GameObject* button = GameObject::Create("GetInButton");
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
    ASSERT_GT(car->GetComponent<VehicleControl>()->speed, 10.f);
    engine::Input::SetKey(DriveVehicle::kGetInKey, true);
    Seconds(0.3f);
    engine::Input::SetKey(DriveVehicle::kGetInKey, false);
    EXPECT_EQ(Count("rider thrown"), 1) << "within a fraction of a second";
    EXPECT_TRUE(registry->playerRagdollController->ragdollInProgress);
    EXPECT_FALSE(drive->gettingOnCar);
    EXPECT_EQ(drive->playerCarStatus, PlayerCarStatus::Idle);
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_TRUE(car->GetComponent<CarComponents>()->driving);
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
        for (int i = 0; i < 60 * 20 && control->speed < target; ++i) Frames(1);
        ASSERT_GE(control->speed, target);
        engine::Input::SetAxis("Vertical", 0);
        const int thrownBefore = Count("rider thrown");
        engine::Input::SetKey(DriveVehicle::kGetInKey, true);
        Frames(2);
        engine::Input::SetKey(DriveVehicle::kGetInKey, false);
        EXPECT_EQ(Count("rider thrown"), thrownBefore + 1) << "in the frame the exit starts";
        EXPECT_GE(control->speed, target * 0.9f) << "thrown at the car's speed, not once it has slowed";
        EXPECT_TRUE(registry->playerRagdollController->ragdollInProgress);
        EXPECT_EQ(player->transform()->parent(), nullptr);
        EXPECT_FALSE(drive->gettingOnCar);
        const float thrownAt = engine::Time::time();
        for (int i = 0; i < 60 * 12 && registry->playerRagdollController->ragdollInProgress; ++i) Frames(1);
        EXPECT_FALSE(registry->playerRagdollController->ragdollInProgress) << "stood up";
        EXPECT_NEAR(engine::Time::time() - thrownAt, 3.f, 0.1f) << "3 s of game time later";
        EXPECT_EQ(Mode(), CurrentPlayerStateEnum::TPCombatMode);
        engine::Destroy(car);
        Frames(2);
        player->transform()->SetPosition({0, 0.1f, 0});
        Frames(2);
    }
}

}  // namespace
