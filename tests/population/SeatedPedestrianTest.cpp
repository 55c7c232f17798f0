// A pedestrian of the city seated at a car's wheel drives in the brain's Driving behaviour (its
// body carried, its walking off); pulled out by the player it gets out on the seat's animation
// and then runs off on foot, its senses woken by the player.
#include "vehicles/VehicleTestSupport.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/Report.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIDriveVehicle.hpp"
#include "vehicles/CarComponents.hpp"

namespace {

using engine::GameObject;

using SeatedPedestrianTest = VehicleTest;

TEST_F(SeatedPedestrianTest, SeatedItDrivesPulledOutItRunsOffOnFoot) {
    engine::Report::Clear();
    GameObject::Create("Population")->AddComponent<AIContoller>()->humansPrefabsStrings = {"Pedestrian"};
    GameObject* player = GameObject::Create("Player");
    player->AddComponent<PlayerCharacterScriptsContainer>();
    player->transform()->SetPosition({-6, 0, 0});
    Ground();
    GameObject* car = Spawn("Car", {0, 0.1f, 0});
    auto* seat = car->GetComponent<CarComponents>();
    seat->PlayerOutOfVehicle();
    Seconds(0.5f);
    GameObject* driver = seat->driverInstance.get();
    ASSERT_NE(driver, nullptr);
    auto* parts = driver->GetComponent<AICharacterScriptsContainer>();
    AIAdvanceController* brain = parts->aIAdvanceController.get();
    EXPECT_EQ(brain->currentAIBehavior, AIBehavior::Driving);
    EXPECT_TRUE(parts->_rigidBody->isKinematic) << "the car carries the body";
    EXPECT_FALSE(parts->aICharacterMovementController->enabled()) << "no walking in the seat";
    EXPECT_TRUE(parts->aiDriveVehicle->enabled());
    EXPECT_EQ(driver->transform()->parent(), seat->sitPoint.get());

    seat->isCharacterOutFromPlayer = true;
    seat->driving = false;
    Seconds(3.f);  // the wait, the 1.5 s get-out and a little more
    EXPECT_EQ(driver->transform()->parent(), nullptr);
    EXPECT_EQ(Count("driver got out"), 1);
    EXPECT_EQ(brain->currentAIBehavior, AIBehavior::Wandering) << "on foot again";
    EXPECT_FALSE(parts->_rigidBody->isKinematic);
    EXPECT_FALSE(parts->aiDriveVehicle->enabled()) << "the seat let go";
    EXPECT_TRUE(parts->aICharacterMovementController->isInDanger) << "it runs from the player";
}

}  // namespace
