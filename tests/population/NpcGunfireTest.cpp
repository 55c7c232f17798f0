// A gangster's pistol on the game's template: the clip and the timed reload, re-arming that keeps
// the asset's clip and drops a reload cut off by putting the gun away, a gun without reserve, the
// guns shown for shooting, and a tracer that carries the gun's record to the body it hits.
#include "NpcTestSupport.hpp"

#include "engine/render/ParticleSystem.hpp"
#include "population/AIGunController.hpp"
#include "population/AIShootingController.hpp"
#include "population/NPCTracerCollisionController.hpp"
#include "weapons/WeaponEffects.hpp"

using namespace npc;

namespace {

class NpcGunfireTest : public NpcTest {
protected:
    engine::GameObject* shooter = nullptr;
    AIGunController* gun = nullptr;

    // A gangster drawing its gun, with nobody to shoot at: only the test pulls the trigger.
    void Arm() {
        // The player near enough that the shooter does not give up at once.
        player->transform()->SetPosition({0, 0, -3});
        shooter = Spawn("Gangster", {0, 0, 0});
        Frames(2);
        Brain(shooter)->SetCurrentAIBehavior(AIBehavior::Shooting);
        Parts(shooter)->enemyAI->target = nullptr;
        gun = Parts(shooter)->aIShootingController->currentGun();
        ASSERT_NE(gun, nullptr);
        Frames(1);
    }
    // Pulls the trigger once and lets the gun's frame fire; true when a round left the clip.
    bool Shot() {
        const int before = gun->currentammo;
        gun->Fire();
        Frames(1);
        return gun->currentammo == before - 1;
    }
};

}  // namespace

TEST_F(NpcGunfireTest, ShootingShowsOneGunAndPuttingAwayHidesIt) {
    Arm();
    AIShootingController* guns = Parts(shooter)->aIShootingController.get();
    EXPECT_TRUE(guns->gunsParentTransform()->gameObject()->activeSelf());
    EXPECT_TRUE(gun->gameObject()->activeSelf());
    EXPECT_EQ(Parts(shooter)->enemyAI->currentShooterWeapon.damageObject_DC.name, "NpcPistolShot_DC");
    Brain(shooter)->SetCurrentAIBehavior(AIBehavior::Wandering);
    EXPECT_FALSE(guns->gunsParentTransform()->gameObject()->activeSelf());
    EXPECT_FALSE(gun->gameObject()->activeInHierarchy());
    EXPECT_FALSE(guns->enabled());
}

TEST_F(NpcGunfireTest, TheTwentiethShotEmptiesTheClipAndTheNextComesAfterTheReload) {
    Arm();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Shot()) << i;
    EXPECT_EQ(gun->currentammo, 0);
    EXPECT_TRUE(gun->isreloading);
    // 3 s and the reload clip's length (1.2 s): refused until then, loaded after.
    Seconds(3.f + 1.2f - 0.2f);
    EXPECT_FALSE(Shot());
    EXPECT_TRUE(gun->isreloading);
    Seconds(0.3f);
    EXPECT_FALSE(gun->isreloading);
    // The shot asked for during the reload stays asked for and leaves as soon as it is loaded.
    EXPECT_EQ(gun->currentammo, 19);
    EXPECT_TRUE(Shot());
    // The reserve is only tested, never spent.
    EXPECT_EQ(gun->ammo, 60);
}

TEST_F(NpcGunfireTest, ReArmingKeepsTheAssetsClipSize) {
    Arm();
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(Shot());
    ASSERT_EQ(gun->currentammo, 7);
    // Put away and drawn again with seven left: still a clip of twenty.
    Brain(shooter)->SetCurrentAIBehavior(AIBehavior::Wandering);
    Brain(shooter)->SetCurrentAIBehavior(AIBehavior::Shooting);
    gun = Parts(shooter)->aIShootingController->currentGun();
    EXPECT_EQ(gun->clipSize, 20);
    EXPECT_EQ(gun->currentammo, 7);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(Shot());
    Seconds(4.5f);
    EXPECT_EQ(gun->currentammo, 20);
}

TEST_F(NpcGunfireTest, AReloadCutOffByPuttingTheGunAwayIsDroppedOnReArming) {
    Arm();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Shot());
    ASSERT_TRUE(gun->isreloading);
    Seconds(1.f);
    // Put away mid-reload: the sequence stops with the gun.
    Brain(shooter)->SetCurrentAIBehavior(AIBehavior::Wandering);
    Seconds(5.f);
    Brain(shooter)->SetCurrentAIBehavior(AIBehavior::Shooting);
    gun = Parts(shooter)->aIShootingController->currentGun();
    EXPECT_FALSE(gun->isreloading);
    // The empty clip reloads afresh and the gun fires again.
    Frames(1);
    EXPECT_TRUE(gun->isreloading);
    Seconds(4.5f);
    EXPECT_EQ(gun->currentammo, 20);
    EXPECT_TRUE(Shot());
}

TEST_F(NpcGunfireTest, WithoutReserveAnEmptyGunNeitherFiresNorReloads) {
    Arm();
    gun->ammo = 0;
    gun->currentammo = 0;
    Frames(1);
    EXPECT_FALSE(gun->canreload);
    EXPECT_FALSE(gun->isreloading);
    gun->Fire();
    Frames(1);
    EXPECT_EQ(gun->currentammo, 0);
    EXPECT_EQ(Count("gun fired"), 0);
}

TEST_F(NpcGunfireTest, ATracerCarriesTheGunsRecordToTheBodyItHits) {
    Spawn("WeaponEffects", {0, -50, 0});
    WeaponEffects* effects = WeaponEffects::Instance();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(effects->npcTracerParticles.get(), nullptr);
    // The target stands on the Enemy layer: let the tracer strike it.
    engine::GameObject* target = Spawn("Pedestrian", {0, 0, 8}, 180);
    // On the player's layer, which the tracers strike (the shooter's own they fly through).
    target->layer = 8;
    Arm();
    // The shooter faces the target; its guns point the way it faces.
    shooter->transform()->SetRotation(engine::Euler(0, 0, 0));
    Parts(shooter)->gunsParentTransform->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    HealthSystem* health = Parts(target)->healthSystem.get();
    const int before = health->CurrentHp;
    ASSERT_TRUE(Shot());
    Frames(20);
    EXPECT_EQ(Count("tracer hit", "Pedestrian"), 1);
    EXPECT_EQ(health->CurrentHp, before - 2);
    auto* handler = engine::FindObjectOfType<NPCTracerCollisionController>();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->damageObject.damageObject_DC.name, "NpcPistolShot_DC");
    EXPECT_EQ(handler->damageObject.inflictor.get(), shooter);
}
