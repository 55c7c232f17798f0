// Who sits in a vehicle's seat: the driver template chosen from the scene lists, the driver held
// in place, sent out alive by the player or killed when the seat is emptied otherwise (through
// its own ragdoll when it has one).
#include "vehicles/VehicleTestSupport.hpp"

#include "engine/Report.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/AIContoller.hpp"
#include "population/AIDriveVehicle.hpp"
#include "population/RagdollDataContainer.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/HandleTriggerType.hpp"

namespace {

using engine::GameObject;

// Follows a driver from the choice of template to the end of his time in the seat. driver() picks
// a template name, a vehicle that finds one holds the result in driverInstance, and clearing
// driving empties the seat on a following frame, with isCharacterOutFromPlayer deciding between a
// walk away and a death. The tests read the outcome from the instance pointers, the parents of the
// transforms and the run report's event counts, so the report is cleared before each test.
class VehicleSeatTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        // Count adds up the whole report, so events left from an earlier test would upset the
        // exact counts below.
        engine::Report::Clear();
        // Its template lists start empty; a test fills them when it wants somebody to be found.
        population = GameObject::Create("Population")->AddComponent<AIContoller>();
    }
    AIContoller* population = nullptr;
};

TEST_F(VehicleSeatTest, TheDriverTemplateComesFromTheListsAndEmptyListsSeatNobody) {
    GameObject* go = Spawn("Car", {0, 0.1f, 0});
    auto* seat = go->GetComponent<CarComponents>();
    EXPECT_FALSE(seat->driver().IsSet()) << "no population list: nobody";
    seat->PlayerOutOfVehicle();
    EXPECT_EQ(seat->driverInstance.get(), nullptr);

    seat->doOverridePassengers = true;
    EXPECT_FALSE(seat->driver().IsSet()) << "an empty override list: nobody, and no crash";
    seat->passengersToInstantiate = {{"CarDriver"}, {"TestEnemy"}};
    // Index 1 picks the second name, and the step to 2 reaches the list's length, so the counter
    // returns to 0. The next call still gives TestEnemy although the counter now points at
    // CarDriver, which shows that the choice is stored.
    seat->currentPassengerToInstantiateCount = 1;
    EXPECT_EQ(seat->driver().name, "TestEnemy");
    EXPECT_EQ(seat->currentPassengerToInstantiateCount, 0) << "wraps to the start";
    EXPECT_EQ(seat->driver().name, "TestEnemy") << "kept once chosen";

    // A second car is needed because the first has already kept its choice and still has its
    // override switched on.
    GameObject* other = Spawn("Car", {10, 0.1f, 0});
    auto* fresh = other->GetComponent<CarComponents>();
    population->humansPrefabsStrings = {"CarDriver"};
    EXPECT_EQ(fresh->driver().name, "CarDriver") << "a pedestrian template for a car";
    GameObject* bike = Spawn("Motorbike", {20, 0.1f, 0});
    // The pedestrian list already holds a name here, so an unset result shows that a bike does not
    // fall back on it. The empty result is not kept either: the same bike finds a driver once the
    // rider list is filled.
    EXPECT_FALSE(bike->GetComponent<BikeComponents>()->driver().IsSet()) << "bikes take riders, and there are none";
    population->twoWheelerDriverPrefabsStrings = {"CarDriver"};
    EXPECT_EQ(bike->GetComponent<BikeComponents>()->driver().name, "CarDriver");
}

TEST_F(VehicleSeatTest, PulledOutTheDriverWalksAwayAliveElseDiesWithoutAnyDeathSound) {
    Ground();
    GameObject* pulled = Spawn("TestCar", {0, 0.1f, 0});
    // Two equal cars go through the same frames, so the different endings come from the flag set
    // on the first one.
    GameObject* emptied = Spawn("TestCar", {10, 0.1f, 0});
    Seconds(0.5f);
    auto* a = pulled->GetComponent<CarComponents>();
    auto* b = emptied->GetComponent<CarComponents>();
    ASSERT_NE(a->driverInstance.get(), nullptr) << "seated on start";
    GameObject* walker = a->driverInstance.get();
    GameObject* victim = b->driverInstance.get();
    // The reference turns false once the object is destroyed, so the last check can ask about the
    // victim without touching a dead pointer.
    const engine::Ref<GameObject> victimAlive(victim);
    EXPECT_EQ(walker->transform()->parent(), a->sitPoint.get());
    EXPECT_NEAR(walker->transform()->localPosition().y, a->driverPositionOffset.y, 1e-5f);

    // Set before the seat is emptied, since the frames that follow read it to tell a driver pulled
    // out from one to be killed.
    a->isCharacterOutFromPlayer = true;
    a->driving = false;
    b->deathSoundClips.clear();  // a template without death sounds
    b->driving = false;
    Frames(2);
    EXPECT_EQ(a->driverInstance.get(), nullptr);
    EXPECT_EQ(b->driverInstance.get(), nullptr);
    // Exactly one for both cars together, so the driver who was pulled out was not counted as
    // killed.
    EXPECT_EQ(Count("driver killed"), 1);
    EXPECT_EQ(victim->transform()->parent(), nullptr) << "the dead driver leaves the seat";
    EXPECT_NEAR(engine::Distance(victim->transform()->position(), b->handleTrigger->transform()->position()), 0.f, 0.05f);
    // The three waits add up to 12 s: the driver is out by 4 s, has walked off by 8 s, and the
    // body's 10 s have passed at the last check.
    Seconds(4);
    EXPECT_EQ(walker->transform()->parent(), nullptr) << "out of the car";
    EXPECT_EQ(Count("driver got out"), 1);
    Seconds(4);
    EXPECT_EQ(Count("driver walked away"), 1);
    EXPECT_GT(engine::Distance(walker->transform()->position(), pulled->transform()->position()), 3.f);
    Seconds(4);
    EXPECT_TRUE(walker->activeSelf());
    EXPECT_FALSE(victimAlive) << "gone after 10 s";

    walker->GetComponent<AIDriveVehicle>()->GetOutOfVehicleAnimator({0, 0, 0}, false);  // once only
}

TEST_F(VehicleSeatTest, AKilledDriverWithRagdollDataIsThrownByItsRagdoll) {
    Ground();
    CarComponents* seat = SeatedTestCar({0, 0.1f, 0});
    GameObject* driver = seat->driverInstance.get();
    ASSERT_NE(driver, nullptr);
    const engine::Ref<GameObject> driverAlive(driver);
    // Its ragdoll: one limb, held and without collision while seated.
    GameObject* limb = GameObject::Create("Pelvis", driver);
    auto* pelvis = limb->AddComponent<engine::Rigidbody>();
    // Kinematic and without collision at first, so the two opposite values checked later can only
    // come from the throw.
    pelvis->isKinematic = true;
    auto* limbCollider = limb->AddComponent<engine::BoxCollider>();
    limbCollider->SetEnabled(false);
    auto* ragdoll = driver->AddComponent<RagdollDataContainer>();
    // The container is added to a driver already seated, so its pelvis and both lists are filled
    // by hand before the seat is emptied.
    ragdoll->pelvis = pelvis;
    ragdoll->Rigidbodys = {pelvis};
    ragdoll->Colliders = {limbCollider};

    // isCharacterOutFromPlayer is left alone, so this empties the seat by the killing path.
    seat->driving = false;
    Frames(2);
    EXPECT_EQ(seat->driverInstance.get(), nullptr);
    EXPECT_EQ(Count("driver killed"), 1);
    EXPECT_EQ(Count("rider thrown"), 1);
    EXPECT_EQ(driver->transform()->parent(), nullptr);
    EXPECT_FALSE(pelvis->isKinematic);
    EXPECT_TRUE(limbCollider->enabled());
    // No player to be pushed away from: the ragdoll's own force of 5 gives only the lift.
    EXPECT_EQ(ragdoll->fixedVelocity, engine::Vector3(0, 5.f * 0.2f, 0));
    Seconds(10.5f);
    EXPECT_FALSE(driverAlive) << "gone after 10 s";
}

TEST_F(VehicleSeatTest, TheDoorsAreLiveCopiesOfTheTemplateDoors) {
    GameObject* go = Spawn("Car", {0, 0.1f, 0});
    auto* seat = go->GetComponent<CarComponents>();
    // No frame has run since the spawn, so the live doors must exist as soon as the car does.
    ASSERT_NE(seat->leftDoorInstanced.get(), nullptr);
    EXPECT_NE(seat->leftDoorInstanced.get(), seat->leftDoor.get());
    EXPECT_FALSE(seat->leftDoor->gameObject()->activeSelf());
    EXPECT_TRUE(seat->leftDoorInstanced->gameObject()->activeSelf());
    EXPECT_EQ(seat->leftDoorInstanced->parent(), seat->leftDoor->parent());
    EXPECT_NEAR(engine::Distance(seat->leftDoorInstanced->position(), seat->leftDoor->position()), 0.f, 1e-4f);
    engine::Transform* live = seat->rightDoorInstanced.get();
    // Asking again must not replace a door, or pointers held to the live one would go stale.
    seat->GenerateDoorsInstances();
    EXPECT_EQ(seat->rightDoorInstanced.get(), live) << "a live door is kept";
    seat->OpenLeftDoor();
    EXPECT_NEAR(seat->leftDoorInstanced->localEulerAngles().y, 45.f, 1e-3f);
    seat->CloseLeftDoor();
    // A unit quaternion with w at 1 is no rotation at all, so this proves the door shut on every
    // axis, not just in yaw.
    EXPECT_NEAR(seat->leftDoorInstanced->localRotation().w, 1.f, 1e-5f);
}

}  // namespace
