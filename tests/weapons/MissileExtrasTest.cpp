// The missile launcher's smaller pieces: the hit points that "ApplyDamage" lowers, the ray
// weapon, and the blast that pushes bodies.
#include "WeaponsTestSupport.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/LineRenderer.hpp"
#include "weapons/Drakmor/DamageManager.hpp"
#include "weapons/Drakmor/Explosion.hpp"
#include "weapons/Drakmor/RayShoot.hpp"

namespace {

using MissileExtrasTest = WeaponsTest;

// The body is not kinematic and weighs 1, so a blast can visibly move it. The cube is 1 m wide,
// which puts each face half a metre from `at`.
engine::GameObject* Crate(const char* name, const engine::Vector3& at, int hp) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
    go->AddComponent<engine::Rigidbody>()->mass = 1;
    go->AddComponent<Drakmor::DamageManager>()->HP = hp;
    return go;
}

TEST_F(MissileExtrasTest, ARayWeaponDamagesWhatItHitsUntilItsHitPointsRunOut) {
    LoadRange();
    // Both are Refs because the second ray destroys the crate: a Ref then tests as false, while a
    // raw pointer would dangle.
    engine::Ref<engine::GameObject> crate = Crate("HitPointCrate", {-20, 0.5f, -15}, 30);
    engine::Ref<Drakmor::DamageManager> points = crate->GetComponent<Drakmor::DamageManager>();
    Frames(1);
    for (int shot = 0; shot < 2; ++shot) {
        engine::GameObject* ray = engine::GameObject::Create("Ray");
        ray->transform()->SetPosition({-20, 0.5f, -25});
        ray->AddComponent<engine::LineRenderer>();
        auto* r = ray->AddComponent<Drakmor::RayShoot>();
        // The ray is cast during the frame below, so the damage must be set before it. The points
        // go from 30 to 10, and the second 20 uses them up.
        r->Damage = 20;
        Frames(1);
        EXPECT_NEAR(r->AimPoint.z, -15.5f, 0.05f) << "the trail ends on the crate's face";
        EXPECT_EQ(ray->GetComponent<engine::LineRenderer>()->positionCount(), 2);
        if (shot == 0) {
            EXPECT_EQ(points->HP, 10);
        }
    }
    EXPECT_FALSE(crate) << "30 hit points take two rays of 20; then it goes";
}

TEST_F(MissileExtrasTest, ABlastPushesTheBodiesWithinItsRadiusOnly) {
    LoadRange();
    engine::GameObject* near = Crate("Near", {20, 0.5f, -18}, 100);
    engine::GameObject* far = Crate("Far", {20, 0.5f, -8}, 100);
    Frames(1);
    engine::GameObject* blast = engine::GameObject::Create("Blast");
    // Kept inactive until Force and Radius are set, so the blast cannot go off with its default
    // values.
    blast->SetActive(false);
    blast->transform()->SetPosition({20, 0.2f, -20});
    auto* e = blast->AddComponent<Drakmor::Explosion>();
    e->Force = 500;
    e->Radius = 6;
    blast->SetActive(true);
    // One frame may pass without a physics step, and the push shows in the velocity after a step.
    Frames(2);
    const engine::Vector3 v = near->GetComponent<engine::Rigidbody>()->velocity();
    // The near crate is about 2 m from the blast on its +z side, so being pushed away means a
    // positive z speed.
    EXPECT_GT(v.z, 0.5f) << v.x << " " << v.y << " " << v.z;
    EXPECT_NEAR(glm::length(far->GetComponent<engine::Rigidbody>()->velocity()), 0.f, 0.05f) << "12 m off: untouched";
}

}  // namespace
