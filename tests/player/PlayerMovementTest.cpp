// On-foot movement of the player template on a real Bullet ground, driven through the input
// hub: speeds, the jump and double jump, the landing, walls, the air move and the glide.
#include "OnFootTestSupport.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Physics.hpp"
#include "player/EnemyAI.hpp"

#include <cmath>

using namespace onfoot;

class PlayerMovementTest : public OnFootTest {};

TEST_F(PlayerMovementTest, WalksAndSprintsAtTheirSpeedsRelativeToTheAxes) {
    // Without a camera the stick is read in world axes.
    struct Case {
        const char* name;
        float x, y;
        bool sprint;
        float speed;
        engine::Vector3 direction;
        UNITSTATE state;
    } cases[] = {
        {"walk forward", 0, 1, false, 3, {0, 0, 1}, UNITSTATE::IDLE},
        {"walk right", 1, 0, false, 3, {1, 0, 0}, UNITSTATE::IDLE},
        {"half a push is a full one", 0.5f, 0, false, 3, {1, 0, 0}, UNITSTATE::IDLE},
        {"sprint with the stick at rest", 0, 0, true, 6, {0, 0, 1}, UNITSTATE::RUN},
        {"sprint with the stick to one side", 1, 0, true, 6, {0.7071f, 0, 0.7071f}, UNITSTATE::RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SpawnPlayer();
        Stick(c.x, c.y);
        Hold("Sprint", c.sprint);
        Seconds(0.5f);
        EXPECT_NEAR(HorizontalSpeed(), c.speed, 0.05f);
        const engine::Vector3 v = Body()->velocity();
        EXPECT_NEAR(v.x / c.speed, c.direction.x, 0.02f);
        EXPECT_NEAR(v.z / c.speed, c.direction.z, 0.02f);
        EXPECT_EQ(State(), c.state);
        EXPECT_NEAR(glm::length(move->inputDirection), c.sprint && c.x != 0 ? std::sqrt(2.f) : 1.f, 0.01f);
        Hold("Sprint", false);
        Stick(0, 0);
    }
}

TEST_F(PlayerMovementTest, ReleasingSprintWhileSteeringKeepsTheRunUntilTheStickIsReleased) {
    SpawnPlayer();
    Stick(0, 1);
    Hold("Sprint", true);
    Seconds(0.3f);
    Hold("Sprint", false);
    Seconds(0.5f);
    EXPECT_EQ(State(), UNITSTATE::RUN);
    EXPECT_NEAR(HorizontalSpeed(), 6.f, 0.05f);
    Stick(0, 0);
    Seconds(0.2f);
    EXPECT_EQ(State(), UNITSTATE::IDLE);
    EXPECT_NEAR(HorizontalSpeed(), 0.f, 0.01f);
}

TEST_F(PlayerMovementTest, JumpReachesItsHeightAndTheDoubleJumpAddsHalfAgain) {
    SpawnPlayer();
    const float ground = Position().y;
    Press("Jump");
    Frames(3);
    EXPECT_EQ(State(), UNITSTATE::JUMPING);
    EXPECT_TRUE(move->jumpInProgress);
    float top = ground;
    ASSERT_TRUE(Until([&] {
        top = std::max(top, Position().y);
        return move->IsGrounded() && State() != UNITSTATE::JUMPING;
    }, 3));
    // v^2 / 2g with 8 m/s.
    EXPECT_NEAR(top - ground, 64.f / (2 * 9.81f), 0.15f);
    EXPECT_EQ(State(), UNITSTATE::LAND);
    Seconds(0.2f);
    EXPECT_EQ(State(), UNITSTATE::IDLE);  // after landRecoveryTime

    // Double jump: 0.2 s after the jump the body is at 8 - g x 0.2; the second press adds 12.
    Press("Jump");
    Seconds(0.2f);
    const float before = Body()->velocity().y;
    Press("Jump");
    Frames(4);  // the press is read in the next frame's update, applied at the physics step after
    EXPECT_EQ(State(), UNITSTATE::DoubleJump);
    // 12 up, less the gravity of the few frames in between.
    EXPECT_GT(Body()->velocity().y - before, 12.f - 9.81f * 5 / 60.f);
    EXPECT_LT(Body()->velocity().y - before, 12.f);
    // A third press has no effect.
    const float after = Body()->velocity().y;
    Press("Jump");
    Frames(4);
    EXPECT_EQ(State(), UNITSTATE::DoubleJump);
    EXPECT_LT(Body()->velocity().y, after);
    ASSERT_TRUE(Until([&] { return State() == UNITSTATE::LAND; }, 5));
    EXPECT_FALSE(move->doubleJumpInProgress);
}

TEST_F(PlayerMovementTest, InTheAirWithoutInputTheHorizontalSpeedIsLostAtOnce) {
    SpawnPlayer();
    Stick(0, 1);
    Seconds(0.3f);
    Press("Jump");
    Frames(3);
    Stick(0, 0);
    Frames(3);
    EXPECT_FALSE(move->IsGrounded());
    EXPECT_NEAR(HorizontalSpeed(), 0.f, 0.01f);
}

TEST_F(PlayerMovementTest, AWallTouchingTheProbeStopsTheMoveEvenBehindTheStick) {
    // The probe is offset against the stick, in world axes: a wall just behind the player
    // (at -z) stops a move forward. Kept as the game has always probed.
    struct Case {
        const char* name;
        float wallZ;
        bool stops;
    } cases[] = {{"wall behind", -0.6f, true}, {"wall far behind", -2.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Box("Wall", {0, 1, c.wallZ}, {4, 2, 0.4f});
        SpawnPlayer();
        EXPECT_EQ(move->WallInFront(), false);
        Stick(0, 1);
        Seconds(0.3f);
        EXPECT_NEAR(HorizontalSpeed(), c.stops ? 0.f : 3.f, 0.05f);
        EXPECT_EQ(State(), UNITSTATE::IDLE);
    }
}

TEST_F(PlayerMovementTest, StandingAndWalkingAddOneExtraStepOfGravity) {
    // Kept as the game always moved: the velocity the step hands to Bullet already holds a
    // step of gravity on top of the engine's own.
    SpawnPlayer();
    Seconds(0.5f);
    const float g = engine::Physics::gravity().y * engine::Time::fixedDeltaTime();
    for (float stick : {0.f, 1.f}) {
        SCOPED_TRACE(stick);
        move->inputDirection = {0, stick};
        const float before = Body()->velocity().y;
        move->FixedUpdate();
        EXPECT_NEAR(Body()->velocity().y, before + g, 1e-4f);
        Frames(2);
    }
}

TEST_F(PlayerMovementTest, WhileDefendingNothingMovesAndTheInputPauseZeroesTheStick) {
    SpawnPlayer();
    Hold("Defend", true);
    Stick(0, 1);
    Seconds(0.3f);
    EXPECT_EQ(State(), UNITSTATE::DEFEND);
    EXPECT_NEAR(HorizontalSpeed(), 0.f, 0.01f);
    Hold("Defend", false);
    Stick(0, 0);
    Frames(2);
    combat->lastAttackButtonPressedTime = 0.5f;
    Stick(0, 1);
    Frames(2);
    EXPECT_EQ(move->inputDirection, engine::Vector2(0, 0));
    Seconds(0.6f);  // the pause runs out
    EXPECT_NEAR(move->inputDirection.y, 1.f, 1e-4f);
}

TEST_F(PlayerMovementTest, AFallWithMoreThanFortyMetresBelowTurnsIntoAGlide) {
    struct Case {
        const char* name;
        float height;
        bool glides;
    } cases[] = {{"from 60 m", 60.f, true}, {"from 30 m", 30.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine::FindObjectOfType<GameStateController>()->gameObject()->AddComponent<TimeManager>();
        SpawnPlayer({0, c.height, 0});
        Frames(3);
        EXPECT_EQ(move->isGliding, c.glides);
        EXPECT_EQ(Body()->useGravity, !c.glides);
        if (!c.glides) continue;
        engine::GameObject* glider = registry->glidderObject.get();
        ASSERT_NE(glider, nullptr);
        EXPECT_FALSE(glider->activeSelf());
        // The glide descends with 0.6 of gravity.
        const float v0 = Body()->velocity().y;
        const float t0 = engine::Time::time();
        Seconds(0.3f);
        const float a = (Body()->velocity().y - v0) / (engine::Time::time() - t0);
        EXPECT_NEAR(a, 0.6f * engine::Physics::gravity().y, 0.3f);
        ASSERT_TRUE(Until([&] { return glider->activeSelf(); }, 0.5f));
        EXPECT_TRUE(registry->animator->GetBool("Gliding"));
        // 0.2 s later the slow motion starts.
        Seconds(0.25f);
        EXPECT_LT(engine::Time::timeScale(), 0.5f);
        ASSERT_TRUE(Until([&] { return move->IsGrounded(); }, 60));
        Frames(2);
        EXPECT_FALSE(move->isGliding);
        EXPECT_FALSE(glider->activeSelf());
        EXPECT_TRUE(Body()->useGravity);
    }
}

TEST_F(PlayerMovementTest, StrafingNeedsAFightingTargetAndTheCameraFollowsTheMove) {
    auto* managers = engine::FindObjectOfType<GameStateController>()->gameObject();
    managers->GetComponent<GameStateController>()->combatControllerType = CombatControllerType::StrafeFighting;
    auto* rig = managers->AddComponent<CM_CameraController>();
    SpawnPlayer();
    engine::GameObject* enemy = SpawnAt("TestEnemy", {0, 0, 3}, 180);
    auto* brain = enemy->GetComponent<EnemyAI>();
    Frames(2);
    EXPECT_EQ(rig->CurrentCameraState(), CameraState::TPSimpleCamera);
    Stick(1, 0);
    Frames(3);
    EXPECT_EQ(rig->CurrentCameraState(), CameraState::TPSimpleCamera_Running);
    EXPECT_EQ(move->tempMovementType, CombatControllerType::SemiAutoFighting);
    Stick(0, 0);
    combat->currentTarget = enemy->transform();
    struct Case {
        UNITSTATE enemyState;
        CombatControllerType type;
    } cases[] = {{UNITSTATE::IDLE, CombatControllerType::StrafeFighting},
                 {UNITSTATE::KNOCKDOWNGROUNDED, CombatControllerType::SemiAutoFighting}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.enemyState));
        brain->enemyState = c.enemyState;
        Frames(2);
        EXPECT_EQ(move->tempMovementType, c.type);
        EXPECT_EQ(registry->animator->GetFloat("MovementType"), static_cast<float>(c.type));
        EXPECT_EQ(rig->CurrentCameraState(), CameraState::TPSimpleCamera_Combat);
    }
    // Strafing, the walk blend follows the body's velocity in the player's own axes: the player
    // faces the enemy (+z) and steps right.
    brain->enemyState = UNITSTATE::IDLE;
    Frames(2);
    Stick(1, 0);
    Frames(10);
    EXPECT_NEAR(registry->animator->GetFloat("Horizontal"), 1.f, 0.05f);
    EXPECT_NEAR(registry->animator->GetFloat("Vertical"), 0.f, 0.3f);
}
