// Flying, swimming, the water zones, the web aim and line, wall climbing and the stumble, on
// the player template over a real Bullet ground with a camera rig, driven through the touch kit.
#include "OnFootTestSupport.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "core/flow/GameController.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/LineRenderer.hpp"
#include "player/Grappling.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerFlyingController.hpp"
#include "player/PlayerSwimmingController.hpp"
#include "player/WallClimbingController.hpp"
#include "player/WaterAreaColliderController.hpp"
#include "player/WaterDeathCollider.hpp"
#include "weapons/WeaponSelector.hpp"

#include <cmath>

namespace {

using engine::Vector3;

// Takes the player template through its ways of moving: flying, swimming, web pulls, wall climbing
// and stumbling. The fixture adds a camera rig and a GameController to the shared managers object,
// and tests steer by placing the camera, setting the stick and axes, and letting game time pass.
// Modes are switched through the PlayerAdvanceController, which also holds the target and hit
// point that the web line uses. Some tests let the camera aim fill those in, others write them by
// hand to reach a later stage directly. Limits such as pitch, wall normals and hit indices are
// checked on static functions without moving a player.
class TraversalTest : public onfoot::OnFootTest {
protected:
    engine::Transform* eye = nullptr;
    engine::Transform* aim = nullptr;

    void SetUp() override {
        // The base set-up has to run first, because the managers object looked up next must
        // already exist.
        OnFootTest::SetUp();
        engine::GameObject* managers = engine::GameObject::Find("GameManagers");
        auto* rig = managers->AddComponent<CM_CameraController>();
        managers->AddComponent<GameController>();
        engine::GameObject* camera = engine::Runtime::Get().CreateObject("MainCamera");
        camera->tag = "MainCamera";
        rig->mainCamera = camera->AddComponent<engine::Camera>();
        eye = camera->transform();
        aim = engine::Runtime::Get().CreateObject("ShootingPoint")->transform();
        rig->cameraShootingPoint = aim;
    }
    void TearDown() override {
        // Input is set through static calls rather than on a scene object, so stick, axis and
        // button are put back before the scene goes.
        Stick(0, 0);
        engine::Input::SetAxis("UpDown", 0);
        Hold("Sprint", false);
        OnFootTest::TearDown();
    }
    // The camera at `at`, looking along `yaw` degrees and `pitch` degrees down.
    void Look(Vector3 at, float pitch, float yaw = 0) {
        eye->SetPosition(at);
        // A positive pitch looks down: 30 degrees turns a forward flight at 8 m/s into a sinking
        // one at 4 m/s.
        eye->SetRotation(engine::Euler(pitch, yaw, 0));
    }
    // Mode and unit state are separate: PlayerState() tells how the player gets about, such as
    // swimming or climbing, while State() tells what the body is doing, such as idle or stumbling.
    PlayerAdvanceController* Mode() const { return registry->playerAdvanceController.get(); }
    CurrentPlayerStateEnum PlayerState() const { return GameObjectsContainer::Instance()->CurrentPlayer().State(); }
    engine::GameObject* Trigger(const std::string& name, Vector3 at, Vector3 size) {
        engine::GameObject* box = Box(name, at, size);
        // As a trigger the box lets bodies sink in and reports them, where a solid one would carry
        // them on its top.
        box->GetComponent<engine::BoxCollider>()->isTrigger = true;
        box->layer = 4;
        return box;
    }
    engine::GameObject* Wall(Vector3 at, Vector3 size) {
        engine::GameObject* wall = Box("Building", at, size);
        // The tag is what the web aim goes by when it records a wall, so an untagged box of the
        // same shape would not do.
        wall->tag = "Wall";
        return wall;
    }
};

// ---------------------------------------------------------------- flying

TEST_F(TraversalTest, JetPackSpeedsFollowTheStepAndNeverTheSticksDeflection) {
    // Direction and speed are separate here. Stick and UpDown together give 8 / √2, about 5.66
    // m/s, on each axis, which is again 8 in total. Looking 30 degrees down splits 8 m/s into 4
    // down and about 6.93 forward.
    struct Case {
        const char* name;
        float pitch;
        engine::Vector2 stick;
        float upDown;
        bool sprint;
        Vector3 velocity;
    } cases[] = {
        {"UpDown alone: straight up at 8 m/s", 0, {0, 0}, 1, false, {0, 8, 0}},
        {"sprint alone: along the camera at 14 m/s", 0, {0, 0}, 0, true, {0, 0, 14}},
        {"half a stick: still 8 m/s", 0, {0, 0.3f}, 0, false, {0, 0, 8}},
        {"stick and UpDown: the same speed", 0, {0, 1}, 1, false, {0, 8 / std::sqrt(2.f), 8 / std::sqrt(2.f)}},
        {"looking 30 degrees down", 30, {0, 1}, 0, false, {0, -4, 8 * std::cos(glm::radians(30.f))}},
        {"no input: hanging still", 0, {0, 0}, 0, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty scene, so speed, height and mode of the one before
        // cannot leak in. SetUp also points the camera and aim members at the new objects.
        engine::Runtime::Get().Reset();
        SetUp();
        SpawnPlayer({0, 10, 0});
        Look({0, 12, -6}, c.pitch);
        Mode()->EnableFlyingMode();
        Stick(c.stick.x, c.stick.y);
        engine::Input::SetAxis("UpDown", c.upDown);
        Hold("Sprint", c.sprint);
        const Vector3 start = Position();
        Seconds(0.5f);
        const Vector3 v = Body()->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 0.01f);
        EXPECT_NEAR(v.y, c.velocity.y, 0.01f);
        EXPECT_NEAR(v.z, c.velocity.z, 0.01f);
        EXPECT_FALSE(Body()->useGravity);
        // Root motion and the calmer camera belong to hanging still. Any movement, even without
        // sprint, switches root motion off and takes the running camera.
        const bool still = engine::SqrMagnitude(c.velocity) == 0.f;
        EXPECT_EQ(registry->animator->applyRootMotion, still);
        EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(),
                  still ? CameraState::TPFlyingCamera : CameraState::TPFlyingCamera_Running);
        if (still) {
            // The velocity is a single reading at the end, so the distance from the start is what
            // shows that the player did not drift in between.
            EXPECT_LT(glm::distance(Position(), start), 0.01f);
        }
    }
}

TEST_F(TraversalTest, UpDownFollowsTheCameraPitchWhileTheAxisRests) {
    struct Case {
        // Angles above 70 have 360 taken off, so 350 becomes -10 and 71 becomes -289. The axis
        // fits 0.2 - 0.02 x pitch, clamped to -1 and 1: 30 gives -0.4, while 70 would give -1.2
        // and stops at -1.
        float eulerX, pitch, upDown;
    } cases[] = {{30, 30, -0.4f}, {350, -10, 0.4f}, {70, 70, -1.f}, {71, -289, 1.f}, {0, 0, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eulerX);
        EXPECT_FLOAT_EQ(FreeMovementController::PitchFromEuler(c.eulerX), c.pitch);
        EXPECT_NEAR(FreeMovementController::UpDownFromPitch(c.pitch), c.upDown, 1e-5f);
    }
}

TEST_F(TraversalTest, HidingTheGunLeavesTheLastTwoEffectsAlone) {
    SpawnPlayer({0, 5, 0});
    Mode()->EnableFlyingMode();
    PlayerFlyingController* flying = registry->playerFlyingController.get();
    ASSERT_EQ(flying->flyingHandFootEffects.size(), 4u);
    auto shown = [&](size_t i) { return flying->flyingHandFootEffects[i]->activeSelf(); };
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(shown(i));
    // Showing the gun puts out the first two effects and hiding it lights them again. The weapon
    // selector's flag runs the opposite way, since it says that weapons are hidden.
    flying->ShowWeapons();
    EXPECT_FALSE(registry->weaponSelector->hideweapons);
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    flying->HideWeapons();
    EXPECT_TRUE(registry->weaponSelector->hideweapons);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(shown(2));
    EXPECT_TRUE(shown(3));
    // Leaving the mode puts out all four effects, including the two that the gun does not touch.
    Mode()->DisableFlyingMode();
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(shown(i));
}

// ---------------------------------------------------------------- swimming and the water zones

TEST_F(TraversalTest, TheLakeStartsSwimmingWhichStopsJustUnderItsSurface) {
    // Water 4 m deep from y -4 to 0 over a bed, beyond the ground's edge (100 m).
    Box("LakeBed", {150, -4.5f, 0}, {20, 1, 20});
    // Centred at y -2 and 4 m high, the water reaches from -4 to 0, so its top, the height the
    // swimmer is held under, lies at 0.
    engine::GameObject* lake = Trigger("Lake", {150, -2, 0}, {20, 4, 20});
    auto* zone = lake->AddComponent<WaterAreaColliderController>();
    int entered = 0, left = 0;
    zone->onTriggerEnterEvent.AddListener([&] { ++entered; });
    zone->onTriggerExitEvent.AddListener([&] { ++left; });
    SpawnPlayer({0, 0, 0});
    Look({150, 0, -6}, 0);
    // The player is moved in from dry ground and dropped from 1 m above the surface, so swimming
    // has to start from the trigger contact and not from the spawn.
    player->transform()->SetPosition({150, 1, 0});
    ASSERT_TRUE(Until([&] { return PlayerState() == CurrentPlayerStateEnum::Swimming; }, 2.f));
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(GameStateController::Instance()->isGoingIntoWater);
    // The controller has to keep this very collider, because the height at which rising stops
    // comes from its top.
    EXPECT_EQ(registry->playerSwimmingController->waterCollider.get(), lake->GetComponent<engine::Collider>());
    EXPECT_FALSE(Body()->useGravity);
    // Down 1.5 m, then up: 2 m/s, stopping 0.1 m under the top.
    engine::Input::SetAxis("UpDown", -1);
    Seconds(0.75f);
    EXPECT_NEAR(Body()->velocity().y, -2.f, 0.01f);
    engine::Input::SetAxis("UpDown", 1);
    // Half a second at 2 m/s is 1 m, less than the 1.5 m gone down before, so the swimmer is still
    // below the limit and at full speed.
    Seconds(0.5f);
    EXPECT_NEAR(Body()->velocity().y, 2.f, 0.01f);
    // Two more seconds would carry an unlimited swimmer 4 m further, well out of the water, so
    // resting at -0.1 shows the stop at work.
    Seconds(2.f);
    EXPECT_NEAR(Position().y, -0.1f, 0.05f);
    EXPECT_EQ(Body()->velocity().y, 0.f);
    // Sideways at the surface is not limited.
    engine::Input::SetAxis("UpDown", 0);
    Stick(1, 0);
    Seconds(0.3f);
    EXPECT_NEAR(Body()->velocity().x, 2.f, 0.01f);
    Stick(0, 0);

    // Another mode set while the swimming controller stays on: swimming again, same surface.
    Mode()->DisableShootingMode();
    EXPECT_EQ(PlayerState(), CurrentPlayerStateEnum::TPCombatMode);
    // The body has not left the water, so no new entry is needed: the controller, still enabled,
    // takes the mode back within two frames.
    Frames(2);
    EXPECT_EQ(PlayerState(), CurrentPlayerStateEnum::Swimming);
    EXPECT_EQ(registry->playerSwimmingController->waterCollider.get(), lake->GetComponent<engine::Collider>());

    // Out of the water: close combat again.
    player->transform()->SetPosition({0, 0.2f, 0});
    // Moving the player by position still counts as leaving the trigger, which ends swimming and
    // gives gravity back.
    Frames(3);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(PlayerState(), CurrentPlayerStateEnum::TPCombatMode);
    EXPECT_FALSE(registry->playerSwimmingController->enabled());
    EXPECT_TRUE(Body()->useGravity);
}

TEST_F(TraversalTest, DeadlyWaterTakesThreeSecondsAndStartsAgainWhenAnythingComesIn) {
    Box("DeepBed", {150, -9.5f, 0}, {20, 1, 20});
    // The water reaches from y -9 to 0 over a bed whose top is at -9, so a sinking player stays
    // inside the trigger.
    engine::GameObject* deep = Trigger("DeepWater", {150, -4.5f, 0}, {20, 9, 20});
    auto* death = deep->AddComponent<WaterDeathCollider>();
    SpawnPlayer({150, 0.5f, 0});
    ASSERT_TRUE(Until([&] { return death->timeInCollision > 0.f; }, 2.f));
    Seconds(2.f);
    EXPECT_EQ(Health()->CurrentHp, 100);
    // A crate dropping in (nothing that counts) starts the timer again.
    engine::GameObject* crate = Box("Crate", {155, 0, 0}, {0.5f, 0.5f, 0.5f});
    crate->AddComponent<engine::Rigidbody>();
    // The timer only grows while the player is in the water, so a value under 1 after more than 2
    // s can only come from a restart.
    ASSERT_TRUE(Until([&] { return death->timeInCollision < 1.f; }, 2.f));
    // By now the player has been in the water for over 4 s in total. Full health is possible only
    // because the crate set the 3 s going anew.
    Seconds(2.f);
    EXPECT_EQ(Health()->CurrentHp, 100);
    EXPECT_FALSE(death->didLevelFailedCalled);
    ASSERT_TRUE(Until([&] { return Health()->CurrentHp == 0; }, 2.f));
    EXPECT_GT(death->timeInCollision, 3.f);
    EXPECT_TRUE(death->didLevelFailedCalled);
    // On death the camera lets go of the player, so nothing is followed any more.
    EXPECT_EQ(CM_CameraController::Instance()->follow.get(), nullptr);
}

// ---------------------------------------------------------------- the web aim and the web line

TEST_F(TraversalTest, WebAimRecordsWallsAndTargetsAndAMissKeepsTheLastOne) {
    engine::GameObject* wall = Wall({0, 5, 10}, {10, 10, 1});
    engine::GameObject* roof = Wall({30, -0.4f, 0}, {10, 0.2f, 10});  // a floor tagged "Wall"
    engine::GameObject* crate = Box("Crate", {-30, 1, 0}, {1, 1, 1});
    crate->tag = "Drageable";
    SpawnPlayer({0, 0, 0});
    GameStateController* state = GameStateController::Instance();
    // Every step within a second of a climb's end is red. A time of -10 puts that end long past,
    // although the scene's clock has only just started.
    state->lastClimbingStopTime = -10;
    // The order of the rows matters, since a miss keeps what an earlier row recorded: the last one
    // expects the crate from the row before it, not the ground it looks at.
    struct Case {
        const char* name;
        Vector3 at;
        float pitch, yaw;
        engine::GameObject* recorded;
        bool canShoot;
    } cases[] = {
        {"a wall", {0, 2, 0}, 0, 0, wall, true},
        {"the sky: the wall is kept", {0, 2, 0}, -80, 0, wall, true},
        {"a floor tagged Wall: red, kept", {30, 5, 0}, 90, 0, wall, false},
        {"a draggable prop", {-30, 1, -5}, 0, 0, crate, true},
        {"the plain ground: red, kept", {0, 5, 0}, 90, 0, crate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Look(c.at, c.pitch, c.yaw);
        Frames(2);
        ASSERT_NE(Mode()->currentlyHittedTransform.get(), nullptr);
        EXPECT_EQ(Mode()->currentlyHittedTransform->gameObject(), c.recorded);
        EXPECT_EQ(state->canShootWeb, c.canShoot);
    }
    (void)roof;
    // Within a second of a climb's end every step is red.
    Look({0, 2, 0}, 0);
    // The camera looks at the wall again, but a red step records nothing, so the crate stays the
    // last target.
    state->lastClimbingStopTime = engine::Time::time();
    Frames(2);
    EXPECT_FALSE(state->canShootWeb);
    EXPECT_EQ(Mode()->currentlyHittedTransform->gameObject(), crate);
}

TEST_F(TraversalTest, WebLineGoesOutOnTheClipEventOnlyWhileItsTargetLives) {
    engine::GameObject* crate = Box("Crate", {0, 1, 8}, {1, 1, 1});
    crate->tag = "Drageable";
    crate->AddComponent<engine::Rigidbody>();
    SpawnPlayer({0, 0, 0});
    Grappling* web = registry->grapplingComponent.get();
    engine::LineRenderer* line = registry->grapplingLineRenderer.get();
    // Target and hit point are written by hand, so the line is tested without the camera aim
    // having to find the crate.
    Mode()->currentlyHittedTransform = crate->transform();
    Mode()->dragableHittedPosition = {0, 1, 7.5f};

    // No line out: a stop changes nothing and starts no cooldown.
    web->StopGrapple();
    EXPECT_EQ(web->grapplingCdTimer, 0.f);
    web->StartGrapple();
    EXPECT_TRUE(web->IsGrappling());
    // The line has two points: index 1 is the hit point set above, and index 0 is moved to the
    // hand as frames pass.
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 1, 7.5f));
    Frames(1);
    EXPECT_EQ(line->GetPosition(0), registry->grapplingHandReference->position());
    web->StopGrapple();
    EXPECT_FALSE(web->IsGrappling());
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_FALSE(line->enabled());
    // Within the 0.01 s cooldown a start is dropped; a throw while a line is out replaces it.
    web->StartGrapple();
    EXPECT_FALSE(web->IsGrappling());
    // One frame is longer than the 0.01 s cooldown, so the next start is accepted.
    Frames(1);
    web->StartGrapple();
    ASSERT_TRUE(web->IsGrappling());
    // The old line goes at once, while the new one needs a moment to come out, so the web is
    // briefly not grappling.
    web->ThrowWeb();
    EXPECT_FALSE(web->IsGrappling());
    Frames(2);
    EXPECT_TRUE(web->IsGrappling());
    web->StopGrapple();
    // This frame lets the cooldown run out, so that the refused throw below can only be due to the
    // missing target.
    Frames(1);

    // The target is gone by the time the throwing clip's event fires: no line.
    engine::Destroy(crate);
    // The crate is removed by the end of the frame, after which the reference to the target is
    // empty when ThrowWeb runs.
    Frames(1);
    web->ThrowWeb();
    EXPECT_FALSE(web->IsGrappling());
    EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(TraversalTest, WebPullYanksATargetTowardsThePlayerAndDropsTheLine) {
    SpawnPlayer({0, 0, 0});
    engine::GameObject* enemy = SpawnAt("TestEnemy", {0, 0, 8}, 180);
    Frames(2);
    Mode()->currentlyHittedTransform = enemy->transform();
    // The point lies 1 m above the enemy's origin, on its body rather than at its feet.
    Mode()->dragableHittedPosition = enemy->transform()->position() + Vector3(0, 1, 0);
    registry->grapplingComponent->StartGrapple();
    ASSERT_TRUE(registry->grapplingComponent->IsGrappling());
    // At 0.6 s the pull is still 0.05 s away, so the enemy has to stand where it was placed.
    Seconds(0.6f);
    EXPECT_GT(enemy->transform()->position().z, 7.9f);  // 0.15 + 0.5 s before the first push
    // The line comes down by itself once the pull is over. By then the enemy has covered more than
    // half of its 8 m.
    ASSERT_TRUE(Until([&] { return !registry->grapplingComponent->IsGrappling(); }, 1.f));
    EXPECT_LT(enemy->transform()->position().z, 4.f);
    EXPECT_EQ(Mode()->rigidbodyOfHittedDragable.get(), enemy->GetComponent<engine::Rigidbody>());
}

// ---------------------------------------------------------------- climbing

TEST_F(TraversalTest, WebOnAWallPullsClimbsAndStepsOntoTheRoof) {
    Wall({0, 3, 15}, {10, 6, 2});  // south face at z 14, roof at 6
    SpawnPlayer({0, 0, 0});
    Look({0, 1.5f, -3}, 0);
    aim->SetPosition({0, 1, 14});
    // As in the aim test, this keeps the block after a climb from turning the wall red at the
    // start of the scene.
    GameStateController::Instance()->lastClimbingStopTime = -10;
    Frames(2);
    ASSERT_NE(Mode()->currentlyHittedTransform.get(), nullptr);
    ASSERT_EQ(Mode()->currentlyHittedTransform->tag(), "Wall");
    // Throwing through the GameController takes the same way as the game's web button, from the
    // recorded wall to climbing mode, instead of switching the mode by hand.
    GameController::Instance()->ThrowWeb();
    WallClimbingController* climbing = registry->wallClimbingController.get();
    ASSERT_TRUE(Until([&] { return climbing->isActiveAndEnabled(); }, 1.f));
    EXPECT_EQ(PlayerState(), CurrentPlayerStateEnum::WallClimbing);
    EXPECT_EQ(State(), UNITSTATE::Climbing);
    // Pulled by velocity (26 m/s) from 5 m or more: about 14 m away, 5.2 m closer 0.2 s later.
    const float far = glm::distance(Position(), climbing->hittedPosition);
    // The pull must not arrive during the 0.2 s measured next, so there has to be much more than
    // 5.2 m left.
    ASSERT_GT(far, 12.f);
    Seconds(0.2f);
    // 26 m/s for 0.2 s is 5.2 m. The margin of 0.6 m leaves room for a step more or less.
    EXPECT_NEAR(far - glm::distance(Position(), climbing->hittedPosition), 5.2f, 0.6f);
    ASSERT_TRUE(Until([&] { return climbing->IsWallClimbing; }, 2.f));
    // The climber hangs half a metre off the south face, at z 13.5, and looks along +z straight
    // into the wall.
    EXPECT_NEAR(Position().z, 14.f - 0.5f, 0.05f);
    EXPECT_NEAR(player->transform()->forward().z, 1.f, 1e-3f);
    Frames(1);
    EXPECT_FALSE(registry->grapplingComponent->IsGrappling());  // the line comes down on the wall
    // Hanging still without input.
    const float hang = Position().y;
    // Half a second of free fall would be more than a metre, so an unchanged height shows that
    // gravity does not act on the climber.
    Seconds(0.5f);
    EXPECT_NEAR(Position().y, hang, 0.01f);
    // Up the wall by root motion, over the top, onto the roof.
    Stick(0, 1);
    // The controller switches itself off once the climber is over the top, so its end marks the
    // arrival.
    ASSERT_TRUE(Until([&] { return !climbing->isActiveAndEnabled(); }, 10.f));
    Stick(0, 0);
    // A second of rest lets the body settle. A player who had slipped back would now be at the
    // foot of the wall, not at height 6 behind its edge.
    Seconds(1.f);
    EXPECT_EQ(PlayerState(), CurrentPlayerStateEnum::TPCombatMode);
    EXPECT_GT(Position().z, 14.f);
    EXPECT_NEAR(Position().y, 6.f, 0.1f);
    EXPECT_TRUE(Body()->useGravity);
}

TEST_F(TraversalTest, JumpWhilePulledEndsClimbingAtOnce) {
    Wall({0, 5, 30}, {10, 10, 2});
    SpawnPlayer({0, 0, 0});
    WallClimbingController* climbing = registry->wallClimbingController.get();
    // Point and normal have to be in place before climbing mode starts, as no web throw fills them
    // in here. The wall's near face is at z 29, and its normal points back at the player.
    climbing->hittedPosition = {0, 3, 29};
    climbing->hittedNormal = {0, 0, -1};
    Mode()->EnableClimbingMode();
    Frames(2);
    // The speed is the same 26 m/s whatever the distance or the slope of the path, here about 29 m
    // and slightly upwards.
    EXPECT_NEAR(engine::Magnitude(Body()->velocity()), 26.f, 0.1f);
    Press("Jump");
    Frames(1);
    EXPECT_FALSE(climbing->enabled());
    EXPECT_EQ(PlayerState(), CurrentPlayerStateEnum::TPCombatMode);
    EXPECT_EQ(State(), UNITSTATE::IDLE);
    EXPECT_TRUE(Body()->useGravity);
}

TEST_F(TraversalTest, WallNormalsAndStumbleIndicesFollowTheirLimits) {
    // The limit lies between a y of 0.75 and 0.76: steeper surfaces are walls, flatter ones up to
    // a level floor are not. A y of 1.2, longer than any unit normal, is taken as a wall again.
    struct Normal {
        Vector3 n;
        bool wall;
    } normals[] = {{{0, 0, -1}, true}, {{0, 0.75f, 0.66f}, true}, {{0, 0.76f, 0.65f}, false}, {{0, 1, 0}, false},
                   {{0, 1.2f, 0}, true}};
    for (const Normal& c : normals) EXPECT_EQ(WallClimbingController::CheckNormals(c.n), c.wall) << c.n.y;

    engine::Transform* target = engine::Runtime::Get().CreateObject("Enemy")->transform();
    // Angles are measured from the target's forward. Within 100 degrees a bump on the +x side
    // gives 12 and one on the -x side gives 11. Head on, or further round than 100 degrees to
    // either side, it is 13.
    struct Bump {
        float angle;
        int index;
    } bumps[] = {{0, 13}, {50, 12}, {99, 12}, {100.5f, 13}, {-50, 11}, {-100.5f, 13}, {150, 13}};
    for (const Bump& c : bumps) {
        // With sine on x and cosine on z, angle 0 is +z, the way the unturned target faces.
        const float a = glm::radians(c.angle);
        EXPECT_EQ(PlayerAdvanceController::BumpedHitIndex(*target, {std::sin(a), 0, std::cos(a)}), c.index) << c.angle;
    }
}

}  // namespace

namespace {

// Running into an enemy: a stumble, but only once contacts are 3 s apart.
TEST_F(TraversalTest, RunningIntoAnEnemyStumblesOncePerThreeSeconds) {
    SpawnPlayer({0, 0, 0});
    Seconds(3.2f);  // past the landing's contact and 2 s past the last attack
    engine::GameObject* enemy = SpawnAt("TestEnemy", {0, 0, 2.5f}, 180);
    // Without drag the enemy keeps its 4 m/s and covers the 2.5 m in about 0.6 s, well within the
    // second allowed.
    enemy->GetComponent<engine::Rigidbody>()->drag = 0;
    enemy->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, -4});
    ASSERT_TRUE(Until([&] { return State() == UNITSTATE::BumpedIntoCharacter; }, 1.f));
    const engine::Json report = engine::Report::Build();
    const engine::Json& events = report["events"];
    int stumbles = 0;
    // The report holds events of many kinds, so only the stumbles are counted. One contact can
    // last several steps, which is why exactly one is demanded.
    for (const auto& e : events)
        if (e["what"] == "player stumbled") {
            ++stumbles;
            EXPECT_EQ(e["detail"]["hitIndex"], 13);  // head on
            EXPECT_EQ(e["detail"]["bumped"], "TestEnemy");
        }
    EXPECT_EQ(stumbles, 1);
    EXPECT_GT(registry->playerMovement->rigidBodyVelocityRotationThreashhold, 9.f);  // 10, easing back to 0.2
    // The Bumped state's end hands "Ready" back.
    EXPECT_TRUE(Until([&] { return State() == UNITSTATE::IDLE; }, 2.f));
    // Pushed in again within 3 s: nothing.
    enemy->transform()->SetPosition({0, 0, 2.5f});
    enemy->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, -4});
    // At 4 m/s the enemy needs about 0.6 s, so a second contact does take place. With at most 2 s
    // of waiting above, it still comes less than 3 s after the first.
    Seconds(0.8f);
    EXPECT_NE(State(), UNITSTATE::BumpedIntoCharacter);
}

}  // namespace

#include "player/GrapplingRope_Wexo.hpp"
#include "population/AIVehicle.hpp"

namespace {

// A car in the water: only one the player drives makes the player get out; in deadly water
// each of its colliders adds the step, so it gets there sooner than the player alone would.
TEST_F(TraversalTest, WaterZonesActOnlyOnTheCarThePlayerDrives) {
    Box("LakeBed", {150, -4.5f, 0}, {40, 1, 20});
    auto* zone = Trigger("Lake", {150, -2, 0}, {40, 4, 20})->AddComponent<WaterAreaColliderController>();
    int entered = 0;
    zone->onTriggerEnterEvent.AddListener([&] { ++entered; });
    SpawnPlayer({0, 0, 0});
    // Each car starts just above the surface and drops in by its own weight. Only the status
    // differs between traffic and the player's car, so that alone decides what the zone does.
    auto car = [&](const std::string& name, float x, VehicleStatus status) {
        engine::GameObject* c = Box(name, {x, 1, 0}, {1.8f, 1, 4});
        c->tag = "Vehicle";
        c->AddComponent<engine::Rigidbody>()->mass = 1200;
        c->AddComponent<AIVehicle>()->vehicleStatus = status;
        return c;
    };
    // No car is really entered here. The flag is set by hand, so that the zone clearing it can be
    // seen.
    InputsHandler::driving = true;
    car("Traffic", 140, VehicleStatus::AI);
    Seconds(1.f);
    EXPECT_EQ(entered, 0);
    EXPECT_TRUE(InputsHandler::driving);
    // At x 160 the car lands 20 m from the traffic car but in the same lake, so the single entry
    // counted belongs to this one.
    car("Driven", 160, VehicleStatus::Player);
    Seconds(1.f);
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(InputsHandler::driving);  // the player gets out
    EXPECT_EQ(PlayerState(), CurrentPlayerStateEnum::TPCombatMode);  // the player's own body is dry

    // Deadly water: a driven car with two colliders counts twice a step.
    Box("DeepBed", {-150, -9.5f, 0}, {20, 1, 20});
    auto* death = Trigger("DeepWater", {-150, -4.5f, 0}, {20, 9, 20})->AddComponent<WaterDeathCollider>();
    engine::GameObject* twin = car("TwinCar", -150, VehicleStatus::Player);
    // The bonnet is a child with a collider but no body of its own, which gives the car two
    // colliders in the water.
    engine::GameObject* bonnet = engine::Runtime::Get().CreateObject("Bonnet", twin);
    bonnet->transform()->SetLocalPosition({0, 0, 0.4f});
    bonnet->AddComponent<engine::BoxCollider>()->size = {0.9f, 0.5f, 0.2f};
    ASSERT_TRUE(Until([&] { return death->timeInCollision > 0.f; }, 3.f));
    // Time is taken from the first contact, so the fall into the water does not count.
    const float start = engine::Time::time();
    ASSERT_TRUE(Until([&] { return Health()->CurrentHp == 0; }, 3.f));
    // The player dies while standing on dry ground, after about 1.5 s of the car in the water.
    EXPECT_LT(engine::Time::time() - start, 2.f);
    EXPECT_GT(Position().y, -0.1f);
}

// The rope flies from the hand to the line's end, waving on a spring that dies away; its ends
// never wave.
TEST_F(TraversalTest, RopeWavesBetweenItsStillEnds) {
    SpawnPlayer({0, 0, 0});
    engine::GameObject* ropeObject = engine::Runtime::Get().CreateObject("Rope");
    ropeObject->AddComponent<engine::LineRenderer>();
    auto* rope = ropeObject->AddComponent<GrapplingRope_Wexo>();
    rope->grappling = registry->grapplingComponent.get();
    // The curve is 1 along its whole length, so it does not flatten the wave at the ends. That
    // they keep still has to come from the rope itself.
    rope->affectCurve = engine::AnimationCurve::Linear(0, 1, 1, 1);
    rope->quality = 20;
    engine::LineRenderer* line = ropeObject->GetComponent<engine::LineRenderer>();
    Frames(1);
    EXPECT_EQ(line->positionCount(), 0);

    // A target of no kind the web acts on: the line just stays out.
    engine::GameObject* post = Box("Post", {0, 1, 10}, {1, 1, 1});
    Mode()->currentlyHittedTransform = post->transform();
    registry->grapplingComponent->StartGrapple();
    ASSERT_TRUE(registry->grapplingComponent->IsGrappling());
    // The line's end is set directly, half a metre in front of the post's centre, which is its
    // near face.
    registry->grapplingComponent->grapplePoint = {0, 1, 9.5f};
    Frames(3);
    // A quality of 20 means 20 segments, and so 21 points including both ends.
    ASSERT_EQ(line->positionCount(), 21);
    const Vector3 hand = registry->grapplingHandReference->position();
    EXPECT_LT(glm::distance(line->GetPosition(0), hand), 1e-4f);
    float wave = 0;
    for (int i = 0; i <= 20; ++i) {
        // The wave is the largest distance of a point from the straight line between the hand and
        // the rope's current end, not the final hit point, which the rope has not reached yet.
        const Vector3 straight = glm::mix(hand, rope->currentGrapplePosition, i / 20.f);
        wave = std::max(wave, glm::distance(line->GetPosition(i), straight));
    }
    EXPECT_GT(wave, 0.01f);
    EXPECT_LT(glm::distance(line->GetPosition(20), rope->currentGrapplePosition), 1e-3f);
    // The end eases in at 8 per second and the wave dies away.
    Seconds(2.f);
    EXPECT_LT(glm::distance(rope->currentGrapplePosition, Vector3(0, 1, 9.5f)), 0.05f);
    EXPECT_LT(std::abs(rope->spring.Value()), 0.01f);
    registry->grapplingComponent->StopGrapple();
    Frames(1);
    EXPECT_EQ(line->positionCount(), 0);
    // Stopping also sets the spring back to exactly 0, so the next throw does not begin with what
    // is left of this wave.
    EXPECT_EQ(rope->spring.Value(), 0.f);
}

}  // namespace
