/*
 * Drives the camera rig controllers through a live runtime and reads the effect on the virtual
 * cameras. The fixture gives each test a rig with a camera in every slot. The tests then call the
 * rig's setters, which store targets or ask for an update, and run a frame so that the rig applies
 * them to priority, follow, look-at and offset. Assertions placed before a frame check what a
 * setter does by itself, and those after it check the applied result. The older controller and the
 * shake component are built separately inside their own tests.
 */
#include "CoreTestSupport.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "core/camera/CM_CameraControllerBackup.hpp"
#include "core/camera/CamShake.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"

#include <array>

namespace {

using engine::GameObject;
using engine::VirtualCamera;

// A rig with all thirteen slots filled, a brain and a player to follow.
class CameraRigTest : public CoreTest {
protected:
    // The base set-up comes first because it resets the runtime, which has to happen before any
    // object is made. The closing frame lets the new components start before a test touches them.
    void SetUp() override {
        CoreTest::SetUp();
        GameObject* rigObject = GameObject::Create("CameraRig");
        rig = rigObject->AddComponent<CM_CameraController>();
        // The state's number is also the index into cams, so cams[i] is the camera in the slot of
        // state i. Tests rely on this when they write cams[1] for the vehicle camera or cams[12]
        // for swimming.
        for (int i = 0; i < CM_CameraController::kSlotCount; ++i) {
            auto state = static_cast<CameraState>(i);
            cams[i] = GameObject::Create(CM_CameraController::SlotName(state), rigObject)->AddComponent<VirtualCamera>();
            Slot(state) = cams[i];
        }
        GameObject::Create("MainCamera")->AddComponent<engine::CameraBrain>();
        player = GameObject::Create("Player")->transform();
        Frames(1);
    }
    // SlotRef gives read-only access, so the const is cast away to let tests fill or empty a slot.
    // The pointer is dereferenced unchecked, so the state must have a slot.
    CM_CameraController::CameraRef& Slot(CameraState state) {
        return const_cast<CM_CameraController::CameraRef&>(*rig->SlotRef(state));
    }

    // Plain pointers to objects held by the runtime; they are valid until the object is destroyed
    // or the runtime is reset in TearDown.
    CM_CameraController* rig = nullptr;
    std::array<VirtualCamera*, CM_CameraController::kSlotCount> cams{};
    engine::Transform* player = nullptr;
};

TEST_F(CameraRigTest, EachStateMakesItsSlotLiveAndLowersTheRest) {
    // The follow target is only stored; the look-at call with true asks for the update. Both must
    // still reach every camera that becomes live in the loop below.
    rig->SetFollowTransform(player, false);
    rig->SetLookAtTransform(player, true);
    // From the last state down to the first, so every one is a change.
    for (int s = CM_CameraController::kSlotCount - 1; s >= 0; --s) {
        auto state = static_cast<CameraState>(s);
        rig->SetCurrentCameraState(state);
        Frames(1);
        // With s = 12, cams[12] must hold 20 and the other twelve -1, so the camera that was live
        // one step earlier has to be lowered again.
        for (int i = 0; i < CM_CameraController::kSlotCount; ++i)
            EXPECT_EQ(cams[i]->priority, i == s ? 20 : -1) << CM_CameraController::SlotName(state) << " slot " << i;
        EXPECT_EQ(rig->Current(), cams[s]);
        EXPECT_EQ(VirtualCamera::HighestPriority(), cams[s]) << "the brain's choice";
        EXPECT_EQ(cams[s]->follow.get(), player);
        EXPECT_EQ(cams[s]->lookAt.get(), player);
    }
}

TEST_F(CameraRigTest, SettingTheSameStateAgainDoesNoWork) {
    rig->SetCurrentCameraState(CameraState::TPShootingAimCamera);
    Frames(1);
    const int applied = rig->applyCount();
    EXPECT_EQ(cams[3]->priority, 20);
    cams[3]->priority = 5;  // a mark that a re-application would overwrite
    // Set on the camera directly: the rig was given no follow target in this test, so it knows
    // nothing of this one.
    cams[3]->follow = player;
    rig->SetCurrentCameraState(CameraState::TPShootingAimCamera);
    // Read before any frame runs, to show that the setter itself made no request, not that a frame
    // has already cleared it.
    EXPECT_FALSE(rig->doUpdateCameraSystem);
    Frames(2);
    EXPECT_EQ(rig->applyCount(), applied);
    EXPECT_EQ(cams[3]->priority, 5);
    EXPECT_EQ(cams[3]->follow.get(), player) << "targets not re-applied";

    // The look-at setter without the flag stores only.
    GameObject* other = GameObject::Create("Other");
    rig->SetLookAtTransform(other->transform(), false);
    Frames(1);
    EXPECT_EQ(rig->applyCount(), applied);
    EXPECT_EQ(rig->lookAt.get(), other->transform());
}

TEST_F(CameraRigTest, EmptySlotsAreLoggedAndSkipped) {
    rig->SetCurrentCameraState(CameraState::TPVehicleCamera);
    Frames(1);
    ASSERT_EQ(rig->Current(), cams[1]);

    // The live slot empty: nothing changes, one error.
    Slot(CameraState::Swimming) = nullptr;
    // The slot was emptied first, so the rig holds an empty reference and not one to a destroyed
    // camera. cams[12] must not be used from here on.
    engine::Destroy(cams[12]->gameObject());
    const int errors = engine::Log::ErrorCount();
    rig->SetCurrentCameraState(CameraState::Swimming);
    Frames(1);
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 1);
    EXPECT_EQ(rig->Current(), cams[1]);
    EXPECT_EQ(cams[1]->priority, 20);
    EXPECT_FALSE(rig->doUpdateCameraSystem) << "logged once, not every frame";
    Frames(3);
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 1);

    // Another slot empty: the live one still goes up, the empty one is reported.
    rig->SetCurrentCameraState(CameraState::TPSimpleCamera);
    Frames(1);
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 2);
    EXPECT_EQ(rig->Current(), cams[0]);
    EXPECT_EQ(cams[0]->priority, 20);
    EXPECT_EQ(cams[1]->priority, -1);

    // No live camera at all: settings are skipped with a message.
    rig->controllerCamera = nullptr;
    rig->UpdateCameraSettings();
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 3);
}

TEST_F(CameraRigTest, VehicleConfigOffsetIsAppliedOnceThenForgotten) {
    GameObject* car = GameObject::Create("Car");
    auto* config = car->AddComponent<CM_CameraConfig>();
    config->targetedPlayerState = CurrentPlayerStateEnum::Driving;
    config->forceOverrideValues = true;
    config->offset = engine::Vector3(0, 1.5f, -2);

    // Entering the vehicle: follow without the flag, look-at with it, one application.
    rig->SetCurrentCameraState(CameraState::TPVehicleCamera);
    // These calls and the state change above fall within the same frame, so they merge into a
    // single application.
    rig->SetFollowTransform(car->transform(), false);
    rig->SetLookAtTransform(car->transform(), true);
    Frames(1);
    EXPECT_EQ(cams[1]->cameraOffset, config->offset);
    EXPECT_EQ(cams[1]->follow.get(), car->transform());
    EXPECT_FALSE(rig->cM_CameraConfig) << "forgotten once applied";

    // A later change of the config reaches the camera only with a new application.
    cams[1]->cameraOffset = engine::Vector3(0, 0, 0);
    config->offset = engine::Vector3(9, 9, 9);
    Frames(2);
    EXPECT_EQ(cams[1]->cameraOffset, engine::Vector3(0, 0, 0));
    // The rig has dropped its config reference, yet the new offset arrives: the config is looked
    // up again on the car.
    rig->UpdateCameraSettings();
    EXPECT_EQ(cams[1]->cameraOffset, engine::Vector3(9, 9, 9));

    // A config without the override is kept, unapplied; UpdateCameraSettings keeps it when the
    // new target has none.
    auto* walker = player->gameObject()->AddComponent<CM_CameraConfig>();
    // forceOverrideValues stays at its default, so (1, 1, 1) must not reach the camera.
    walker->offset = engine::Vector3(1, 1, 1);
    rig->SetFollowTransform(player, true);
    Frames(1);
    EXPECT_EQ(rig->cM_CameraConfig.get(), walker);
    EXPECT_EQ(cams[1]->cameraOffset, engine::Vector3(9, 9, 9));
    GameObject* bare = GameObject::Create("Bare");
    rig->SetFollowTransform(bare->transform(), false);
    rig->UpdateCameraSettings();
    EXPECT_EQ(rig->cM_CameraConfig.get(), walker);
    EXPECT_EQ(cams[1]->follow.get(), bare->transform());
    // The first application was entering the vehicle, the second was following the player with the
    // flag set. The two direct UpdateCameraSettings calls add nothing.
    EXPECT_EQ(rig->applyCount(), 2) << "UpdateCameraSettings is not a state application";
}

TEST_F(CameraRigTest, OlderControllerAppliesTargetsAfterTheFrameAndPriorityZero) {
    GameObject* go = GameObject::Create("OldRig");
    // Kept inactive until its fields are filled, because this controller applies its settings as
    // soon as it is activated: the checks after SetActive(true) run without a frame.
    go->SetActive(false);
    auto* old = go->AddComponent<CM_CameraControllerBackup>();
    auto* cam = GameObject::Create("ControllerFreeLookRig", go)->AddComponent<VirtualCamera>();
    old->controllerCamera = cam;
    old->follow = player;
    go->SetActive(true);
    EXPECT_EQ(cam->priority, 0);
    EXPECT_EQ(cam->follow.get(), player);

    GameObject* car = GameObject::Create("Car");
    old->SetFollowTransform(car->transform(), false);
    Frames(1);
    EXPECT_EQ(cam->follow.get(), player) << "stored only";
    // The flag covers both targets: the car stored earlier as follow goes to the camera together
    // with this look-at, but not before the next frame.
    old->SetLookAtTransform(car->transform(), true);
    EXPECT_EQ(cam->lookAt.get(), nullptr);
    Frames(1);
    EXPECT_EQ(cam->follow.get(), car->transform());
    EXPECT_EQ(cam->lookAt.get(), car->transform());
    EXPECT_FALSE(old->changeCameraSettingsChangesOnNextFrame);

    // An override config is dropped without its offset.
    auto* config = car->AddComponent<CM_CameraConfig>();
    config->forceOverrideValues = true;
    config->offset = engine::Vector3(0, 3, 0);
    old->SetFollowTransform(car->transform(), true);
    Frames(1);
    EXPECT_FALSE(old->cM_CameraConfig);
    EXPECT_EQ(cam->cameraOffset, engine::Vector3(0, 0, 0));
}

TEST_F(CameraRigTest, ShakeFollowsTheCurvesForTimeSquaredSeconds) {
    struct Case {
        float time;
        int frames;  // time * time seconds at 60 frames a second
    };
    // Worked out: 1 * 1 * 60 = 60 frames, 2 * 2 * 60 = 240, and 0.5 * 0.5 * 60 = 15.
    for (Case c : {Case{1.f, 60}, Case{2.f, 240}, Case{0.5f, 15}}) {
        GameObject* camObject = GameObject::Create("ShakeCam");
        auto* shake = camObject->AddComponent<CamShake>();
        shake->time = c.time;
        shake->camShakeX = engine::AnimationCurve::Constant(0, c.time, 0.5f);
        shake->camShakeY = engine::AnimationCurve::Linear(0, 1, c.time, 0);
        shake->camShakeZ = engine::AnimationCurve::Constant(0, c.time, -1);
        Frames(1);
        // The first offset is set inside the call, from the curves at time 0 scaled by 2: x 0.5 *
        // 2 = 1, y 1 * 2 = 2, z -1 * 2 = -2.
        shake->Shake(2);
        engine::Vector3 first = camObject->transform()->localPosition();
        EXPECT_FLOAT_EQ(first.x, 1.f);
        EXPECT_FLOAT_EQ(first.y, 2.f);
        EXPECT_FLOAT_EQ(first.z, -2.f);
        // Starts at one because Shake has already moved the camera. The ten extra frames below
        // prove that it returns to exactly zero and stays there.
        int moved = 1;
        for (int i = 0; i < c.frames + 10; ++i) {
            Frames(1);
            // The y curve falls to 0 at its end, but x and z are constant, so a running shake is
            // never mistaken for a finished one.
            if (camObject->transform()->localPosition() != engine::Vector3(0, 0, 0)) ++moved;
        }
        EXPECT_NEAR(moved, c.frames, 1) << "time " << c.time;
        engine::Destroy(camObject);
        Frames(1);
    }
}

}  // namespace
