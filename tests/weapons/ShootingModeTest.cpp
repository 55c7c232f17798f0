// Shooting mode on foot: aiming by Fire, the cameras, walking and running by the view, jumps.
#include "WeaponsTestSupport.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/UnitState.hpp"
#include "weapons/PlayerShootingController.hpp"

namespace {

using ShootingModeTest = WeaponsTest;

// Both helpers look the player up through the container's Instance() on every call and test
// nothing for null, so they are usable only once LoadRange has put a player in the scene.
PlayerShootingController* Shooting() { return PlayerCharacterScriptsContainer::Instance()->shootingController.get(); }
UNITSTATE State() { return PlayerCharacterScriptsContainer::Instance()->unitState->currentState; }
// Horizontal speed only. The y part is dropped so that falling or jumping does not count as
// walking: a velocity of (3, -2, 4) gives 5.
float FlatSpeed() {
    const engine::Vector3 v = PlayerCharacterScriptsContainer::Instance()->_rigidBody->velocity();
    return glm::length(engine::Vector2(v.x, v.z));
}

TEST_F(ShootingModeTest, TheModeOpensOnThePlainCameraAndFireAims) {
    LoadRange();
    Find("PlayerCharacter")->SendMessage("EnableShootingMode");
    PlayerShootingController* shooting = Shooting();
    ASSERT_TRUE(shooting->isAiming) << "set until the first frame";
    // The mode starts with isAiming set. Two frames without Fire must clear it before the plain
    // camera can be expected.
    Frames(2);
    EXPECT_FALSE(shooting->isAiming);
    EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(), CameraState::TPShootingSimpleCamera);
    engine::Input::SetButton("Fire", true);
    Frames(2);
    // The button is released before the checks, so from here on it is the timer that keeps the aim
    // and not the held button.
    engine::Input::SetButton("Fire", false);
    EXPECT_TRUE(shooting->isAiming);
    EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(), CameraState::TPShootingAimCamera);
    // One Fire keeps the aim for aimResetTime (1 s).
    Seconds(0.9f);
    // The two waits bracket the 1 s limit: the aim still holds after 0.9 s and is gone after 1.1 s
    // in all.
    EXPECT_TRUE(shooting->isAiming);
    Seconds(0.2f);
    EXPECT_FALSE(shooting->isAiming);
    // The flag falls first. The camera state gets one more frame to follow it before it is
    // checked.
    Frames(1);
    EXPECT_EQ(CM_CameraController::Instance()->CurrentCameraState(), CameraState::TPShootingSimpleCamera);
}

TEST_F(ShootingModeTest, FireTurnsAndAimsEvenWhenDead) {
    LoadRange();
    Find("PlayerCharacter")->SendMessage("EnableShootingMode");
    Frames(2);
    PlayerShootingController* shooting = Shooting();
    engine::Transform* player = Player()->transform();
    // A yaw of 120 degrees makes the dot product with +z about -0.5, so the later check for 1 can
    // pass only if the player really turned.
    player->SetRotation(engine::Euler(0, 120, 0));
    shooting->Death();
    // The event goes straight to the handler and no frame runs before the checks, so both the aim
    // and the turn have to happen inside this call, even after Death().
    shooting->OnInputEvent("Fire", BUTTONSTATE::HOLD);
    EXPECT_TRUE(shooting->isAiming);
    // Turned at once toward the camera's shooting point, straight ahead (+z).
    EXPECT_NEAR(glm::dot(player->forward(), engine::Vector3(0, 0, 1)), 1.f, 1e-3f);
    shooting->OnInputEvent("Jump", BUTTONSTATE::PRESS);
    EXPECT_FALSE(shooting->JumpNextFixedUpdate) << "the dead do not jump";
}

TEST_F(ShootingModeTest, JumpsComeOnPressOnlyAndRunForcesForward) {
    LoadRange();
    Find("PlayerCharacter")->SendMessage("EnableShootingMode");
    // Half a second lets the player settle on the ground. Without the grounded check below, a
    // missing jump could have a different cause.
    Seconds(0.5f);
    PlayerShootingController* shooting = Shooting();
    ASSERT_TRUE(shooting->IsGrounded());
    // HOLD and RELEASE are sent before PRESS because the flag stays set once a press is accepted,
    // which would hide a wrong reaction to the other two.
    shooting->OnInputEvent("Jump", BUTTONSTATE::HOLD);
    shooting->OnInputEvent("Jump", BUTTONSTATE::RELEASE);
    EXPECT_FALSE(shooting->JumpNextFixedUpdate);
    shooting->OnInputEvent("Jump", BUTTONSTATE::PRESS);
    EXPECT_TRUE(shooting->JumpNextFixedUpdate);
    // The press only records a request. The state and the upward velocity change when a physics
    // step consumes it, hence the frames.
    Frames(2);
    EXPECT_EQ(State(), UNITSTATE::JUMPING);
    EXPECT_TRUE(shooting->jumpInProgress);
    EXPECT_GT(Player()->_rigidBody->velocity().y, 5.f);
    // Up and down again: landing, then idle after the recovery time.
    for (int i = 0; i < 180 && shooting->jumpInProgress; ++i) Frames(1);
    // The loop above stops at 180 frames, so a jump that never ends fails here instead of hanging
    // the test.
    EXPECT_FALSE(shooting->jumpInProgress);
    // LAND is short-lived, so it is read in the very frame in which the jump ends; 0.3 s later it
    // has already given way to IDLE.
    EXPECT_EQ(State(), UNITSTATE::LAND);
    Seconds(0.3f);
    EXPECT_EQ(State(), UNITSTATE::IDLE);
    // No stick is pushed here: the Run press alone sets the forward input to 1 and puts the player
    // in the running state.
    shooting->OnInputEvent("Run", BUTTONSTATE::PRESS);
    EXPECT_EQ(shooting->inputDirection.y, 1.f);
    EXPECT_EQ(State(), UNITSTATE::RUN);
}

TEST_F(ShootingModeTest, TheFirstStepWalksTheNextRunUnlessAiming) {
    LoadRange();
    Find("PlayerCharacter")->SendMessage("EnableShootingMode");
    Seconds(0.5f);
    PlayerShootingController* shooting = Shooting();
    engine::Input::SetAxis("Vertical", 1);
    Frames(2);  // the hub reads the stick in its update, the next physics step moves
    EXPECT_EQ(State(), UNITSTATE::RUN);
    Seconds(0.5f);
    // The ground's friction takes a little off each step.
    EXPECT_NEAR(FlatSpeed(), shooting->runSpeed, 0.5f);
    // Along the view: the camera looks down +z.
    EXPECT_GT(Player()->_rigidBody->velocity().z, 5.f);
    // Aiming walks.
    engine::Input::SetButton("Fire", true);
    // The stick stays fully forward while Fire is held, so the drop from runSpeed to walkSpeed
    // comes from aiming alone.
    Seconds(0.3f);
    EXPECT_TRUE(shooting->isAiming);
    EXPECT_NEAR(FlatSpeed(), shooting->walkSpeed, 0.5f);
    engine::Input::SetButton("Fire", false);
    engine::Input::SetAxis("Vertical", 0);
    Seconds(0.3f);
    EXPECT_NEAR(FlatSpeed(), 0.f, 0.05f);
    EXPECT_EQ(State(), UNITSTATE::IDLE);
}

TEST_F(ShootingModeTest, AWallInTheWallLayersStopsTheMove) {
    LoadRange();
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->layer = 8;
    // With a depth of 0.5 the box spans z from -1.0 to -0.5, which puts it just behind a player
    // standing at the origin and facing +z.
    wall->transform()->SetPosition({0, 1, -0.75f});
    wall->AddComponent<engine::BoxCollider>()->size = {4, 2, 0.5f};
    Find("PlayerCharacter")->SendMessage("EnableShootingMode");
    Seconds(0.5f);
    PlayerShootingController* shooting = Shooting();
    // The field is a bit mask, not a layer number: layer 8 is bit 8, a value of 256.
    shooting->WallsLayer = 1u << 8;
    // The probe looks against the input in world axes: forward input probes behind.
    engine::Input::SetAxis("Vertical", 1);
    Seconds(0.3f);
    EXPECT_TRUE(shooting->WallInFront());
    EXPECT_NEAR(FlatSpeed(), 0.f, 0.05f);
    // The wall stays in place and the stick stays forward. Only the mask is cleared, so the
    // movement that returns proves that the probe was what held the player back.
    shooting->WallsLayer = 0;
    Seconds(0.3f);
    EXPECT_GT(FlatSpeed(), 1.f);
}

}  // namespace
