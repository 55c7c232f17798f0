// A police car of the game's own template chasing the player on a real Bullet ground: it drives
// up, stops beside him and, a second later, lets out its police driver and the officer riding
// beside him, who join the chase on foot.
#include "NpcTestSupport.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "population/AIDriveVehicle.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/HandleTriggerType.hpp"
#include "vehicles/PassengersInCarController.hpp"

namespace {

using engine::GameObject;

class PoliceCarArrivalTest : public npc::NpcTest {
protected:
    void SetUp() override {
        NpcTest::SetUp();
        managers->GetComponent<GameObjectsContainer>()->CurrentPlayer().ChangeCurrentPlayer(
            player->transform(), CurrentPlayerStateEnum::TPCombatMode);
        chase = PoliceChaseController::Instance();
        chase->policeMenPrefabs.assign(6, StarsLevel{});
        chase->policeVehiclesPrefabs.assign(6, StarsLevel{});
        for (int level = 1; level < 6; ++level) {
            chase->policeMenPrefabs[static_cast<size_t>(level)].assetPrefabs = {engine::TemplateRef{"PoliceOfficer"}};
            chase->policeVehiclesPrefabs[static_cast<size_t>(level)].assetPrefabs = {engine::TemplateRef{"PoliceCar"}};
        }
        chase->OnKillCallBack(12);
        ASSERT_EQ(chase->currentStars, 2);
    }
    PoliceChaseController* chase = nullptr;
};

TEST_F(PoliceCarArrivalTest, ACaughtUpPoliceCarLetsItsDriverAndItsOfficerOutToJoinTheChase) {
    // 40 m up the road from the player, facing him.
    GameObject* car = Spawn("PoliceCar", {0, 0.5f, 20}, 180);
    ASSERT_NE(car, nullptr);
    auto* registry = car->GetComponent<VehicleScriptsContainer>();
    ASSERT_NE(registry, nullptr);
    PassengersInCarController* occupants = registry->passengersCarController.get();
    ASSERT_NE(occupants, nullptr) << "a police car carries officers";
    EXPECT_EQ(occupants->passengersToContain, 1);
    const PassengerPositionInCar& seat = occupants->currentPassengersSittingPositionsList[0];
    ASSERT_NE(seat.sittingPosition.get(), nullptr);
    ASSERT_NE(seat.targetPositionToGetOut.get(), nullptr);
    EXPECT_EQ(seat.targetPositionToGetOut->vehicleHandleType, VehicleHandleType::Right) << "the officer sits right";
    registry->fourWheeler.carComponents->PlayerOutOfVehicle();
    Frames(2);
    GameObject* officer = seat.passenger.get();
    ASSERT_NE(officer, nullptr);
    EXPECT_EQ(officer->transform()->parent(), seat.sittingPosition.get());
    EXPECT_EQ(Brain(officer)->defaultAIIdentity, AIIdentity::Police);
    ASSERT_EQ(registry->aIVehicle->vehicleStatus, VehicleStatus::Chasing);

    // The chase: within 5 m of the player for a second, then the occupants are let out.
    float nearest = 1e9f;
    for (int i = 0; i < 60 * 20 && registry->aIVehicle->vehicleStatus == VehicleStatus::Chasing; ++i) {
        Frames(1);
        nearest = std::min(nearest, engine::Distance(car->transform()->position(), player->transform()->position()));
    }
    EXPECT_LT(nearest, 6.f);
    ASSERT_EQ(registry->aIVehicle->vehicleStatus, VehicleStatus::EmptyOn) << "stopped at the player";
    EXPECT_EQ(Count("occupants got out", car->name), 1);
    EXPECT_EQ(Count("passenger got out", officer->name), 1);
    EXPECT_EQ(occupants->currentPassengersCount, 0);
    EXPECT_EQ(chase->policeMenChasing, 1) << "the officer counts in the chase";
    ASSERT_EQ(chase->policeMenInstancedList.size(), 1u);
    EXPECT_EQ(chase->policeMenInstancedList[0].get(), officer);

    // Out on his feet, off the seat, and on to the player; the driver out as well.
    Seconds(4);
    EXPECT_EQ(officer->transform()->parent(), nullptr);
    EXPECT_FALSE(officer->GetComponent<AIDriveVehicle>()->isSittingInCar);
    EXPECT_LT(officer->transform()->position().y, 1.f);
    EXPECT_LT(engine::Distance(officer->transform()->position(), car->transform()->position()), 15.f);
    EXPECT_EQ(Parts(officer)->enemyAI->target.get(), player);
    EXPECT_EQ(registry->fourWheeler.carComponents->driverInstance.get(), nullptr) << "the driver got out as well";
}

}  // namespace
