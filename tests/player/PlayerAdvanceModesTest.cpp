// The mode table, the animation-layer request and yaw-only turning on the player template.
#include "PlayerAdvanceTestSupport.hpp"

#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "missions/QuorvexSystem.hpp"
#include "player/PlayerSwimmingController.hpp"
#include "player/UnitState.hpp"
#include "player/WallClimbingController.hpp"
#include "weapons/PlayerShootingController.hpp"
#include "weapons/WeaponSelector.hpp"

#include <functional>

using namespace modestest;
using S = CurrentPlayerStateEnum;
using C = CameraState;

namespace {

// Drives the player's mode switches on a spawned template and compares what they leave behind with
// tables of expected values. The mode tests call a switch through a member pointer, then read the
// state, camera rig, body, animator, registry and the call log, which has to be cleared just
// before the switch so that counts belong to it alone. The layer tests fill in a request on a
// probe controller and step frames, because a request takes effect in the frame and not in the
// call. The speed and turning tests reuse the mode fixture, and the last test needs no scene at
// all.
enum class Tri { Off, On, Same };

// One row is the expected outcome of one switch. Rows are filled by position, so a field added or
// moved here has to be added or moved in every row of the table as well.
struct ModeRow {
    const char* name;
    void (PlayerAdvanceController::*op)();
    S state;
    C camera;
    // True when the rig must end on the follow and look-at targets of the camera config, false
    // when it must not point at them.
    bool cameraReset;
    // Same means the switch must not write gravity; the test starts such a row with gravity on and
    // expects it still on.
    Tri gravity;
    bool rootMotion;
    // Matched against the log entry "panel.N", so 3 here means that "panel.3" has to appear once.
    int panel;  // player state asked of the HUD
    // Controllers afterwards: combat, movement, shooting, flying, swimming, climbing.
    Tri controllers[6];
    bool gunHidden;
    bool preDisable;  // on-foot movement ended through PreDisable (a glide ends too)
    // Same is not checked afterwards, unlike in the gravity and controller fields.
    Tri jetPack;
};

constexpr Tri On = Tri::On, Off = Tri::Off, Same = Tri::Same;

// The four Disable rows share one landing place: close combat on foot, simple camera reset to its
// configured targets, panel 0, combat and movement on, shooting off. They differ in what they
// undo: leaving the guns does not touch gravity, the other three turn it back on. Same marks what
// a switch leaves to others; EnableClimbingMode, for example, does not switch flying off, while
// EnableSwimmingMode does and takes the jet pack away too.
const ModeRow kModes[] = {
    {"EnableShootingMode", &PlayerAdvanceController::EnableShootingMode, S::TPShootingMode,
     C::TPShootingSimpleCamera, false, Same, false, 1, {Off, Off, On, Same, Same, Same}, false, true, Same},
    {"DisableShootingMode", &PlayerAdvanceController::DisableShootingMode, S::TPCombatMode, C::TPSimpleCamera,
     true, Same, true, 0, {On, On, Off, Same, Same, Same}, true, false, Same},
    {"EnableFlyingMode", &PlayerAdvanceController::EnableFlyingMode, S::Flying, C::TPFlyingCamera, false, Off,
     false, 3, {Off, Off, Off, On, Same, Same}, true, true, On},
    {"DisableFlyingMode", &PlayerAdvanceController::DisableFlyingMode, S::TPCombatMode, C::TPSimpleCamera, true,
     On, true, 0, {On, On, Off, Off, Same, Same}, true, false, Off},
    {"EnableSwimmingMode", &PlayerAdvanceController::EnableSwimmingMode, S::Swimming, C::Swimming, true, Off,
     true, 7, {Off, Off, Off, Off, On, Same}, true, false, Off},
    {"DisableSwimmingMode", &PlayerAdvanceController::DisableSwimmingMode, S::TPCombatMode, C::TPSimpleCamera,
     true, On, true, 0, {On, On, Off, Same, Off, Same}, true, false, Same},
    {"EnableClimbingMode", &PlayerAdvanceController::EnableClimbingMode, S::WallClimbing, C::TPWallClimbing, false,
     Off, true, 4, {Off, Off, Off, Same, Same, On}, true, true, Same},
    {"DisableClimbingMode", &PlayerAdvanceController::DisableClimbingMode, S::TPCombatMode, C::TPSimpleCamera,
     true, On, true, 0, {On, On, Off, Same, Same, Off}, true, false, Same},
};

}  // namespace

class PlayerAdvanceModesTest : public PlayerAdvanceTest {
protected:
    // The base set-up runs first, then the managers, then the player; the tests read registry and
    // mode straight after this.
    void SetUp() override {
        PlayerAdvanceTest::SetUp();
        BuildManagers(false);
        SpawnPlayer();
    }
    CM_CameraController* Rig() const { return CM_CameraController::Instance(); }
    // The order is that of ModeRow::controllers. Both are walked with the same index, so a swap
    // here would check the wrong controller without any compile error.
    std::vector<engine::Component*> Controllers() const {
        return {registry->playerCombat.get(),          registry->playerMovement.get(),
                registry->shootingController.get(),    registry->playerFlyingController.get(),
                registry->playerSwimmingController.get(), registry->wallClimbingController.get()};
    }
};

TEST_F(PlayerAdvanceModesTest, EachModeWritesItsWholeRowWhateverWasLiveBefore) {
    // A target that is not in the camera config, so finding the configured one after a switch
    // proves that the switch wrote it.
    engine::Transform* elsewhere = engine::Runtime::Get().CreateObject("Elsewhere")->transform();
    for (const ModeRow& row : kModes) {
        SCOPED_TRACE(row.name);
        // Start from the opposite of every value the row writes, so each write shows.
        // Controllers the row leaves alone start on and must stay on.
        auto controllers = Controllers();
        // For EnableShootingMode, {Off, Off, On, Same, Same, Same} starts as on, on, off, on, on,
        // on and must end as off, off, on, on, on, on.
        for (size_t i = 0; i < controllers.size(); ++i) controllers[i]->SetEnabled(row.controllers[i] != Tri::On);
        const bool gravityBefore = row.gravity == Tri::Off;  // unchanged rows start with gravity on
        Body()->useGravity = row.gravity == Tri::Same ? true : gravityBefore;
        Anim()->applyRootMotion = !row.rootMotion;
        registry->weaponSelector->hideweapons = !row.gunHidden;
        // Rows with On and with Same both start with the jet pack inactive; only an Off row needs
        // it active to show the change.
        registry->jetPackGameobject->SetActive(row.jetPack == Tri::Off);
        Rig()->SetFollowTransform(elsewhere, false);
        Rig()->SetLookAtTransform(elsewhere, false);
        // Any value but -1 would do: -1 is what the switches that forget the gun write.
        PlayerPrefsHandler::SetCurrentSelectedGun(3);
        // Comes after the preparation, so that nothing logged by it is counted for the switch.
        Calls().clear();

        (mode->*row.op)();

        EXPECT_EQ(State(), row.state);
        EXPECT_EQ(Rig()->CurrentCameraState(), row.camera);
        // Comparing the equality with the flag tests both directions: a row with false fails if
        // the switch moves the camera to the configured target.
        EXPECT_EQ(Rig()->follow.get() == registry->cameraConfig->follow.get(), row.cameraReset);
        EXPECT_EQ(Rig()->lookAt.get() == registry->cameraConfig->lookAt.get(), row.cameraReset);
        EXPECT_EQ(Body()->useGravity, row.gravity == Tri::Same ? true : row.gravity == Tri::On);
        EXPECT_EQ(Anim()->applyRootMotion, row.rootMotion);
        // Exactly one request: a switch that runs its HUD step twice fails here too.
        EXPECT_EQ(Count("panel." + std::to_string(row.panel)), 1);
        EXPECT_EQ(Count("movement.PreDisable"), row.preDisable ? 1 : 0);
        for (size_t i = 0; i < controllers.size(); ++i)
            EXPECT_EQ(controllers[i]->enabled(), row.controllers[i] != Tri::Off) << "controller " << i;
        EXPECT_EQ(registry->weaponSelector->hideweapons, row.gunHidden);
        if (row.jetPack != Tri::Same) {
            EXPECT_EQ(registry->jetPackGameobject->activeSelf(), row.jetPack == Tri::On);
        }
            // Only leaving the gun mode (also through the water) forgets the gun in hand.
        const bool leavesGuns = row.op == &PlayerAdvanceController::DisableShootingMode ||
                                row.op == &PlayerAdvanceController::DisableSwimmingMode;
        EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedGun(), leavesGuns ? -1 : 3);
    }
}

// The poses and the unit state are set by hand and the leaving switch is called directly, so each
// clean-up must work even if the matching mode was never entered.
TEST_F(PlayerAdvanceModesTest, ModeSideStepsThatOnlySomeModesTake) {
    // Leaving the wall puts the unit back to idle; leaving the air or the water clears the pose bools.
    registry->unitState->SetState(UNITSTATE::Climbing);
    mode->DisableClimbingMode();
    EXPECT_EQ(registry->unitState->currentState, UNITSTATE::IDLE);

    Anim()->SetBool("IsFlying", true);
    mode->EnableSwimmingMode();
    EXPECT_FALSE(Anim()->GetBool("IsFlying"));
    Anim()->SetBool("IsSwimming", true);
    mode->DisableSwimmingMode();
    EXPECT_FALSE(Anim()->GetBool("IsSwimming"));

    // Driving belongs to the vehicles.
    mode->EnableShootingMode();
    // Entering the gun mode logs calls of its own. With those dropped, an empty log proves that
    // the driving switch did nothing, and the gun state differs from the combat state left by the
    // steps before it.
    Calls().clear();
    mode->EnableDrivingMode();
    EXPECT_EQ(State(), S::TPShootingMode);
    EXPECT_TRUE(Calls().empty());
}

// Covers a controller alone on an object. Every switch must still set state, camera and panel;
// whether it also logs an error depends on the switch.
TEST_F(PlayerAdvanceModesTest, WithoutARegistryModesStillSetStateCameraAndPanel) {
    engine::Destroy(player);
    // The destroyed player's registry is gone only after a frame has passed; the assertion below
    // stops the test if it is still there.
    Frames(1);
    ASSERT_EQ(PlayerCharacterScriptsContainer::Instance(), nullptr);
    auto* bare = engine::Runtime::Get().CreateObject("Bare")->AddComponent<PlayerAdvanceController>();
    // Read after the bare controller is added, so only errors from the switches count.
    const int errorsBefore = engine::Log::ErrorCount();
    struct Case {
        void (PlayerAdvanceController::*op)();
        S state;
        C camera;
        bool logs;
    } cases[] = {{&PlayerAdvanceController::EnableShootingMode, S::TPShootingMode, C::TPShootingSimpleCamera, true},
                 {&PlayerAdvanceController::EnableFlyingMode, S::Flying, C::TPFlyingCamera, true},
                 {&PlayerAdvanceController::EnableSwimmingMode, S::Swimming, C::Swimming, false},
                 {&PlayerAdvanceController::EnableClimbingMode, S::WallClimbing, C::TPWallClimbing, true},
                 {&PlayerAdvanceController::DisableClimbingMode, S::TPCombatMode, C::TPSimpleCamera, true},
                 {&PlayerAdvanceController::DisableFlyingMode, S::TPCombatMode, C::TPSimpleCamera, false}};
    // A running total, raised by one for each case that logs. Four of the six do, so the last
    // comparison is against errorsBefore + 4, and a silent case must leave the total where it was.
    int expectedErrors = errorsBefore;
    for (auto& c : cases) {
        Calls().clear();
        (bare->*c.op)();
        if (c.logs) ++expectedErrors;
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(Rig()->CurrentCameraState(), c.camera);
        // The panel number equals the numeric value of the state for these modes, so the case
        // needs no panel field.
        EXPECT_EQ(Count("panel." + std::to_string(static_cast<int>(c.state))), 1);
        EXPECT_EQ(engine::Log::ErrorCount(), expectedErrors);
    }
}

// ---------------------------------------------------------------- the layer request

class PlayerAdvanceLayersTest : public PlayerAdvanceTest {
protected:
    // The same object as mode, seen through the type that lets a test fill in requests and count
    // root motion writes.
    ModeProbeController* probe = nullptr;
    void SetUp() override {
        PlayerAdvanceTest::SetUp();
        BuildManagers(false);
        SpawnPlayer(true);
        // static_cast checks nothing at run time. It is valid only because SpawnPlayer(true) is
        // asked for the probe; with a plain controller the later accesses would be undefined.
        probe = static_cast<ModeProbeController*>(mode);
        Frames(1);
        // One frame has run by now, so writes made during start-up are left out of the counts in
        // the tests.
        probe->rootMotionWrites = 0;
    }
    // Index i of the result is layer i, the base layer included.
    std::vector<float> Weights() const {
        std::vector<float> w;
        for (int i = 0; i < Anim()->layerCount(); ++i) w.push_back(Anim()->GetLayerWeight(i));
        return w;
    }
};

TEST_F(PlayerAdvanceLayersTest, RequestIsAppliedOnceAfterTheFramesUpdatesAndAgainOnlyWhileLayersNeedZeroing) {
    // The expected weights further down are written out for ten layers.
    ASSERT_EQ(Anim()->layerCount(), 10);
    // Leftovers of an earlier mode, and the base layer that is never touched.
    Anim()->SetLayerWeight(3, 1.f);
    Anim()->SetLayerWeight(5, 0.5f);
    // Neither 0 nor 1, so a pass that wrote the base layer in either direction would show.
    Anim()->SetLayerWeight(0, 0.7f);

    // Two controllers ask in the same frame: the last request wins, applied once.
    probe->layersToEnable = {1, 2};
    probe->stateToSetToAnimator = S::TPCombatMode;
    probe->UpdateLayers();
    // Replaces the list and does not add to it: layer 1, asked for only by the first request, must
    // end at 0.
    probe->layersToEnable = {2};
    probe->stateToSetToAnimator = S::Flying;
    probe->doApplyRootMotion = true;
    probe->UpdateLayers();
    // Nothing is applied inside the frame's code.
    EXPECT_EQ(probe->rootMotionWrites, 0);
    EXPECT_EQ(Anim()->GetInteger("PlayerState"), 0);

    Frames(1);
    // Two requests, one write: the count would be 2 if requests were queued.
    EXPECT_EQ(probe->rootMotionWrites, 1);
    EXPECT_EQ(Anim()->GetInteger("PlayerState"), static_cast<int>(S::Flying));
    EXPECT_TRUE(Anim()->applyRootMotion);
    EXPECT_EQ(Weights(), (std::vector<float>{0.7f, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Layers 3 and 5 had weight: one more pass to be sure.
    EXPECT_FALSE(probe->layerWeightSetted);
    // This pass finds layers 3 and 5 already at 0, has nothing left to clear and so marks the
    // weights as settled.
    Frames(1);
    EXPECT_EQ(probe->rootMotionWrites, 2);
    EXPECT_TRUE(probe->layerWeightSetted);
    // Settled: weights are left alone until the next request.
    Anim()->SetLayerWeight(4, 1.f);
    // A pass in any of these frames would zero layer 4, which is not in the last request, and
    // raise the count to 3.
    Frames(3);
    EXPECT_EQ(probe->rootMotionWrites, 2);
    EXPECT_EQ(Anim()->GetLayerWeight(4), 1.f);

    // A request with nothing to zero is applied exactly once.
    probe->layersToEnable = {2, 4};
    // Layers 2 and 4 already carry weight 1 and no other layer above the base has any, so the
    // first pass settles it: the count goes from 2 to 3 and stays there for the other two frames.
    probe->UpdateLayers();
    Frames(3);
    EXPECT_EQ(probe->rootMotionWrites, 3);
}

TEST_F(PlayerAdvanceLayersTest, PhoneLayerIsWeighedByThePhoneAndZeroedByTheNextRequestWithoutIt) {
    // The radar's map takes no touches while the phone is out.
    engine::GameObject* radar = engine::Runtime::Get().CreateObject("Radar");
    auto* map = radar->AddComponent<QuorvexSystem>();
    // The map works on these two references, so they have to be set before the phone comes out.
    map->canvas = radar->AddComponent<engine::Canvas>();
    map->canvasGroup = radar->AddComponent<engine::CanvasGroup>();
    probe->TakeMobileOutOfPocket();
    EXPECT_FALSE(map->canvasGroup->interactable);
    EXPECT_EQ(map->canvas->sortingOrder, -1);
    // No frame has run since the call: the phone's weight is written at once, unlike a layer
    // request.
    EXPECT_EQ(Anim()->GetLayerWeight(PlayerAdvanceController::kPhoneLayer), 1.f);
    EXPECT_TRUE(Anim()->GetBool("IsUsingPhone"));
    EXPECT_TRUE(registry->mobilePhoneMesh->activeSelf());
    EXPECT_TRUE(GameStateController::Instance()->isUsingMobilePhone);
    probe->CallAccepted();
    EXPECT_TRUE(Anim()->GetBool("IsTalkingOnPhone"));
    probe->CallRejected();
    EXPECT_FALSE(Anim()->GetBool("IsTalkingOnPhone"));

    // The button toggles.
    probe->MobileButtonAction();
    EXPECT_EQ(Anim()->GetLayerWeight(PlayerAdvanceController::kPhoneLayer), 0.f);
    EXPECT_FALSE(registry->mobilePhoneMesh->activeSelf());
    EXPECT_TRUE(map->canvasGroup->interactable);
    EXPECT_EQ(map->canvas->sortingOrder, 1);
    EXPECT_FALSE(GameStateController::Instance()->isUsingMobilePhone);
    probe->MobileButtonAction();
    EXPECT_EQ(Anim()->GetLayerWeight(PlayerAdvanceController::kPhoneLayer), 1.f);

    probe->layersToEnable = {1};
    probe->UpdateLayers();
    // The request has to wait for a frame. It names only layer 1, so the phone layer is cleared
    // like any other.
    Frames(1);
    EXPECT_EQ(Anim()->GetLayerWeight(PlayerAdvanceController::kPhoneLayer), 0.f);
}

TEST_F(PlayerAdvanceLayersTest, RegistryCountingMoreLayersThanTheControllerHasWeighsOnlyThoseItHas) {
    // Layer 30 lies inside the registry's count of 40 but outside the controller's 10. It must be
    // skipped without an error or a warning, while layer 1 is still raised.
    registry->totalNumberOfAnimatorLayers = 40;
    const int errors = engine::Log::ErrorCount();
    const int warnings = engine::Log::WarningCount();
    probe->layersToEnable = {1, 30};
    probe->UpdateLayers();
    Frames(2);
    EXPECT_EQ(Anim()->GetLayerWeight(1), 1.f);
    EXPECT_EQ(engine::Log::ErrorCount(), errors);
    EXPECT_EQ(engine::Log::WarningCount(), warnings);
}

// ---------------------------------------------------------------- the speed report

TEST_F(PlayerAdvanceModesTest, SpeedGoesToTheSpawnerInFootAndAirModesAndNowhereWithoutOne) {
    // Without gravity a fall cannot change the velocity the test sets.
    Body()->useGravity = false;
    struct Case {
        void (PlayerAdvanceController::*op)();
        bool reported;
    } cases[] = {{&PlayerAdvanceController::DisableShootingMode, true},
                 {&PlayerAdvanceController::EnableShootingMode, true},
                 {&PlayerAdvanceController::EnableFlyingMode, true},
                 {&PlayerAdvanceController::EnableClimbingMode, true},
                 {&PlayerAdvanceController::EnableSwimmingMode, false}};
    // Each case measures one mode: what an earlier row left running (flying, swimming and
    // climbing move the body themselves) is switched off first.
    auto traversalOff = [this] {
        // Has to run before the switch, which may turn one of these on again. After
        // EnableFlyingMode, for example, the climbing switch leaves flying enabled, and both would
        // move the body.
        for (engine::Component* c : std::initializer_list<engine::Component*>{
                 registry->playerFlyingController.get(), registry->playerSwimmingController.get(),
                 registry->wallClimbingController.get()})
            if (c) c->SetEnabled(false);
    };
    for (auto& c : cases) {
        traversalOff();
        (mode->*c.op)();
        Body()->useGravity = false;
        // A speed is never negative, so -1 afterwards means that no report was made.
        CreateAI::Instance()->currentPlayerVelocity = -1;
        Body()->SetVelocity({3, 0, 4});
        Frames(1);
        const float v = CreateAI::Instance()->currentPlayerVelocity;
        if (c.reported) {
            // Compared with the body's velocity after the frame and not with the 5 that (3, 0, 4)
            // gives, because an active mode may have changed it.
            EXPECT_NEAR(v, engine::Magnitude(Body()->velocity()), 1e-3f);
        } else {
            EXPECT_EQ(v, -1);
        }
    }
    // No spawner in the scene: the report is skipped, the frame goes on.
    traversalOff();
    mode->DisableShootingMode();
    engine::Destroy(CreateAI::Instance());
    // Lets the removal of the spawner finish before the error count is taken.
    Frames(1);
    const int errors = engine::Log::ErrorCount();
    Frames(2);
    EXPECT_EQ(engine::Log::ErrorCount(), errors);
}

// ---------------------------------------------------------------- turning

namespace {
float Yaw(const engine::Quaternion& q) { return engine::EulerAngles(q).y; }
// A unit quaternion without x and z can only turn about the vertical axis. A result that is not a
// number fails these comparisons as well.
void ExpectYawOnly(const engine::Quaternion& q) {
    EXPECT_FLOAT_EQ(q.x, 0.f);
    EXPECT_FLOAT_EQ(q.z, 0.f);
    EXPECT_NEAR(glm::length(q), 1.f, 1e-5f);
}
}  // namespace

TEST_F(PlayerAdvanceModesTest, TurningKeepsOnlyTheYawAndBlendsByTheStep) {
    engine::Transform* t = player->transform();
    // The blend factor is speed x 3 x 0.02, limited to 1. Speed 10 gives 0.6, and 0.6 of 90
    // degrees is 54; speed 1000 gives 60, limited to 1, which is the whole turn. Forced cases pass
    // speed 0 to show that it plays no part.
    struct Case {
        const char* name;
        float startYaw;
        engine::Vector3 direction;
        bool forcefully;
        float speed;
        float expectedYaw;
    } cases[] = {
        {"forced to the right", 0, {1, 0, 0}, true, 0, 90},
        {"forced, pitched target: yaw only", 0, {0, 5, -1}, true, 0, 180},
        {"blended: 10 x 3 x 0.02 = 0.6 of the way", 0, {1, 0, 0}, false, 10, 54},
        {"blend factor clamps at 1", 0, {-1, 0, 0}, false, 1000, 270},
        {"zero direction keeps the facing", 30, {0, 0, 0}, true, 0, 30},
        {"not a number keeps the facing", 30, {NAN, 0, 1}, true, 0, 30},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetRotation(engine::Euler(0, c.startYaw, 0));
        mode->TurnToTargetDirection(c.direction, c.forcefully, c.speed);
        ExpectYawOnly(t->rotation());
        EXPECT_NEAR(Yaw(t->rotation()), c.expectedYaw, 0.05f);
    }

    // Towards a transform and towards the body's velocity (only above the threshold).
    engine::Transform* target = engine::Runtime::Get().CreateObject("Target")->transform();
    // Three up and four behind: the height must not tilt the player, and the yaw is 180.
    target->SetPosition(t->position() + engine::Vector3(0, 3, -4));
    t->SetRotation(engine::Euler(0, 90, 0));
    mode->TurnToTargetDirection(target, true, 0);
    EXPECT_NEAR(Yaw(t->rotation()), 180, 0.05f);
    // The cast picks the overload that takes a transform. Without a target the facing stays at
    // 180.
    mode->TurnToTargetDirection(static_cast<engine::Transform*>(nullptr), true, 0);
    EXPECT_NEAR(Yaw(t->rotation()), 180, 0.05f);

    Body()->useGravity = false;
    Body()->SetVelocity({1, 0, 0});
    t->SetRotation(engine::Euler(0, 0, 0));
    mode->TurnToRigidBodyDirection(2.f, true, 1000);  // 1 is not above 2
    EXPECT_NEAR(Yaw(t->rotation()), 0, 0.05f);
    mode->TurnToRigidBodyDirection(0.5f, true, 1000);  // always blended, here all the way
    EXPECT_NEAR(Yaw(t->rotation()), 90, 0.05f);
}

// A rotation is reduced by dropping x and z and normalising w and y. Pitch 40 with yaw 120 has w =
// 0.470 and y = 0.814, which normalise to 0.5 and 0.866, again a yaw of 120. Half a turn about x
// or z has w = y = 0, so nothing is left to normalise and the previous rotation is returned.
TEST(PlayerAdvanceYaw, RebuiltRotationIsNormalisedAndDegenerateOnesKeepThePrevious) {
    const engine::Quaternion previous = engine::Euler(0, 45, 0);
    struct Case {
        const char* name;
        engine::Quaternion in;  // w, x, y, z
        bool keepsPrevious;
    } cases[] = {
        {"pitched and yawed", engine::Euler(40, 120, 0), false},
        {"rolled", engine::Euler(0, -60, 30), false},
        {"half a turn about x", engine::Quaternion(0, 1, 0, 0), true},
        {"half a turn about z", engine::Quaternion(0, 0, 0, 1), true},
        {"zero", engine::Quaternion(0, 0, 0, 0), true},
        {"not a number", engine::Quaternion(NAN, 0, 0, 0), true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Quaternion out = PlayerAdvanceController::YawOnly(c.in, previous);
        // Holds for the fallback too, since previous is itself a pure yaw.
        ExpectYawOnly(out);
        if (c.keepsPrevious) {
            EXPECT_EQ(out, previous);
        } else {
            // A quaternion and its negative are the same rotation, hence the absolute value of the
            // dot product: 1 means equal up to the sign.
            EXPECT_NEAR(std::abs(glm::dot(out, glm::normalize(engine::Quaternion(c.in.w, 0, c.in.y, 0)))), 1.f, 1e-5f);
        }
    }
}
