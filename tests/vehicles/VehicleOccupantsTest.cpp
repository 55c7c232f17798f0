// The occupants of a non-player vehicle: who rides along, seats filled and refilled, and who
// gets out on which side when the car stops or a chase arrives.
#include "core/CoreTestSupport.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIDriveVehicle.hpp"
#include "population/AIVehicle.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/HandleTriggerType.hpp"
#include "vehicles/PassengersInCarController.hpp"
#include "vehicles/VehicleControl.hpp"

namespace {

using engine::GameObject;

// The fixture gives each source of occupants its own recognisable name, so a test can tell from a
// seat where its passenger was drawn. Cars are returned before their first frame, which lets a
// test change the settings and then fill the seats either by calling InitPassengers or by stepping
// a frame. The seat list, the passenger count and the chase controller are then compared, since
// getting out has to update all three.
class VehicleOccupantsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/vehicles"));
        GameObject* managers = GameObject::Create("Managers");
        chase_ = managers->AddComponent<PoliceChaseController>();
        population_ = managers->AddComponent<AIContoller>();
        // With a single pedestrian to choose from, the draw can only give RiderA, whatever the
        // method of choosing.
        population_->humansPrefabsStrings = {"RiderA"};
        chase_->policeMenPrefabs.resize(6);
        // Only level 3 yields Officer; police drawn for any other level would be RiderB and fail
        // the check.
        for (int level = 0; level < 6; ++level) chase_->policeMenPrefabs[level].assetPrefabs = {{level == 3 ? "Officer" : "RiderB"}};
    }
    // A car with three seats (the first two get out on the left) that is not started yet.
    PassengersInCarController* Car(AIIdentity identity, int carried) {
        GameObject* car = GameObject::Create("Car");
        auto* registry = car->AddComponent<VehicleScriptsContainer>();
        registry->aIVehicle = car->AddComponent<AIVehicle>();
        registry->aIVehicle->aIIdentity = identity;
        registry->aIVehicle->vehicleStatus = VehicleStatus::Chasing;
        registry->fourWheeler.carComponents = car->AddComponent<CarComponents>();
        registry->fourWheeler.vehicleControl = car->AddComponent<VehicleControl>();
        auto* occupants = car->AddComponent<PassengersInCarController>();
        registry->passengersCarController = occupants;
        occupants->passengersToContain = carried;
        // The seats are written by index without resizing, so the component must already come with
        // at least three entries.
        for (int i = 0; i < 3; ++i) {
            GameObject* seat = GameObject::Create("Seat" + std::to_string(i));
            seat->transform()->SetParent(car->transform());
            auto* door = seat->AddComponent<HandleTriggerType>();
            door->vehicleHandleType = i < 2 ? VehicleHandleType::Left : VehicleHandleType::Right;
            occupants->currentPassengersSittingPositionsList[i].sittingPosition = seat->transform();
            occupants->currentPassengersSittingPositionsList[i].targetPositionToGetOut = door;
        }
        return occupants;
    }
    // An empty seat gives an empty string, so tests can compare seats without checking for null.
    static std::string Who(PassengersInCarController* c, int seat) {
        GameObject* p = c->currentPassengersSittingPositionsList[seat].passenger.get();
        return p ? std::string(p->name) : std::string();
    }
    PoliceChaseController* chase_ = nullptr;
    AIContoller* population_ = nullptr;
};

TEST_F(VehicleOccupantsTest, OccupantsComeFromTheOwnListInTurnFromPedestriansOrFromTheStarLevelsPolice) {
    PassengersInCarController* own = Car(AIIdentity::Public, 3);
    own->doOverridePassengers = true;
    own->passengersToInstantiate = {{"RiderA"}, {"RiderB"}};
    std::vector<std::string> drawn;
    // Each call to driver moves on through the car's own list; four draws from two names show that
    // it wraps round to the start.
    for (int i = 0; i < 4; ++i) drawn.push_back(own->driver().name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"RiderA", "RiderB", "RiderA", "RiderB"}));

    PassengersInCarController* traffic = Car(AIIdentity::Public, 2);
    // Called by hand, without a frame. Two passengers for three seats must leave the last one
    // empty.
    traffic->InitPassengers();
    EXPECT_EQ(Who(traffic, 0), "RiderA");
    EXPECT_EQ(Who(traffic, 1), "RiderA");
    EXPECT_EQ(Who(traffic, 2), "");
    EXPECT_EQ(traffic->currentPassengersCount, 2);
    GameObject* seated = traffic->currentPassengersSittingPositionsList[1].passenger.get();
    EXPECT_EQ(seated->transform()->parent(), traffic->currentPassengersSittingPositionsList[1].sittingPosition.get());
    // The passenger is placed relative to the seat it is parented to, 0.2 below it, and so moves
    // along with the car.
    EXPECT_EQ(seated->transform()->localPosition(), engine::Vector3(0, -0.2f, 0));
    EXPECT_EQ(seated->GetComponent<AIAdvanceController>()->currentAIBehavior, AIBehavior::Driving);

    chase_->OnKillCallBack(30);  // three stars
    PassengersInCarController* police = Car(AIIdentity::Police, 1);
    police->InitPassengers();
    EXPECT_EQ(Who(police, 0), "Officer");
}

// Driver and passengers leave by different routes: the driver through the car's own exit, which
// clears driving and turns the status to EmptyOn, the passengers through their seats. The chase
// therefore gains 3, the passengers carried, and the driver is not among them.
TEST_F(VehicleOccupantsTest, ACaughtUpPoliceCarLetsItsDriverAndOfficersOutAndTheyJoinTheChase) {
    chase_->OnKillCallBack(30);
    PassengersInCarController* police = Car(AIIdentity::Police, 3);
    // Nothing fills the seats by hand here; the first frame starts the component, and that does
    // it.
    Frames(1);  // seated when the car starts
    ASSERT_EQ(police->currentPassengersCount, 3);
    VehicleScriptsContainer* registry = police->VehicleScriptsContainerInstance();
    registry->fourWheeler.carComponents->driving = true;

    police->PopAllPassenger();
    EXPECT_TRUE(registry->fourWheeler.carComponents->isCharacterOutFromPlayer);
    EXPECT_FALSE(registry->fourWheeler.carComponents->driving) << "the driver gets out by its own animation";
    EXPECT_EQ(registry->aIVehicle->vehicleStatus, VehicleStatus::EmptyOn);
    EXPECT_EQ(police->currentPassengersCount, 0);
    EXPECT_EQ(chase_->policeMenChasing, 3);
    EXPECT_EQ(chase_->policeMenInstancedList.size(), 3u);
    // Both the occupied flag and the passenger reference must be cleared, or the seat would still
    // look taken to one of them.
    for (auto& seat : police->currentPassengersSittingPositionsList) EXPECT_FALSE(seat.isPositionOccopied || seat.passenger);
    police->PopOnePassenger();
    EXPECT_EQ(chase_->policeMenChasing, 3) << "nobody left to get out";
}

TEST_F(VehicleOccupantsTest, SeatsRefillAroundOccupiedOnesAndCountsFollowRegistrationsNotObjects) {
    PassengersInCarController* car = Car(AIIdentity::Public, 3);
    GameObject* first = GameObject::Create("Sitter");
    // Takes the first free seat, index 0, so the refill that follows has to leave Sitter there and
    // fill only seats 1 and 2.
    car->PushPassenger(first);
    car->SmartInitPassengers();
    EXPECT_EQ(Who(car, 0), "Sitter");
    EXPECT_EQ(Who(car, 1), "RiderA");
    EXPECT_EQ(Who(car, 2), "RiderA");
    EXPECT_EQ(car->currentPassengersCount, 3);
    car->PushPassenger(GameObject::Create("Extra"));
    EXPECT_EQ(car->currentPassengersCount, 3) << "full";

    car->DestroyAllPassengers();
    // The frame lets the destruction take effect. The count must stay at 3 even so, because only
    // clearing the registrations lowers it.
    Frames(1);
    EXPECT_EQ(car->currentPassengersCount, 3) << "objects gone, registrations kept";
    car->ClearAllPassengers();
    EXPECT_EQ(car->currentPassengersCount, 0);
    // Popping from a seat that is already empty must not take the count to -1.
    car->PopPassenger(0);
    EXPECT_EQ(car->currentPassengersCount, 0) << "never below zero";
    car->PushPassenger(GameObject::Create("A"));
    // A sits in seat 0 and seat 2 is empty, so there is nobody to replace at index 2 and B goes to
    // seat 1.
    car->ReplacePassengerAt(GameObject::Create("B"), 2);
    EXPECT_EQ(Who(car, 1), "B") << "an empty index takes the first free seat";
}

}  // namespace
