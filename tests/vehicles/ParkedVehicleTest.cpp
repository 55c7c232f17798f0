// Parking spots with the shipped vehicle templates: the turn shared by spots with lists, a spot
// with nothing set loading a random traffic template by name, a police spot of star level 2,
// and how the vehicle stands (0.5 m above the spot, engine off, public, never culled).
#include "vehicles/VehicleTestSupport.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/IdleCarPositioningInEnvironmentHandler.hpp"
#include "population/PoliceChaseController.hpp"

namespace {

using engine::GameObject;
using Spot = IdleCarPositioningInEnvironmentHandler;

// Builds parking spots in code and reads back what each one has parked. The spots share a static
// turn counter, so the fixture has to reset it for every test.
class ParkedVehicleTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        // This counter is static and outlives a test. Left over from an earlier one, it would
        // start the shared turn at another entry and swap the expected Car and Motorbike.
        Spot::currentCarToInstantiateCount = 0;
        Ground();
    }
    // The spot is built inactive and switched on last, so its start-up code finds the position,
    // the yaw and everything setUp has set. Added to an active object, it could start with
    // defaults.
    static Spot* MakeSpot(const engine::Vector3& at, float yaw, std::function<void(Spot*)> setUp) {
        GameObject* go = GameObject::Create("ParkingSpot");
        go->SetActive(false);
        go->transform()->SetPosition(at);
        go->transform()->SetRotation(engine::Euler(0, yaw, 0));
        Spot* spot = go->AddComponent<Spot>();
        setUp(spot);
        go->SetActive(true);
        return spot;
    }
    // Gives an empty string when nothing is parked, so a missing vehicle shows up as a failed
    // comparison and not as a null access.
    static std::string Parked(const Spot* spot) {
        const GameObject* v = spot->instantiatedCarInstance.get();
        return v ? std::string(v->name) : std::string();
    }
};

TEST_F(ParkedVehicleTest, SpotsWithListsTakeTheirEntriesInOneSharedTurn) {
    std::vector<Spot*> spots;
    for (int i = 0; i < 3; ++i)
        spots.push_back(MakeSpot({i * 10.f, 0, 0}, 0, [](Spot* s) {
            s->doOverrideCars = true;
            // Three spots share a list of two, so the turn wraps: turn 0 takes Car, turn 1
            // Motorbike and turn 2 is back at Car. If each spot kept its own turn, all three would
            // hold a Car.
            s->carsToInstantiate = {{"Car"}, {"Motorbike"}};
        }));
    Frames(3);
    EXPECT_EQ(Parked(spots[0]), "Parked Car");
    EXPECT_EQ(Parked(spots[1]), "Parked Motorbike");
    EXPECT_EQ(Parked(spots[2]), "Parked Car");
}

TEST_F(ParkedVehicleTest, TheVehicleStandsHalfAMetreAboveItsSpotParkedPublicAndNeverCulled) {
    // The spot is turned by 90 degrees in both rounds; only doReplicateRotations differs. When it
    // is on the car takes the spot's yaw, otherwise it stands unrotated.
    for (bool replicate : {false, true}) {
        SCOPED_TRACE(replicate);
        Spot* spot = MakeSpot({5, 0, 7}, 90, [&](Spot* s) {
            s->_carPrefab = {"Car"};
            s->doReplicateRotations = replicate;
        });
        // The height is read only two frames after waking. By then a falling car has dropped about
        // 5 mm, well inside the 0.05 tolerance around 0.5 m.
        Frames(2);
        GameObject* car = spot->instantiatedCarInstance.get();
        ASSERT_NE(car, nullptr);
        EXPECT_TRUE(car->activeSelf());
        EXPECT_EQ(car->transform()->parent(), spot->transform());
        const engine::Vector3 at = car->transform()->position();
        EXPECT_NEAR(at.y, 0.5f, 0.05f);
        EXPECT_NEAR(at.x, 5, 0.05f);
        EXPECT_NEAR(engine::Angle(car->transform()->rotation(), replicate ? engine::Euler(0, 90, 0) : engine::Quaternion(1, 0, 0, 0)),
                    0.f, 1.f);
        auto* registry = car->GetComponent<VehicleScriptsContainer>();
        EXPECT_EQ(registry->aIVehicle->vehicleStatus, VehicleStatus::EmptyOff);
        EXPECT_EQ(registry->aIVehicle->aIIdentity, AIIdentity::Public);
        EXPECT_FALSE(registry->distanceFromPlayerController->enabled()) << "not culled by default";
        EXPECT_FALSE(registry->distanceFromPlayerController->isAIGeneratedByCreateAI);
        // Long enough for the car to drop onto the ground and to show any creep along x.
        Seconds(2);
        EXPECT_NEAR(car->transform()->position().x, 5, 0.1f) << "engine off: it stays where it landed";
        // The car is a child of the spot and goes with it. The extra frame lets that happen before
        // the next round parks another car at the same place.
        engine::Destroy(spot->gameObject());
        Frames(1);
    }
}

TEST_F(ParkedVehicleTest, ASpotWithNothingSetParksARandomTrafficTemplateAndAPoliceSpotAPoliceCar) {
    GameObject* managers = GameObject::Create("Managers");
    // A list of one makes the random choice certain, so the test can name the result.
    managers->AddComponent<AIContoller>()->vehiclesPrefabsStrings = {"Scooter"};
    auto* chase = managers->AddComponent<PoliceChaseController>();
    chase->policeVehiclesPrefabs.resize(3);
    // Only level 2 has a car; levels 0 and 1 stay empty. The police spot below sets no star level,
    // so getting this car also checks its default.
    chase->policeVehiclesPrefabs[2].assetPrefabs = {{"PoliceCar"}};
    Spot* plain = MakeSpot({0, 0, 0}, 0, [](Spot*) {});
    Spot* police = MakeSpot({10, 0, 0}, 0, [](Spot* s) { s->isPoliceCar = true; });
    // A police spot whose star level has none falls back on the traffic templates.
    Spot* empty = MakeSpot({20, 0, 0}, 0, [](Spot* s) {
        s->isPoliceCar = true;
        // Level 4 lies beyond the three entries, so the spot must cope with a level outside the
        // list as well as find a replacement.
        s->currentStarNo = 4;
    });
    Seconds(0.5f);
    EXPECT_EQ(Parked(plain), "Parked Scooter");
    // The spot keeps the name it picked in its own _carPrefab, which was empty before.
    EXPECT_EQ(plain->_carPrefab.name, "Scooter");
    EXPECT_EQ(Parked(police), "Parked PoliceCar");
    EXPECT_EQ(police->instantiatedCarInstance->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::EmptyOff)
        << "standing, not chasing";
    EXPECT_EQ(Parked(empty), "Parked Scooter");
}

}  // namespace
