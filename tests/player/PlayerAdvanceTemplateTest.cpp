// The player character template and its animator controller as the game ships them.
#include "PlayerAdvanceTestSupport.hpp"

#include "core/camera/CM_CameraConfig.hpp"
#include "core/scene/RootMotionControllerAnimatorMove.hpp"
#include "core/scene/RootMotionTransformController.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/AnimationTypes.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/render/LineRenderer.hpp"
#include "player/CharacterIK.hpp"
#include "player/Grappling.hpp"
#include "player/IDamagable.hpp"
#include "player/PlayerSwimmingController.hpp"
#include "player/UnitAnimator.hpp"
#include "player/UnitState.hpp"
#include "player/WallClimbingController.hpp"
#include "vehicles/CycleCharacterIKController.hpp"
#include "vehicles/DriveVehicle.hpp"
#include "weapons/PlayerShootingController.hpp"
#include "weapons/WeaponSelector.hpp"

using namespace modestest;

// Instantiates the shipped player and enemy templates and checks what the other player tests and
// the modes rely on: filled registry references, bone names, animator layers and parameters,
// starting controllers, damage and death. Each test steps frames where start-up or the animator
// needs them before it reads a result. Names and indices are compared with the loaded assets, so
// renaming a bone, layer or parameter in the template fails here.
TEST_F(PlayerAdvanceTest, PlayerTemplateLoadsCleanFillsTheRegistryAndNamesWhatTheModesUse) {
    BuildManagers(false);
    engine::GameObject* go = engine::Assets::Instantiate("PlayerCharacter");
    ASSERT_NE(go, nullptr);
    Frames(1);
    // The counts are compared with 0 and not with an earlier reading, so problems logged while the
    // managers were built fail the test too.
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    EXPECT_EQ(engine::Log::WarningCount(), 0);
    EXPECT_EQ(go->tag, "Player");

    auto* r = go->GetComponent<PlayerCharacterScriptsContainer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(PlayerCharacterScriptsContainer::Instance(), r);
    // The different reference types meet as pointers to their common base, so one loop can check
    // them. The number in a failure message is the position in this list, counted from 0.
    const engine::Object* filled[] = {r->animator, r->unitAnimator, r->_rigidBody, r->capsuleCollider, r->healthSystem,
                           r->playerAdvanceController, r->playerMovement, r->playerCombat, r->shootingController,
                           r->playerFlyingController, r->weaponSelector, r->unitState, r->characterIK,
                           r->wallClimbingController, r->grapplingComponent, r->cycleCharacterIKController,
                           r->playerRagdollController, r->rootMotionTransformController,
                           r->rootMotionControllerAnimatorMove, r->playerSwimmingController,
                           r->transformForPistalAngleCalculation, r->driveVehicle, r->cameraConfig,
                           r->glidderObject, r->lightWeaponBone, r->grapplingHandReference,
                           r->grapplingLineRenderer, r->mobilePhoneMesh, r->jetPackGameobject};
    for (size_t i = 0; i < std::size(filled); ++i) EXPECT_NE(filled[i], nullptr) << "registry entry " << i;
    EXPECT_TRUE(r->unitAnimator->isplayer);
    EXPECT_EQ(r->totalNumberOfAnimatorLayers, 10);
    // Bones are named children; the hand holds the phone and the web line.
    for (const char* bone : {"Hips", "Spine", "Chest", "Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot"})
        EXPECT_NE(go->transform()->FindDeep(bone), nullptr) << bone;
    EXPECT_EQ(r->lightWeaponBone->name(), "RightHand");
    EXPECT_TRUE(r->mobilePhoneMesh->transform()->IsChildOf(r->lightWeaponBone.get()));
    // Close combat on foot is live; the other modes wait to be switched on.
    EXPECT_TRUE(r->playerCombat->enabled());
    EXPECT_TRUE(r->playerMovement->enabled());
    EXPECT_FALSE(r->shootingController->enabled());
    EXPECT_FALSE(r->playerFlyingController->enabled());
    EXPECT_FALSE(r->playerSwimmingController->enabled());
    EXPECT_FALSE(r->wallClimbingController->enabled());
    EXPECT_FALSE(r->jetPackGameobject->activeSelf());
    EXPECT_FALSE(r->mobilePhoneMesh->activeSelf());

    engine::Animator* a = r->animator.get();
    ASSERT_TRUE(a->isInitialized());
    ASSERT_EQ(a->layerCount(), 10);
    // Ties the constant in code to the layer's name in the asset; moving the layer would make the
    // phone code weigh another one.
    EXPECT_EQ(a->GetLayerIndex("Phone"), PlayerAdvanceController::kPhoneLayer);
    // Starts at 1 because the base layer is not held to zero weight.
    for (int layer = 1; layer < a->layerCount(); ++layer) EXPECT_EQ(a->GetLayerWeight(layer), 0.f) << layer;
    for (const char* p : {"PlayerState", "IsFlying", "IsSwimming", "IsUsingPhone", "IsTalkingOnPhone", "ThrowWeb"})
        EXPECT_TRUE(a->HasParameter(p)) << p;
    // The web trigger plays the throw, whose clip event reaches the hub.
    a->SetTrigger("ThrowWeb");
    // Gives the animator time to take the trigger and reach the throw state.
    Frames(2);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "ThrowWeb");
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(PlayerAdvanceTest, TestEnemyTemplateTakesDamageThroughItsHealth) {
    engine::GameObject* enemy = engine::Assets::Instantiate("TestEnemy");
    ASSERT_NE(enemy, nullptr);
    Frames(1);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    EXPECT_EQ(enemy->tag, "Enemy");
    auto* health = enemy->GetComponent<HealthSystem>();
    ASSERT_NE(health, nullptr);
    int deaths = 0;
    // A death by the player adds 1, any other adds 100. A total of 1 therefore proves a single
    // event with the right flag; 2 would mean it fired twice, 100 that the flag was lost.
    health->onDeath.AddListener([&](bool byPlayer) { deaths += byPlayer ? 1 : 100; });
    // Fifty points are enough to bring this template to 0.
    health->SubstractHealth(50, true);
    EXPECT_EQ(health->CurrentHp, 0);
    EXPECT_EQ(deaths, 1);
}

TEST_F(PlayerAdvanceTest, DeathIsABoolThatHoldsThePlayerInTheDeathState) {
    BuildManagers(false);
    engine::GameObject* go = engine::Assets::Instantiate("PlayerCharacter");
    ASSERT_NE(go, nullptr);
    Frames(1);
    engine::Animator* animator = go->GetComponent<engine::Animator>();
    // Taken before the parameter is written, so a complaint about its type would raise the count.
    const int warnings = engine::Log::WarningCount();
    animator->SetBool("Death", true);
    EXPECT_TRUE(animator->GetBool("Death"));
    Frames(2);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).tag, "Death");
    // The reference point for the restart check: time within the state grows for as long as the
    // same play goes on.
    const float entered = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    Frames(30);
    // Still true and still the same play of the state: the bool does not restart it.
    EXPECT_TRUE(animator->GetBool("Death"));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).tag, "Death");
    // A state re-entered on every frame would keep its tag but stay near its beginning, so the tag
    // alone would not show a restart.
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, entered);
    EXPECT_EQ(engine::Log::WarningCount(), warnings) << "the parameter is written as its own type";
}

TEST_F(PlayerAdvanceTest, ThePlayerRegistryIsACharacterRegistry) {
    BuildManagers(false);
    engine::GameObject* go = engine::Assets::Instantiate("PlayerCharacter");
    ASSERT_NE(go, nullptr);
    auto* player = go->GetComponent<PlayerCharacterScriptsContainer>();
    // The lookup by base type has to find the derived component. A separate base registry on the
    // same object would give a different pointer and fail the comparison.
    CharacterScriptsContainer* character = go->GetComponent<CharacterScriptsContainer>();
    EXPECT_EQ(character, player) << "one registry, found as either";
    // The shared references come from the template through the character registry's fields.
    EXPECT_EQ(character->healthSystem.get(), go->GetComponent<HealthSystem>());
    // No frame has run since the template was instantiated, so the references must already be in
    // place by then.
    EXPECT_EQ(character->animator.get(), go->GetComponent<engine::Animator>());
}
