// The authoring steps of the damage controller, called by name on a small car and motorbike:
// each sets the path follower, the culling, the seat, the driver and the camera as its role
// needs, and the passengers step changes only the passengers controller.
#include "core/CoreTestSupport.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "engine/GameObject.hpp"
#include "population/AIVehicle.hpp"
#include "population/AIVehiclePathFollower.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/PassengersInCarController.hpp"

namespace {

using engine::GameObject;

// Builds a vehicle by hand, runs one authoring step of its AIVehicleAdvanceController and compares
// the parts with what that step should leave behind. Vehicle() creates the components and links
// them in a VehicleScriptsContainer, through which the tests later read them back. The starting
// values matter as much as the expected ones: a changed value proves that the step wrote it, and a
// kept one proves that it did not. Seat() hides whether the seat belongs to a car or a motorbike,
// so the same checks serve both.
class VehicleDamageSetUpTest : public CoreTest {
protected:
    // A vehicle's registry and parts, every value the opposite of what some step sets.
    VehicleScriptsContainer* Vehicle(VehicleType type, bool withPassengers) {
        GameObject* go = GameObject::Create(type == VehicleType::FourWheeler ? "Car" : "Bike");
        auto* registry = go->AddComponent<VehicleScriptsContainer>();
        registry->vehicleType = type;
        registry->aIVehicle = go->AddComponent<AIVehicle>();
        // No role step is expected to end in Chasing or Gangster, so finding either afterwards
        // means that the step left the field alone.
        registry->aIVehicle->vehicleStatus = VehicleStatus::Chasing;
        registry->aIVehicle->aIIdentity = AIIdentity::Gangster;
        registry->distanceFromPlayerController = go->AddComponent<DistanceFromPlayerController>();
        // A marker value: the role steps must bring it to 0, the passengers step must leave it at
        // 77.
        registry->distanceFromPlayerController->distanceFromPlayerValue = 77;
        registry->distanceFromPlayerController->human = true;
        registry->distanceFromPlayerController->vehicle = false;
        registry->aiVehiclePathFollower = go->AddComponent<AIVehiclePathFollower>();
        registry->cameraConfig = go->AddComponent<CM_CameraConfig>();
        VehicleSeat* seat = nullptr;
        // Only the seat that matches the type is created and linked; the shared base pointer lets
        // the flags below be set once for both kinds.
        if (type == VehicleType::FourWheeler) seat = registry->fourWheeler.carComponents = go->AddComponent<CarComponents>();
        else seat = registry->twoWheeler.bikeComponents = go->AddComponent<BikeComponents>();
        seat->doOverridePassengers = true;
        // Every role step is expected to turn this on, so it starts off.
        seat->doEjectDriverOnStopPoint = false;
        if (withPassengers) {
            registry->passengersCarController = go->AddComponent<PassengersInCarController>();
            // Off but with the override on, the reverse of what the police step leaves; any other
            // role step must keep this pair as it is.
            registry->passengersCarController->SetEnabled(false);
            registry->passengersCarController->doOverridePassengers = true;
        }
        registry->aIVehicleAdvanceController = go->AddComponent<AIVehicleAdvanceController>();
        return registry;
    }
    // Goes by vehicleType, because the registry's other seat reference was never filled in.
    static VehicleSeat* Seat(VehicleScriptsContainer* v) {
        if (v->vehicleType == VehicleType::FourWheeler) return v->fourWheeler.carComponents.get();
        return v->twoWheeler.bikeComponents.get();
    }
};

TEST_F(VehicleDamageSetUpTest, EachRoleStepSetsTheVehiclesPartsForItsRole) {
    struct Row {
        // The method's name as text, called through CallMethod, so renaming a step means changing
        // its row as well.
        const char* step;
        bool follower, culling;
        bool overridePassengers;  // the seat's, after the step
        bool instantiateDriver;
        AIIdentity identity;
        VehicleStatus status;
        // Checked in three places: the culling's isPolice, the passengers controller being
        // enabled, and its override flag, which must be the opposite.
        bool police;
    };
    const Row rows[] = {
        {"_1SetUpVehicleToPublicAI", false, true, false, false, AIIdentity::Public, VehicleStatus::AI, false},
        // Leaves the seat's passengers flag and the identity as they were.
        {"_2SetUpVehicleToStandIdleInEnvironment", false, false, true, false, AIIdentity::Gangster, VehicleStatus::EmptyOff,
         false},
        {"_3SetUpVehicleToFollowPath", true, false, true, true, AIIdentity::Gangster, VehicleStatus::FollowingPath, false},
        {"_4SetUpVehicleToPoliceVehicle", false, true, false, false, AIIdentity::Police, VehicleStatus::EmptyOff, true},
    };
    // Two types by four steps give eight runs, each on a newly built vehicle, so nothing one step
    // wrote can satisfy the checks of the next.
    for (VehicleType type : {VehicleType::FourWheeler, VehicleType::TwoWheeler}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.step) + (type == VehicleType::FourWheeler ? " on a car" : " on a motorbike"));
            VehicleScriptsContainer* v = Vehicle(type, true);
            // The follow-path step turns the follower on: start from the other state.
            v->aiVehiclePathFollower->SetEnabled(!row.follower);
            // The same inversion for the culling: the follow-path row expects it off and so starts
            // with it on, the public AI row the other way round.
            v->distanceFromPlayerController->SetEnabled(!row.culling);
            // A false return ends the whole test here, since the comparisons below would only be
            // looking at the starting values.
            ASSERT_TRUE(v->aIVehicleAdvanceController->CallMethod(row.step));

            EXPECT_EQ(v->aiVehiclePathFollower->enabled(), row.follower);
            DistanceFromPlayerController* culling = v->distanceFromPlayerController.get();
            EXPECT_EQ(culling->enabled(), row.culling);
            // From here to the camera checks, only isPolice depends on the row; the rest must come
            // out the same for every role.
            EXPECT_EQ(culling->distanceFromPlayerValue, 0.f);
            EXPECT_TRUE(culling->vehicle);
            EXPECT_FALSE(culling->human);
            EXPECT_EQ(culling->isPolice, row.police);
            EXPECT_EQ(v->cameraConfig->targetedPlayerState, CurrentPlayerStateEnum::Driving);
            EXPECT_TRUE(v->cameraConfig->forceOverrideValues);
            VehicleSeat* seat = Seat(v);
            EXPECT_EQ(seat->doOverridePassengers, row.overridePassengers);
            EXPECT_TRUE(seat->doEjectDriverOnStopPoint);
            EXPECT_EQ(seat->instantiateDriverOnStart, row.instantiateDriver);
            EXPECT_EQ(v->aIVehicle->aIIdentity, row.identity);
            EXPECT_EQ(v->aIVehicle->vehicleStatus, row.status);
            // Only the police step touches the passengers controller (on, without override).
            EXPECT_EQ(v->passengersCarController->enabled(), row.police);
            // Vehicle() starts this at true, so three rows expect it kept and only the police row
            // expects it cleared.
            EXPECT_EQ(v->passengersCarController->doOverridePassengers, !row.police);
        }
    }
}

TEST_F(VehicleDamageSetUpTest, ThePassengersStepNeedsAPassengersControllerAndTouchesNothingElse) {
    VehicleScriptsContainer* with = Vehicle(VehicleType::FourWheeler, true);
    // Vehicle() sets this to true, so without clearing it the check after the call would pass even
    // if the step wrote nothing.
    with->passengersCarController->doOverridePassengers = false;
    ASSERT_TRUE(with->aIVehicleAdvanceController->CallMethod("SetUpVehicleToHavePassengers"));
    EXPECT_TRUE(with->passengersCarController->enabled());
    EXPECT_TRUE(with->passengersCarController->doOverridePassengers);

    // The second pass leaves passengersCarController unset, so the step must also return normally
    // when there is nothing to switch on.
    for (bool controller : {true, false}) {
        SCOPED_TRACE(controller ? "with a passengers controller" : "without one");
        VehicleScriptsContainer* v = Vehicle(VehicleType::FourWheeler, controller);
        v->aIVehicleAdvanceController->SetUpVehicleToHavePassengers();
        // The expected values from here on are the ones the vehicle was built with, not results of
        // the step; a change to Vehicle() has to be repeated here.
        EXPECT_EQ(v->aIVehicle->vehicleStatus, VehicleStatus::Chasing);
        EXPECT_EQ(v->aIVehicle->aIIdentity, AIIdentity::Gangster);
        EXPECT_EQ(v->distanceFromPlayerController->distanceFromPlayerValue, 77.f);
        EXPECT_TRUE(v->distanceFromPlayerController->human);
        // Vehicle() never touches this switch, so the check relies on a newly added follower being
        // enabled.
        EXPECT_TRUE(v->aiVehiclePathFollower->enabled());
        // Also a component default; the role steps are the ones that turn it on.
        EXPECT_EQ(v->cameraConfig->forceOverrideValues, false);
        EXPECT_TRUE(Seat(v)->doOverridePassengers);
        EXPECT_FALSE(Seat(v)->doEjectDriverOnStopPoint);
    }
}

}  // namespace
