// The missile launcher's pieces on a real physics world: the shot spacing and its own
// ammunition, the missile's lifetime, the blast's damage by tag and distance, and the pool
// that reuses its copies.
#include "WeaponsTestSupport.hpp"

#include "engine/Assets.hpp"
#include "engine/Time.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "weapons/Drakmor/Damage.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"
#include "weapons/Drakmor/ObjectPoolManager.hpp"
#include "weapons/Drakmor/WeaponLauncher.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"

namespace {

// Exercises the launcher, the missile's damage component and the copy pool one by one, without a
// gun in hand. Launcher tests call Shoot frame by frame and read its ammunition, its reload flag
// and the reported launches and bursts. Blast tests place targets, set off a blast by hand and
// read the health at once, since the damage is dealt within that call. LoadRange has to come
// before anything that touches the scene, the player or the pool.
class MissileLauncherTest : public WeaponsTest {
protected:
    // A launcher 20 m up, pointing at the sky, so its missiles meet nothing.
    Drakmor::WeaponLauncher* SkyLauncher() {
        engine::GameObject* go = engine::GameObject::Create("SkyLauncher");
        go->transform()->SetPosition({0, 20, 0});
        // The up direction is given as +z because the usual +y would be parallel to the view and
        // leave the rotation undefined.
        go->transform()->SetRotation(engine::LookRotation({0, 1, 0}, {0, 0, 1}));
        auto* l = go->AddComponent<Drakmor::WeaponLauncher>();
        l->Missile.name = "Missile";
        l->OnActive = true;
        return l;
    }
    static engine::GameObject* Box(const char* name, const char* tag, const engine::Vector3& at, bool body) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->tag = tag;
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
        if (body) go->AddComponent<engine::Rigidbody>()->isKinematic = true;
        auto* health = go->AddComponent<HealthSystem>();
        health->MaxHp = health->CurrentHp = 500;
        return go;
    }
    // A blast of `damage` made by a missile's damage component at `at`.
    static void BlastAt(const engine::Vector3& at, int damage, float radius) {
        engine::GameObject* go = engine::GameObject::Create("Blast");
        go->transform()->SetPosition(at);
        auto* d = go->AddComponent<Drakmor::Damage>();
        d->Explosive = true;
        d->DamageRadius = d->ExplosionRadius = radius;
        // No force, so a blast changes health alone and leaves its targets where they stand for
        // the next one.
        d->ExplosionForce = 0;
        // All bits set, so no layer is left out of the blast.
        d->layerMask = 0xFFFFFFFFu;
        d->damageObject.SetDamage(damage);
        d->Active();
    }
};

TEST_F(MissileLauncherTest, ShootEveryFrameFiresEveryTwoTenthsOfASecondAndStopsWhenTheLauncherIsEmpty) {
    LoadRange();
    auto* l = SkyLauncher();
    l->Ammo = l->AmmoMax = 3;
    l->ReloadTime = 1;
    std::vector<float> shots;
    for (int frame = 0; frame < 60; ++frame) {
        // Shoot may decline to fire, so a shot is recognised by the drop in Ammo across the call.
        const int before = l->Ammo;
        l->Shoot(true);
        if (l->Ammo != before) shots.push_back(engine::Time::time());
        Frames(1);
    }
    ASSERT_EQ(shots.size(), 3u) << "three shots, then the launcher reloads";
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 0.2f, 0.02f);
    // The loop lasts about 1 s. With shots 0.2 s apart the third falls at about 0.6 s and the 1 s
    // reload ends near 1.6 s: still running here, over after the next second.
    EXPECT_TRUE(l->Reloading);
    Seconds(1.f);
    EXPECT_FALSE(l->Reloading);
    EXPECT_EQ(l->Ammo, 3);
}

TEST_F(MissileLauncherTest, InfinityAmmoNeverStartsAReload) {
    LoadRange();
    auto* l = SkyLauncher();
    l->InfinityAmmo = true;
    for (int frame = 0; frame < 90; ++frame) {
        l->Shoot(true);
        Frames(1);
        EXPECT_FALSE(l->Reloading);
    }
    // Ninety frames are 1.5 s, which holds seven spacings of 0.2 s.
    EXPECT_GE(Events("missile launched").size(), 7u);
}

TEST_F(MissileLauncherTest, AMissileThatMeetsNothingBurstsHalfASecondBeforeItsLifetimeEnds) {
    LoadRange();
    auto* l = SkyLauncher();
    Seconds(0.2f);  // past the first spacing
    l->Shoot(true);
    ASSERT_EQ(Events("missile launched").size(), 1u);
    const float launched = engine::Time::time();
    Seconds(5.f);
    const auto burst = Events("missile burst");
    ASSERT_EQ(burst.size(), 1u);
    // A burst at 4.5 s belongs to a lifetime of 5 s. The wait covers the whole lifetime, so a
    // second burst at its end would show in the count above.
    EXPECT_NEAR(burst[0]["time"].get<double>() - launched, 4.5, 0.05);
}

TEST_F(MissileLauncherTest, ThePoolHandsBackAReturnedCopyInsteadOfMakingANewOne) {
    LoadRange();
    Drakmor::ObjectPoolManager* pool = Drakmor::WeaponSystem::Pool.get();
    ASSERT_NE(pool, nullptr);
    engine::GameObject* a = pool->Instantiate("MissileBlastEffect", {0, 1, 0}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_NE(a, nullptr);
    engine::GameObject* b = pool->Instantiate("MissileBlastEffect", {0, 1, 0}, engine::Quaternion(1, 0, 0, 0));
    EXPECT_NE(a, b) << "the first is still in use";
    Drakmor::WeaponSystem::Release(a);
    EXPECT_FALSE(a->activeSelf());
    engine::GameObject* c = pool->Instantiate("MissileBlastEffect", {3, 1, 0}, engine::Quaternion(1, 0, 0, 0));
    // The copy released last is handed out again, active and moved to the new place. Two copies
    // made for three requests confirms that nothing new was built.
    EXPECT_EQ(c, a);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FLOAT_EQ(c->transform()->position().x, 3.f);
    EXPECT_EQ(pool->CopiesMade(), 2);
}

TEST_F(MissileLauncherTest, TheBlastHurtsThePlayerLessWithDistanceAndNeverMoreThanInFull) {
    struct Case {
        float distance, factor;
    } cases[] = {{0.f, 1.f}, {0.25f, 1.f}, {5.f, 1.f - 19.f / 39.f}, {10.f, 0.f}, {12.f, 0.f}};
    for (const Case& c : cases) EXPECT_NEAR(Drakmor::Damage::PlayerBlastFactor(c.distance), c.factor, 1e-5f) << c.distance;
    LoadRange();
    HealthSystem* player = Player()->GetComponent<HealthSystem>();
    player->MaxHp = player->CurrentHp = 1000;
    const engine::Vector3 p = Player()->transform()->position();
    // The radius of 12 m keeps the player inside the blast, so the loss depends on the distance
    // factor alone.
    BlastAt(p + engine::Vector3(0, 0, 5.f), 100, 12.f);
    EXPECT_EQ(player->CurrentHp, 1000 - 51) << "100 x (1 - 19/39), truncated";
    Frames(1);
    BlastAt(p + engine::Vector3(0, 0, 0.1f), 100, 12.f);
    EXPECT_EQ(player->CurrentHp, 949 - 100) << "never more than the whole damage";
}

TEST_F(MissileLauncherTest, ABlastDamagesAColliderWithoutABodyThroughItsOwnObjectAndEachColliderOfABody) {
    LoadRange();
    engine::GameObject* post = Box("Post", "Enemy", {30, 0.5f, 0}, false);
    engine::GameObject* hulk = Box("Hulk", "Enemy", {32, 0.5f, 0}, true);
    engine::GameObject* arm = engine::GameObject::Create("Arm");
    arm->transform()->SetParent(hulk->transform(), false);
    arm->transform()->SetLocalPosition({0, 1, 0});
    arm->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    Frames(1);
    // The blast is 1 m from both objects and about 1.4 m from the arm, all within the 4 m. The arm
    // has no health of its own, so its 40 points go to the hulk's: 500 - 2 x 40 = 420, against 460
    // for the post.
    BlastAt({31, 0.5f, 0}, 40, 4.f);
    EXPECT_EQ(post->GetComponent<HealthSystem>()->CurrentHp, 460);
    EXPECT_EQ(hulk->GetComponent<HealthSystem>()->CurrentHp, 420) << "once for each of its two colliders";
}

}  // namespace
