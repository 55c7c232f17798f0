// Smoke stages, the 4-second destruction, the wreck, the kill report and the recovery of a
// vehicle, on a hand-built car with real health, culling, effect pool and wanted level.
#include "core/CoreTestSupport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/VehicleControl.hpp"
#include "weapons/OstrevoObjectPool.hpp"

namespace {

using engine::GameObject;

// The fixture pairs a car with a kill counter and a wreck pool that outlive it, so a test can
// follow damage to its consequences. Hits and contacts are passed straight to the damage
// controller, frames are stepped at 60 a second to let its timers run, and the results are read
// from the smoke objects, the pool and the kill count. Health starts at 100 of 100, so a hit's
// damage is also the percentage lost.
class VehicleDestructionTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/vehicles"));
        GameObject* managers = GameObject::Create("Managers");
        chase_ = managers->AddComponent<PoliceChaseController>();
        pool_ = managers->AddComponent<OstrevoObjectPool>();
        // WrecksOut and the tests read entry 0 only, so the wreck has to be the single registered
        // prefab.
        pool_->objRegistry.resize(1);
        pool_->objRegistry[0].prefabNameString = "Wreck";
        pool_->objRegistry[0].poolSize = 3;
    }
    // A traffic car with three smoke objects, health 100 of 100, culling and its damage controller.
    VehicleScriptsContainer* Car() {
        GameObject* car = GameObject::Create("Car");
        car->transform()->SetPosition({20, 0, 5});
        auto* registry = car->AddComponent<VehicleScriptsContainer>();
        registry->healthSystem = car->AddComponent<HealthSystem>();
        registry->healthSystem->MaxHp = 100;
        registry->healthSystem->CurrentHp = 100;
        registry->aIVehicle = car->AddComponent<AIVehicle>();
        registry->aIVehicle->vehicleStatus = VehicleStatus::AI;
        registry->fourWheeler.carComponents = car->AddComponent<CarComponents>();
        registry->fourWheeler.vehicleControl = car->AddComponent<VehicleControl>();
        registry->distanceFromPlayerController = car->AddComponent<DistanceFromPlayerController>();
        // Emptied first, so that indexes 0 to 2 are exactly the objects added below.
        registry->smokeObjectList.clear();
        // The order carries meaning: a moderate hit must light index 0, a heavy one indexes 0 and
        // 1.
        for (const char* name : {"SmokeCrashed", "SmokeHeavy", "SmokeDestroyed"}) {
            GameObject* smoke = GameObject::Create(name);
            smoke->transform()->SetParent(car->transform());
            // Starting switched off means that any smoke found on was lit by the damage
            // controller.
            smoke->SetActive(false);
            registry->smokeObjectList.emplace_back(smoke);
        }
        registry->aIVehicleAdvanceController = car->AddComponent<AIVehicleAdvanceController>();
        return registry;
    }
    // Reads each object's own switch, so the answer does not change when the parent car is
    // switched off.
    static std::vector<bool> Smoke(VehicleScriptsContainer* car) {
        std::vector<bool> on;
        for (auto& s : car->smokeObjectList) on.push_back(s->activeSelf());
        return on;
    }
    int WrecksOut() const {
        int n = 0;
        // An entry may be null, so it is tested before use; each copy that exists and is switched
        // on adds one.
        for (auto& copy : pool_->objRegistry[0].pooledObjs) n += copy && copy->activeSelf();
        return n;
    }
    PoliceChaseController* chase_ = nullptr;
    OstrevoObjectPool* pool_ = nullptr;
};

// Both rounds do the same damage and differ only in who caused it, so the kill count is the one
// result allowed to change: 2 for the player, 0 otherwise.
TEST_F(VehicleDestructionTest, HeavyDamageSmokesThenDestroysAfterFourSecondsAndCreditsOnlyThePlayer) {
    for (bool byPlayer : {true, false}) {
        SCOPED_TRACE(byPlayer ? "by the player" : "by a blast");
        // The chase controller is shared by both rounds, so the player's kills from the first
        // would otherwise show up in the second.
        chase_->totalKills = 0;
        VehicleScriptsContainer* car = Car();
        AIVehicleAdvanceController* damage = car->aIVehicleAdvanceController.get();

        // Leaves 20 of 100, low enough to pass both smoke stages at once.
        damage->Hit(80.f, byPlayer, nullptr, {0, 0, 0});
        EXPECT_EQ(Smoke(car), (std::vector<bool>{true, true, false})) << "both stages in one call";
        EXPECT_TRUE(car->fourWheeler.vehicleControl->isCrashed);
        EXPECT_EQ(car->aIVehicle->vehicleStatus, VehicleStatus::EmptyOn) << "its driver is out";
        EXPECT_TRUE(damage->PostExtremeDamageCoroutine.IsRunning());

        // 230 frames are about 3.83 s, just short of the four seconds; the 15 that follow bring it
        // to 245, about 4.08 s.
        Frames(230);
        EXPECT_FALSE(car->healthSystem->isDead()) << "still counting down";
        EXPECT_TRUE(car->gameObject()->activeSelf());
        Frames(15);
        EXPECT_TRUE(car->healthSystem->isDead());
        EXPECT_TRUE(damage->isVehicleDestroyedEventSent);
        EXPECT_EQ(WrecksOut(), 1) << "one wreck at the car";
        EXPECT_EQ(pool_->objRegistry[0].pooledObjs[0]->transform()->position(), engine::Vector3(20, 0, 5));
        EXPECT_FALSE(car->gameObject()->activeSelf()) << "back out of the world";
        EXPECT_EQ(chase_->totalKills, byPlayer ? 2 : 0);
        // Puts the wreck away, so that the next round counts its own wreck only and can find it in
        // the first pool slot again.
        for (auto& copy : pool_->objRegistry[0].pooledObjs)
            if (copy) copy->SetActive(false);
    }
}

TEST_F(VehicleDestructionTest, FurtherHitsAndALiftDuringTheCountDownDestroyTheVehicleOnce) {
    VehicleScriptsContainer* car = Car();
    AIVehicleAdvanceController* damage = car->aIVehicleAdvanceController.get();
    damage->Hit(80.f, true, nullptr, {0, 0, 0});
    // A copy of the handle is kept to show later that the same routine is still running, which
    // IsRunning alone could not tell.
    engine::RoutineHandle first = damage->PostExtremeDamageCoroutine;
    Frames(60);
    // The lift clears the stage latches: the next hit runs the heavy stage again.
    damage->LiftCrashedVehicle();
    // Takes health from 20 to 15, still within the heavy stage.
    damage->Hit(5.f, true, nullptr, {0, 0, 0});
    EXPECT_TRUE(damage->PostExtremeDamageCoroutine == first) << "no second count-down";
    // With the 60 frames before it this makes 260, about 4.33 s after the first hit. Had the
    // second hit restarted the count-down, only 3.33 s would have passed and the vehicle would not
    // be destroyed yet.
    Frames(200);
    EXPECT_TRUE(damage->isVehicleDestroyedEventSent);
    damage->Hit(5.f, true, nullptr, {0, 0, 0});
    EXPECT_TRUE(damage->isVehicleDestroyedEventSent) << "a hit after the end keeps the latch";
    // Five seconds is longer than a whole count-down, so one wrongly started by the last hit would
    // have ended by now and shown up as another wreck or more kills.
    Frames(300);
    EXPECT_EQ(WrecksOut(), 1);
    EXPECT_EQ(chase_->totalKills, 2) << "one death, one report";
}

TEST_F(VehicleDestructionTest, AModerateHitOnlySmokesAndRecoveryClearsEverything) {
    VehicleScriptsContainer* car = Car();
    AIVehicleAdvanceController* damage = car->aIVehicleAdvanceController.get();
    damage->Hit(31.f, false, nullptr, {0, 0, 0});  // 69 %
    EXPECT_EQ(Smoke(car), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(damage->isCrashedEventSent);
    EXPECT_FALSE(damage->PostExtremeDamageCoroutine.IsRunning());
    damage->Hit(45.f, false, nullptr, {0, 0, 0});  // 24 %
    EXPECT_EQ(Smoke(car), (std::vector<bool>{true, true, false}));

    // Recovery has to undo all of it: smoke, stage latches and the crashed flag. A latch left set
    // would keep its stage from running at the next damage.
    damage->RecoverDestroyedVehicle();
    EXPECT_EQ(Smoke(car), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(damage->isCrashedEventSent || damage->isVehicleExtremelyDamagedEventSent ||
                 damage->isVehicleDestroyedEventSent);
    EXPECT_FALSE(car->fourWheeler.vehicleControl->isCrashed);
    EXPECT_TRUE(damage->canPickVehicle);
}

// Contacts are filled in by hand and handed to OnCollisionEnter, so the outcome depends on the
// speed and tag set here and not on simulated movement. A speed of 15 must spare the enemy and 25
// must kill it.
TEST_F(VehicleDestructionTest, ThePlayersCarRunsOverAnEnemyAtSpeedAndRamsAtMostOnceASecond) {
    GameObject* player = GameObject::Create("Player");
    player->AddComponent<PlayerCharacterScriptsContainer>();
    VehicleScriptsContainer* car = Car();
    car->aIVehicle->vehicleStatus = VehicleStatus::Player;
    AIVehicleAdvanceController* damage = car->aIVehicleAdvanceController.get();

    GameObject* enemy = GameObject::Create("Walker");
    enemy->tag = "Enemy";
    auto* enemyBody = enemy->AddComponent<engine::Rigidbody>();
    auto* enemyCollider = enemy->AddComponent<engine::BoxCollider>();
    auto* enemyHealth = enemy->AddComponent<HealthSystem>();
    engine::Collision contact;
    contact.collider = enemyCollider;
    contact.rigidbody = enemyBody;
    contact.gameObject = enemy;
    car->aIVehicle->vehicleSpeed = 15;
    damage->OnCollisionEnter(contact);
    EXPECT_EQ(enemyHealth->CurrentHp, enemyHealth->MaxHp) << "too slow";
    // 70 frames are about 1.17 s, which clears the limit of one ram a second; without the wait the
    // next contact could be ignored for its timing instead of judged by its speed.
    Frames(70);
    car->aIVehicle->vehicleSpeed = 25;
    damage->OnCollisionEnter(contact);
    EXPECT_TRUE(enemyHealth->isDead());

    GameObject* wall = GameObject::Create("Wall");
    wall->tag = "Wall";
    engine::Collision bump;
    bump.collider = wall->AddComponent<engine::BoxCollider>();
    bump.gameObject = wall;
    Frames(70);
    damage->OnCollisionEnter(bump);
    Frames(30);
    damage->OnCollisionEnter(bump);
    // The 90 also shows that neither contact with the enemy cost the car any health.
    EXPECT_EQ(car->healthSystem->CurrentHp, 90) << "two touches half a second apart cost 10 % once";
}

}  // namespace

namespace {

// A car resting against a wall lost 10 % every second: the solver dropped the contact for a
// step now and then and the next step began it again. Only a contact that begins is a new
// collision: one found again within half a second of losing it is the same.
TEST_F(VehicleDestructionTest, OnlyAContactThatBeginsCostsHealth) {
    GameObject::Create("Player")->AddComponent<PlayerCharacterScriptsContainer>();
    VehicleScriptsContainer* car = Car();
    auto* damage = car->aIVehicleAdvanceController.get();
    GameObject* wall = GameObject::Create("Wall");
    wall->tag = "Wall";
    engine::Collision bump;
    bump.collider = wall->AddComponent<engine::BoxCollider>();
    bump.gameObject = wall;
    // Waits out the one-second limit in case it counts from the start of the test.
    Frames(70);
    damage->OnCollisionEnter(bump);
    ASSERT_EQ(car->healthSystem->CurrentHp, 90);
    // Resting against it for ten seconds, the contact flickering every 0.3 s.
    for (int i = 0; i < 33; ++i) {
        // One round is 1 + 17 frames, or 0.3 s, with the contact gone for a single frame. 33
        // rounds make 594 frames, about 9.9 s, so a limit of one charge a second would not be
        // enough to keep the health at 90.
        damage->OnCollisionExit(bump);
        Frames(1);
        damage->OnCollisionEnter(bump);
        Frames(17);
    }
    EXPECT_EQ(car->healthSystem->CurrentHp, 90) << "the same contact all along";
    damage->OnCollisionExit(bump);
    // 40 frames are about 0.67 s, beyond the half second in which a contact found again counts as
    // the old one.
    Frames(40);
    damage->OnCollisionEnter(bump);
    // The cost is a tenth of full health, not of what is left: 90 goes to 80, not 81.
    EXPECT_EQ(car->healthSystem->CurrentHp, 80) << "backed off for 0.66 s and hit again: a new collision";
}

}  // namespace
