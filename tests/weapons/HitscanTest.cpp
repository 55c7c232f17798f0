// The hitscan shooter on real Bullet geometry: range, spread, the push along the aim, damage by
// the tag of what a ray hits, the reticle colours.
#include "WeaponsTestSupport.hpp"

#include "core/base/UIObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/Time.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "population/AIAdvanceController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "weapons/FadeOutDecals.hpp"
#include "weapons/OstrevoObjectPool.hpp"

#include <cmath>

namespace {

using HitscanTest = WeaponsTest;

// A box at `position` on the default layer.
engine::GameObject* Box(const std::string& name, const std::string& tag, const engine::Vector3& position,
                        const engine::Vector3& size = {1, 2, 1}) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->tag = tag;
    go->transform()->SetPosition(position);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
}

// Whether the shot of this frame laid a bullet mark: a mark copy whose timer started now.
bool MarksLaid() {
    // A mark's startTime is set to the time of the shot plus 10, so this has to be asked before
    // another frame runs. A mark laid at 3.0 s holds 13.0; a frame later the sum is about 13.017
    // and no longer matches. That also keeps marks of earlier shots, still showing, from counting.
    for (const auto& copy : OstrevoObjectPool::Instance()->objRegistry[2].pooledObjs)
        if (copy && copy->activeSelf() &&
            std::abs(copy->transform()->GetChild(0)->GetComponent<FadeOutDecals>()->startTime -
                     (engine::Time::time() + 10.f)) < 1e-4f)
            return true;
    return false;
}

// The two targets are moved aside, not destroyed, so Find and EnemyHealth still reach them.
// Callers run a frame before they rely on the empty lane.
void ClearLane() {
    engine::GameObject::Find("TargetEnemy")->transform()->SetPosition({50, 0, 50});
    engine::GameObject::Find("Crate")->transform()->SetPosition({-50, 0.75f, 50});
}

TEST_F(HitscanTest, ARayReachesExactlyItsRange) {
    LoadRange();
    RaycastFireController* shooter = Shooter();
    shooter->inaccuracy = 0;
    HealthSystem* enemy = EnemyHealth();
    // The aim sits 0.5 m ahead of the player; the enemy's capsule face is 7.15 m from it.
    shooter->range = 7.f;
    // The face at 7.15 m lies between the two ranges: 7 m falls short, 7.3 m reaches it and costs
    // the 50 points of one ray.
    shooter->fire();
    EXPECT_EQ(enemy->CurrentHp, 1000);
    EXPECT_EQ(Events("ray missed").size(), 1u);
    shooter->range = 7.3f;
    shooter->fire();
    EXPECT_EQ(enemy->CurrentHp, 950);
}

TEST_F(HitscanTest, SpreadStaysWithinItsBoundAndNoneRunsAlongTheAim) {
    LoadRange();
    ClearLane();
    Box("Wall", "Stone", {0, 1.2f, 20.5f}, {40, 20, 1});
    Frames(1);
    RaycastFireController* shooter = Shooter();
    const engine::Vector3 origin = shooter->transform()->position();
    // The wall's centre is at z 20.5 and it is 1 m thick, so its near face is at 20. The bound
    // grows with this depth: at 19 m a spread of 0.08 allows 1.52 m to each side and as much up
    // and down.
    const float depth = 20.f - origin.z;
    for (float spread : {0.f, 0.08f}) {
        SCOPED_TRACE(spread);
        engine::Report::Clear();
        shooter->inaccuracy = spread;
        // The shooter itself keeps no spacing between shots, so forty calls in one frame give
        // forty rays.
        for (int i = 0; i < 40; ++i) shooter->fire();
        const auto hits = Events("ray hit");
        ASSERT_EQ(hits.size(), 40u);
        float widest = 0;
        for (const auto& h : hits) {
            const auto& p = h["detail"]["point"];
            const float dx = std::abs(p[0].get<float>() - origin.x), dy = std::abs(p[1].get<float>() - origin.y);
            EXPECT_LE(dx, spread * depth + 1e-3f);
            EXPECT_LE(dy, spread * depth + 1e-3f);
            widest = std::max({widest, dx, dy});
        }
        if (spread > 0) {
            // The upper bounds alone would also pass if inaccuracy were ignored. With offsets
            // spread evenly, eighty of them all staying in the inner half is practically
            // impossible.
            EXPECT_GT(widest, spread * depth * 0.5f) << "the spread is used";
        }
    }
}

TEST_F(HitscanTest, ThePushFollowsTheAimWhateverTheSpread) {
    LoadRange();
    // Face the crate (+x).
    Player()->transform()->SetRotation(engine::Euler(0, 90, 0));
    Frames(1);
    RaycastFireController* shooter = Shooter();
    shooter->inaccuracy = 0.08f;
    // Afloat, so no ground friction turns it.
    engine::Rigidbody* crate = Find("Crate")->GetComponent<engine::Rigidbody>();
    crate->useGravity = false;
    crate->transform()->SetPosition({8, 0.8f, 0});
    Frames(1);
    // Rays that pass beside the crate fly on to the ground; fire until one strikes it.
    auto crateHit = [] {
        for (const auto& e : Events("ray hit"))
            if (e["detail"]["target"]["name"] == "Crate") return true;
        return false;
    };
    // The loop stops at the first ray that strikes the crate, and the cap of 40 ends it if none
    // does.
    for (int shot = 0; shot < 40 && !crateHit(); ++shot) shooter->fire();
    ASSERT_TRUE(crateHit());
    // The push acts at the next physics step, which not every frame holds.
    for (int i = 0; i < 5 && glm::length(crate->velocity()) < 1e-3f; ++i) Frames(1);
    const engine::Vector3 v = crate->velocity();
    const engine::Vector3 flat(v.x, 0, v.z);
    // A crate that hardly moves has no direction worth comparing, and the division below needs a
    // length well above zero.
    ASSERT_GT(glm::length(flat), 0.05f);
    // The height is left out, so only the heading counts. A push along a ray at the sideways edge
    // of the spread would give about 0.9968 here and fail; the limit is 0.999.
    EXPECT_NEAR(flat.x / glm::length(flat), 1.f, 1e-3f);
}

TEST_F(HitscanTest, DamageGoesByTheTagOfWhatIsHit) {
    LoadRange();
    ClearLane();
    Frames(1);
    RaycastFireController* shooter = Shooter();
    shooter->inaccuracy = 0;
    // The unit stands 1.2 m below the aim and its collider's centre 1 m above the unit. The box is
    // 2 m high, so it spans from 1.2 m below the aim to 0.8 m above it, and the straight ray meets
    // it.
    const engine::Vector3 ahead = shooter->transform()->position() + engine::Vector3(0, -1.2f, 4);

    // healthLost is compared just for units with a brain and vehicles with a body, where the hit
    // goes to the unit. In the other rows colliderLost counts and the unit must lose nothing,
    // which is why the plain enemy's healthLost is not read.
    struct Case {
        const char* name;
        const char* tag;
        bool body, brain, vehicle;
        int healthLost;     // of the object that should take it
        int colliderLost;   // of a health beside the collider itself, when it is not the unit
        bool marked;
    } cases[] = {
        {"plain enemy", "Enemy", false, false, false, 50, 50, true},
        {"enemy with a brain", "Enemy", true, true, false, 50, 0, false},
        {"flesh", "Flesh", false, false, false, 0, 0, false},
        {"car", "Vehicle", true, false, true, 50, 0, false},
        {"vehicle without a body", "Vehicle", false, false, true, 0, 0, true},
        {"wall", "Untagged", false, false, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is the parent; the collider is its child carrying a health of its own.
        engine::GameObject* unit = engine::GameObject::Create(c.name);
        unit->tag = c.tag;
        unit->transform()->SetPosition(ahead);
        engine::GameObject* part = Box(std::string(c.name) + " part", c.tag, ahead + engine::Vector3(0, 1, 0));
        part->transform()->SetParent(unit->transform());
        auto* unitHealth = unit->AddComponent<HealthSystem>();
        auto* partHealth = part->AddComponent<HealthSystem>();
        // Both healths start equal, so the points missing from each show which of the two took the
        // hit.
        unitHealth->MaxHp = unitHealth->CurrentHp = partHealth->MaxHp = partHealth->CurrentHp = 500;
        // A kinematic body neither falls nor gives way, so the unit is still in the line of fire
        // after the frame below.
        if (c.body) unit->AddComponent<engine::Rigidbody>()->isKinematic = true;
        if (c.brain) unit->AddComponent<AIAdvanceController>();
        if (c.vehicle && c.body) {
            unit->AddComponent<AIVehicleAdvanceController>();
            // A vehicle's health is given through its container. The vehicle without a body gets
            // no container and takes no damage, but it does get a mark.
            unit->AddComponent<VehicleScriptsContainer>()->healthSystem = unitHealth;
        }
        Frames(1);
        engine::Report::Clear();
        shooter->fire();
        ASSERT_EQ(Events("ray hit").size(), 1u);
        const int unitLost = 500 - unitHealth->CurrentHp, partLost = 500 - partHealth->CurrentHp;
        if (c.brain || (c.vehicle && c.body)) {
            EXPECT_EQ(unitLost, c.healthLost);
            EXPECT_EQ(partLost, c.colliderLost);
        } else {
            EXPECT_EQ(partLost, c.colliderLost);
            EXPECT_EQ(unitLost, 0);
        }
        // No frame may run between the shot and this check, since MarksLaid compares with the
        // current time.
        EXPECT_EQ(MarksLaid(), c.marked);
        // The next unit is built on the same spot, so this one has to be gone before the next ray
        // flies.
        engine::Destroy(unit);
        Frames(1);
    }
}

TEST_F(HitscanTest, TheReticleIsRedOverEnemiesGreenOverCompanionsWhiteElsewhere) {
    LoadRange();
    engine::Image* aim = UIObjectsContainer::Instance()->aimImage.get();
    Frames(1);
    EXPECT_EQ(aim->color, RaycastFireController::kEnemyColor);
    // Changing the tag of the same object leaves distance and shape as they were, so the new
    // colour can come from the tag alone.
    Find("TargetEnemy")->tag = "Companion";
    Frames(1);
    EXPECT_EQ(aim->color, RaycastFireController::kCompanionColor);
    Find("TargetEnemy")->tag = "Wood";
    Frames(1);
    EXPECT_EQ(aim->color, RaycastFireController::kPlainColor);
    ClearLane();
    Frames(2);
    EXPECT_EQ(aim->color, RaycastFireController::kPlainColor);
}

}  // namespace

namespace {

TEST_F(HitscanTest, ThreeRaysAShotEachWithItsOwnDamage) {
    LoadRange();
    RaycastFireController* shooter = Shooter();
    shooter->inaccuracy = 0;
    shooter->projectilecount = 3;
    shooter->fire();
    EXPECT_EQ(Events("ray hit").size(), 3u);
    // Each ray takes its own 50 points: 1000 - 3 x 50 = 850.
    EXPECT_EQ(EnemyHealth()->CurrentHp, 850);
    shooter->projectilecount = 0;
    shooter->fire();
    // The report still holds the first shot's three hits, so an unchanged total means that the
    // second shot cast nothing.
    EXPECT_EQ(Events("ray hit").size(), 3u) << "no rays at all";
}

TEST_F(HitscanTest, AMissDrawsItsTracerToTheShootingPointAndNothingElse) {
    LoadRange();
    ClearLane();
    Frames(1);
    RaycastFireController* shooter = Shooter();
    shooter->inaccuracy = 0;
    // The tracer starts at the shooter's current muzzle. The shooter is called directly here, with
    // no gun's fire to choose one, so the test sets it.
    shooter->currentmuzzle = Gun(0)->muzzle.get();
    shooter->fire();
    ASSERT_EQ(Events("ray missed").size(), 1u);
    engine::GameObject* tracer = OstrevoObjectPool::Instance()->objRegistry[1].pooledObjs[0].get();
    ASSERT_TRUE(tracer->activeSelf());
    auto* line = tracer->GetComponent<engine::LineRenderer>();
    // With nothing hit there is no point of impact, so the line has to end on the camera's
    // shooting point.
    const engine::Vector3 end = CM_CameraController::Instance()->cameraShootingPoint->position();
    EXPECT_NEAR(glm::distance(line->GetPosition(1), end), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(line->GetPosition(0), Gun(0)->muzzle->position()), 0.f, 1e-4f);
    EXPECT_EQ(EnemyHealth()->CurrentHp, 1000);
    // Five frames last about 0.083 s, past the 0.05 s that the tracer is shown.
    Frames(5);
    EXPECT_FALSE(tracer->activeSelf()) << "a twentieth of a second on screen";
}

}  // namespace
