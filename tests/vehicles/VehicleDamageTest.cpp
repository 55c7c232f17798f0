// What vehicles do with hits and with the player inside when they go, on hand-built
// vehicles with real health components.
#include "core/CoreTestSupport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/HelicopterControls.hpp"

namespace {

using engine::GameObject;

// Each helper creates a game object, adds its components and links them by hand, so a test decides
// exactly what the vehicle code finds. The tests then call the method under test directly and read
// back health, seat, activity and position. No frame is advanced here, so the checked effects have
// to happen within the call itself. Blow loads its data by name and therefore relies on the asset
// root chosen in SetUp.
class VehicleDamageTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/vehicles"));
    }
    // Name and loaded data come from the same string, so the blow stays consistent whichever of
    // the two the damage code looks at.
    static DamageObject Blow(const char* asset) {
        DamageObject blow;
        blow.damageObject_DC.name = asset;
        blow.damageObject_DC.asset = engine::Assets::LoadData<DamageObject_DC>(asset);
        return blow;
    }
    // A car with its registry, health, traffic driver and seat.
    VehicleScriptsContainer* Car(int hp, int maxHp) {
        GameObject* car = GameObject::Create("Car");
        // The destruction test depends on this place: it expects the player one unit higher, at
        // (20, 1, 5).
        car->transform()->SetPosition({20, 0, 5});
        auto* registry = car->AddComponent<VehicleScriptsContainer>();
        registry->healthSystem = car->AddComponent<HealthSystem>();
        registry->healthSystem->MaxHp = maxHp;
        registry->healthSystem->CurrentHp = hp;
        registry->aIVehicle = car->AddComponent<AIVehicle>();
        registry->fourWheeler.carComponents = car->AddComponent<CarComponents>();
        registry->aIVehicleAdvanceController = car->AddComponent<AIVehicleAdvanceController>();
        return registry;
    }
    // A player that can die in a vehicle.
    HealthSystem* Player() {
        GameObject* player = GameObject::Create("Player");
        auto* registry = player->AddComponent<PlayerCharacterScriptsContainer>();
        registry->healthSystem = player->AddComponent<HealthSystem>();
        registry->playerAdvanceController = player->AddComponent<PlayerAdvanceController>();
        return registry->healthSystem.get();
    }
};

// Each row runs on a new car and a new helicopter, so losses never add up between rows. A fist's
// 15 is divided according to the share of health left: 100 goes to 93, but 50 only to 49, and the
// rows at 51 and 50 pin the boundary. A bat's 15 is not divided, so 30 goes to 15.
TEST_F(VehicleDamageTest, BlowsOfFistsAreCutByTheVehiclesHealthAndWeaponsHitInFull) {
    const struct {
        const char* blow;
        int hp;
        int expectedLoss;
    } cases[] = {
        {"Fist_DC", 100, 7},  // above half: 15 / 2, whole numbers
        {"Fist_DC", 51, 7},
        {"Fist_DC", 50, 1},  // half or less: 15 / 8
        {"Fist_DC", 20, 1},
        {"Bat_DC", 100, 15},
        {"Bat_DC", 30, 15},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.blow) + " at " + std::to_string(c.hp));
        VehicleScriptsContainer* car = Car(c.hp, 100);
        // The lookup goes through the interface, so a row stops here if nothing on the car accepts
        // blows, before the null pointer is used.
        IDamagable<DamageObject>* target = car->gameObject()->GetComponent<IDamagable<DamageObject>>();
        ASSERT_NE(target, nullptr) << "found as a blow's target";
        target->Hit(Blow(c.blow), true);
        EXPECT_EQ(car->healthSystem->CurrentHp, c.hp - c.expectedLoss);

        // The helicopter has no registry; its health is linked straight to the controls. It is hit
        // with false where the car was hit with true, and the loss must still be the same.
        GameObject* heli = GameObject::Create("Heli");
        auto* controls = heli->AddComponent<HelicopterControls>();
        controls->healthSystem = heli->AddComponent<HealthSystem>();
        controls->healthSystem->MaxHp = 100;
        controls->healthSystem->CurrentHp = c.hp;
        heli->GetComponent<IDamagable<DamageObject>>()->Hit(Blow(c.blow), false);
        EXPECT_EQ(controls->healthSystem->CurrentHp, c.hp - c.expectedLoss) << "the helicopter alike";
    }
}

TEST_F(VehicleDamageTest, ADestroyedCarKillsThePlayerInsideFirst) {
    HealthSystem* player = Player();
    VehicleScriptsContainer* car = Car(10, 100);
    CarComponents* seat = car->fourWheeler.carComponents.get();

    // Nobody of the player's in it: nothing happens.
    car->aIVehicle->vehicleStatus = VehicleStatus::AI;
    // A taken seat alone must not set anything off while the status is AI.
    seat->driving = true;
    car->aIVehicleAdvanceController->IfPlayerIsInVehicleThenKillItFirst();
    EXPECT_TRUE(seat->driving);
    EXPECT_TRUE(car->gameObject()->activeSelf());
    EXPECT_EQ(player->CurrentHp, player->MaxHp);

    // The status is what opens the way: the bike below is emptied with this status although its
    // driverInstance is never set.
    car->aIVehicle->vehicleStatus = VehicleStatus::Player;
    seat->driverInstance = player->gameObject();
    car->aIVehicleAdvanceController->IfPlayerIsInVehicleThenKillItFirst();
    EXPECT_FALSE(seat->driving);
    EXPECT_EQ(seat->driverInstance.get(), nullptr);
    EXPECT_TRUE(player->isDead());
    EXPECT_EQ(player->transform()->position(), engine::Vector3(20, 1, 5)) << "a metre above the car";
    EXPECT_FALSE(car->gameObject()->activeSelf());

    // A bike's seat is emptied the same way.
    VehicleScriptsContainer* bike = Car(10, 100);
    // Car fills the four-wheeler seat, so it is cleared to leave the bike's seat as the only one.
    // The player is already dead by now, hence only the seat is checked.
    bike->fourWheeler.carComponents = nullptr;
    bike->twoWheeler.bikeComponents = bike->gameObject()->AddComponent<BikeComponents>();
    bike->twoWheeler.bikeComponents->driving = true;
    bike->aIVehicle->vehicleStatus = VehicleStatus::Player;
    bike->aIVehicleAdvanceController->IfPlayerIsInVehicleThenKillItFirst();
    EXPECT_FALSE(bike->twoWheeler.bikeComponents->driving);
}

TEST_F(VehicleDamageTest, ADestroyedHelicopterKillsItsPilot) {
    HealthSystem* player = Player();
    GameObject* heli = GameObject::Create("Heli");
    heli->transform()->SetPosition({0, 30, 0});
    auto* controls = heli->AddComponent<HelicopterControls>();
    controls->IfPlayerIsInVehicleThenKillItFirst();
    EXPECT_FALSE(player->isDead()) << "empty helicopter";
    // The first call, made before this status was set, had to leave the player alive; the status
    // is the only thing changed between the two calls.
    controls->vehicleStatus = VehicleStatus::Player;
    controls->IfPlayerIsInVehicleThenKillItFirst();
    EXPECT_TRUE(player->isDead());
    EXPECT_EQ(player->transform()->position(), engine::Vector3(0, 31, 0));
}

}  // namespace
