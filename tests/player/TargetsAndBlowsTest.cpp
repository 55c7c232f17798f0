// Target searches, ground attacks, the jump kick, the hit test's memory and the weapon swing's
// conditions, around the real player template.
#include "OnFootTestSupport.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "player/BreakableObject.hpp"
#include "player/EnemyAI.hpp"
#include "player/ParticleEffectsController.hpp"
#include "player/TargetsController.hpp"
#include "player/TrainingDummy.hpp"

using namespace onfoot;

// Drives the player's target searches and attacks against enemies, crates and plain boxes placed
// at known distances. Enemies get their state written straight into their brain, so a lying or
// dead one needs no fight first. The searches are called directly on the player's
// TargetsController, while most attacks go through button presses followed by a frame in which
// they are taken up. Placed objects likewise get a frame or two before a search or a press relies
// on them.
class TargetsAndBlowsTest : public OnFootTest {
protected:
    // Turned by 180 degrees, the enemy faces a player who looks along +z. State and death flag are
    // set independently, so an idle enemy can also be dead.
    engine::GameObject* Enemy(engine::Vector3 at, UNITSTATE state = UNITSTATE::IDLE, bool dead = false) {
        engine::GameObject* e = SpawnAt("TestEnemy", at, 180);
        auto* brain = e->GetComponent<EnemyAI>();
        brain->enemyState = state;
        brain->isDead = dead;
        return e;
    }
    TargetsController* Finder() const { return player->GetComponent<TargetsController>(); }
};

TEST_F(TargetsAndBlowsTest, TheNearestFightingEnemyIsChosenNeverALyingOrDeadOne) {
    SpawnPlayer();
    Enemy({0, 0, 2}, UNITSTATE::KNOCKDOWN);
    Enemy({0, 0, 3}, UNITSTATE::IDLE, true);
    engine::GameObject* standing = Enemy({0, 0, 5});
    Enemy({0, 0, 6});
    Frames(1);
    EXPECT_EQ(Finder()->FindTargetInRangeOptimized(10, combat->targetLayer), standing->transform());
    // Within 4 m there are only the lying enemy at 2 m and the dead one at 3 m, so the search has
    // to come back empty rather than settle for one of them.
    EXPECT_EQ(Finder()->FindTargetInRangeOptimized(4, combat->targetLayer), nullptr);
}

TEST_F(TargetsAndBlowsTest, ASearchSeesOnlyTenColliders) {
    SpawnPlayer();
    // Twelve enemies stand in three rows of four, x from -1.5 to 1.5 and z from 2 to 4. All are
    // knocked down, so none is a valid target and only the collider buffer shows how many were
    // seen.
    for (int i = 0; i < 12; ++i) Enemy({static_cast<float>(i % 4) - 1.5f, 0, 2.f + static_cast<float>(i / 4)}, UNITSTATE::KNOCKDOWN);
    Frames(1);
    EXPECT_EQ(Finder()->FindTargetInRangeOptimized(10, combat->targetLayer), nullptr);
    int seen = 0;
    for (engine::Collider* c : Finder()->colliders) seen += c ? 1 : 0;
    EXPECT_EQ(seen, 10);
}

TEST_F(TargetsAndBlowsTest, ThePropSearchIgnoresCollidersWithoutABreakable) {
    SpawnPlayer();
    // The rock at z 2 is nearer than the crate at z 5, so a search that went by distance alone
    // would return it.
    engine::GameObject* near = Box("Rock", {0, 0.5f, 2}, {1, 1, 1});
    near->layer = 10;
    engine::GameObject* crate = SpawnAt("BreakableCrate", {0, 0, 5});
    Frames(2);
    EXPECT_EQ(Finder()->FindBreakableTargetInRangeOptimized(10, combat->breakableTargetLayer), crate->transform());
    // A crate within reach takes the press before any enemy.
    Enemy({0, 0, 1.5f});
    Frames(1);
    Press("Punch");
    Frames(1);
    EXPECT_EQ(combat->currentTarget.get(), crate->transform());
    EXPECT_TRUE(move->isMovingTowardsTarget);
}

TEST_F(TargetsAndBlowsTest, AtMostThreeGroundAttacksFollowEachOther) {
    SpawnPlayer();
    Enemy({0, 0, 1.2f}, UNITSTATE::KNOCKDOWNGROUNDED);
    Frames(2);
    // Punch and kick alternate for three presses. The fourth leaves the player idle but is still
    // counted, which is why the counter ends at 4.
    const UNITSTATE expected[] = {UNITSTATE::GROUNDPUNCH, UNITSTATE::GROUNDKICK, UNITSTATE::GROUNDPUNCH, UNITSTATE::IDLE};
    for (UNITSTATE want : expected) {
        SCOPED_TRACE(static_cast<int>(want));
        Press("Punch");
        Frames(1);
        EXPECT_EQ(State(), want);
        // The next press has to come after the running attack has ended, otherwise it would not be
        // a fresh attack.
        Until([&] { return State() == UNITSTATE::IDLE; }, 1);
    }
    EXPECT_EQ(combat->numberOfGroundAttacks, 4);
}

TEST_F(TargetsAndBlowsTest, AJumpKickStrikesEachEnemyOnce) {
    SpawnPlayer();
    engine::GameObject* enemy = Enemy({0, 0, 1.0f});
    Frames(2);
    Press("Jump");
    Frames(4);
    Press("Punch");
    Frames(1);
    ASSERT_EQ(State(), UNITSTATE::JUMPKICK);
    // Waiting out the whole kick gives repeated contact with the same enemy time to show up as a
    // second hit.
    Until([&] { return State() != UNITSTATE::JUMPKICK; }, 2);
    EXPECT_EQ(enemy->GetComponent<TrainingDummy>()->hits, 1);
}

TEST_F(TargetsAndBlowsTest, AHitTestThatFindsOnlyBodilessCollidersKeepsThePreviousResult) {
    SpawnPlayer();
    // CheckForHit is called here without an attack being started, so the blow it works with has to
    // be set by hand.
    combat->lastAttack = Blow("PlayerPunch1_DC");
    engine::GameObject* rock = Box("Rock", {0, 1, 1}, {0.5f, 0.5f, 0.5f});
    rock->layer = 9;
    Frames(1);
    // Both starting values are tried, because a single one could not tell a kept result from one
    // that is always set to the same value.
    for (bool before : {true, false}) {
        combat->targetHit = before;
        combat->CheckForHit();
        EXPECT_EQ(combat->targetHit, before);
    }
    // On layer 0 the rock no longer counts for the hit test, which then finds nothing and clears
    // the result instead of keeping it.
    rock->layer = 0;
    Frames(1);
    combat->targetHit = true;
    combat->CheckForHit();  // nothing in the box at all
    EXPECT_FALSE(combat->targetHit);
}

TEST_F(TargetsAndBlowsTest, WithAWeaponEveryAttackButtonSwingsItUnlessTheStickIsHeld) {
    for (const char* button : {"Punch", "Kick", "Fire"}) {
        for (bool stick : {false, true}) {
            SCOPED_TRACE(std::string(button) + (stick ? " with the stick" : ""));
            // Each of the six button and stick pairs gets a fresh scene. The fixture is already
            // set up on entry, so it has to be torn down before the first pair too.
            TearDown();
            SetUp();
            SpawnPlayer();
            Weapon bat;
            bat.weaponName = "Bat";
            bat.timesToUse = 5;
            bat.damageObject = Blow("BatSwing_DC");
            combat->equipWeapon(bat);
            if (stick) Stick(0, 1);
            Frames(2);
            if (std::string(button) == "Fire")
                Hold("Fire", true);
            else
                Press(button);
            Frames(1);
            // The release runs for every button, so a held Fire does not reach the next pair.
            Hold("Fire", false);
            EXPECT_EQ(State() == UNITSTATE::USEWEAPON, !stick);
            Stick(0, 0);
        }
    }
}

TEST_F(TargetsAndBlowsTest, AnEffectStartsOnlyTheParticleSystemsOfItsDirectChildren) {
    SpawnPlayer();
    auto* effects = player->GetComponent<ParticleEffectsController>();
    ASSERT_NE(effects, nullptr);
    effects->bloodParticleEffect.name = "TestSpark";
    effects->PlayBloodEffect({0, 1, 0}, engine::Quaternion(1, 0, 0, 0), {0, 1, 0});
    engine::GameObject* spark = effects->tempInstantiated.get();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->transform()->parent(), player->transform());
    engine::Transform* direct = spark->transform()->GetChild(0);
    auto* a = direct->gameObject()->GetComponent<engine::ParticleSystem>();
    auto* b = direct->GetChild(0)->gameObject()->GetComponent<engine::ParticleSystem>();
    EXPECT_EQ(a->particleCount(), 2);  // 2.5 goes to the even neighbour
    EXPECT_EQ(b->particleCount(), 0);  // two levels down: not started
    // Emitting directly on the deeper system shows that it can hold particles, so its earlier
    // count of 0 comes from not having been started.
    ParticleEffectsController::EmitRotatedParticle(b, {0, 1, 0});
    EXPECT_EQ(b->particleCount(), 4);  // 3.5 goes to 4
}

TEST_F(TargetsAndBlowsTest, TheCameraSearchTakesOnlyEnemiesInView) {
    auto* managers = engine::FindObjectOfType<GameStateController>()->gameObject();
    auto* rig = managers->AddComponent<CM_CameraController>();
    engine::GameObject* eye = engine::Runtime::Get().CreateObject("MainCamera");
    // The camera is not turned and looks along +z from z -4. The enemy at z -6 is therefore behind
    // it, though 6 m from the player against 8 m for the one ahead.
    eye->transform()->SetPosition({0, 2, -4});
    rig->mainCamera = eye->AddComponent<engine::Camera>();
    SpawnPlayer();
    engine::GameObject* behind = Enemy({0, 0, -6});  // behind the camera, nearer to the player
    engine::GameObject* ahead = Enemy({0, 0, 8});
    Frames(2);
    EXPECT_EQ(Finder()->FindTargetInRangeOptimized(10, combat->targetLayer), behind->transform());
    EXPECT_EQ(Finder()->FindTargetInRangeCameraFruwstomOptimized(10, combat->targetLayer), ahead->transform());
    // Without a camera in the rig nothing is in view.
    rig->mainCamera = nullptr;
    EXPECT_EQ(Finder()->FindTargetInRangeCameraFruwstomOptimized(10, combat->targetLayer), nullptr);
}
