// The cyclic effect pool and the hit feedback: copies handed out in turn, the safety check,
// impact objects and sounds by surface, where marks go, and a mark's life.
#include "WeaponsTestSupport.hpp"

#include "engine/Layers.hpp"
#include "engine/Time.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "player/UnitAnimator.hpp"
#include "weapons/FadeOutDecals.hpp"
#include "weapons/shell.hpp"
#include "weapons/OstrevoObjectPool.hpp"
#include "weapons/WeaponEffects.hpp"

namespace {

using EffectsTest = WeaponsTest;

constexpr int kTracers = 1;  // the range's registry: 0 casings, 1 tracers, 2 marks
constexpr int kMarks = 2;

// The collider's size is 1 on each side, so the scale alone sets the size in the world: an
// unscaled box at z = 5 has its near face at z = 4.5. The tag decides which surface the effects
// take it for.
engine::GameObject* Box(const std::string& name, const std::string& tag, const engine::Vector3& position,
                        const engine::Vector3& scale = {1, 1, 1}) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->tag = tag;
    go->transform()->SetPosition(position);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
    return go;
}

// A miss fails the test but does not stop it; the caller then gets a hit that names no collider.
// Run a frame after making a box before casting at it, as the tests here do.
engine::RaycastHit HitOn(const engine::Vector3& from, const engine::Vector3& direction) {
    engine::RaycastHit hit;
    EXPECT_TRUE(engine::Physics::Raycast(from, direction, hit, 50.f));
    return hit;
}

TEST_F(EffectsTest, CopiesComeInTurnAndTheFirstReturnsMovedWhenThePoolIsSpent) {
    LoadRange();
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    const int size = pool->objRegistry[kTracers].poolSize;
    std::vector<engine::GameObject*> copies;
    // One request more than the pool holds, so the last one wraps round to the first copy and
    // moves it to x = size.
    for (int i = 0; i <= size; ++i) copies.push_back(pool->SpawnPooledObj(kTracers, {float(i), 0, 0}, {1, 0, 0, 0}));
    EXPECT_EQ(copies.front(), copies.back());
    EXPECT_EQ(copies.front()->transform()->position().x, float(size));
    EXPECT_TRUE(copies.front()->activeSelf()) << "still in use, simply moved";
    EXPECT_EQ(copies.front()->name, "BulletTracer 1");
    // With the safety check, a copy that is still active comes back inactive, under the pool.
    for (int i = 1; i < size; ++i) ASSERT_TRUE(copies[i]->activeSelf());
    // The wrap above used up the first copy again, so the second is next in turn. Callers that
    // pass true must expect an inactive object.
    engine::GameObject* checked = pool->SpawnPooledObj(kTracers, {0, 5, 0}, {1, 0, 0, 0}, true);
    EXPECT_EQ(checked, copies[1]);
    EXPECT_FALSE(checked->activeSelf());
    EXPECT_EQ(checked->transform()->parent(), pool->transform());
}

TEST_F(EffectsTest, AnIndexOutsideTheRegistryGivesALogLineAndNoEffect) {
    LoadRange();
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    // The log's counter runs on across calls, so the checks compare with its value at the start.
    const int errors = engine::Log::ErrorCount();
    // The registry's size is the first index past its end; -1 below tests the other side, with the
    // safety check on.
    EXPECT_EQ(pool->SpawnPooledObj(static_cast<int>(pool->objRegistry.size()), {0, 0, 0}, {1, 0, 0, 0}), nullptr);
    EXPECT_EQ(pool->SpawnPooledObj(-1, {0, 0, 0}, {1, 0, 0, 0}, true), nullptr);
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 2);
    // A mark table naming a missing entry lays nothing and breaks nothing.
    WeaponEffects* effects = WeaponEffects::Instance();
    // Entry 40 lies outside the registry, so the refusal happens in the pool, after the mark has
    // been chosen.
    effects->metalMarksID = {40};
    Box("Wall", "Metal", {0, 1, 5});
    Frames(1);
    effects->BulletMarks(HitOn({0, 1, 0}, {0, 0, 1}), false);
    effects->bulletTracerLineRendererID = 99;
    effects->BulletTracersWithLineRenderer({0, 0, 0}, {0, 0, 5});
    // Two errors from the direct requests, one from the mark and one from the tracer.
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 4);
}

TEST_F(EffectsTest, ImpactsGoBySurface) {
    LoadRange();
    WeaponEffects* effects = WeaponEffects::Instance();
    // Vehicle and Untagged share an impact object but differ in sound and in throwing, so the
    // three results are chosen separately. Melee changes the sound for wood, while glass keeps its
    // usual one.
    struct Case {
        const char* tag;
        bool melee;
        const char* impact;
        bool throws;
        const char* sound;
    } cases[] = {
        {"Vehicle", false, "MetalImpact", true, "MetalImpactSound"},
        {"Untagged", false, "MetalImpact", false, "DefaultImpactSound"},
        {"Glass", true, "GlassImpact", false, "GlassImpactSound"},
        {"Wood", true, "WoodImpact", true, "WoodImpactSoundMelee"},
        {"Enemy", false, "FleshImpact", false, "FleshImpactSound"},
        {"Water", false, "WaterImpact", false, "WaterImpactSound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        engine::GameObject* wall = Box(std::string("Wall ") + c.tag, c.tag, {0, 1, 5});
        Frames(1);
        const engine::RaycastHit hit = HitOn({0, 1, 0}, {0, 0, 1});
        EXPECT_TRUE(effects->ImpactEffects(hit.collider, hit.point, false, c.melee, hit.normal));
        ASSERT_NE(effects->impactObj.get(), nullptr);
        EXPECT_EQ(effects->impactObj->name, c.impact);
        EXPECT_EQ(effects->rotateParticle, c.throws);
        EXPECT_EQ(effects->hitSound, c.sound);
        EXPECT_EQ(effects->impactObj->transform()->position(), hit.point);
        // The burst: the emitter's rate (8) at once; thrown ones fly off along the normal.
        auto* particles = effects->impactObj->transform()->GetChild(0)->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(particles, nullptr);
        ASSERT_GE(particles->particleCount(), 8);
        if (c.throws) {
            // The buffer is sized first because GetParticles fills the vector it is given and
            // returns how many it wrote.
            std::vector<engine::Particle> live(particles->particleCount());
            ASSERT_GT(particles->GetParticles(live), 0);
            const engine::Vector3 v = live.back().velocity;
            // Both vectors have length 1, so a dot product of 1 means the particle flies straight
            // out of the surface.
            EXPECT_NEAR(glm::dot(glm::normalize(v), hit.normal), 1.f, 1e-4f);
            // Dividing by the emitter's start speed leaves the factor applied to the throw, which
            // must lie between 0.1 and 1.75; the small margins allow for rounding.
            const float speed = glm::length(v) / particles->main.startSpeed;
            EXPECT_GE(speed, 0.1f - 1e-4f);
            EXPECT_LE(speed, 1.75f + 1e-4f);
        }
        // The next wall goes to the same place, so this one must be gone before the ray is cast
        // again; the frame gives the removal time to take effect.
        engine::Destroy(wall);
        Frames(1);
    }
}

TEST_F(EffectsTest, MarksStayOffRefusedSurfacesAndKeepTheirSizeOnScaledOnes) {
    LoadRange();
    WeaponEffects* effects = WeaponEffects::Instance();
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    // Counts the marks in use; an empty reference in the pool counts as none.
    auto activeMarks = [&] {
        int n = 0;
        for (const auto& copy : pool->objRegistry[kMarks].pooledObjs) n += copy && copy->activeSelf();
        return n;
    };
    struct Case {
        const char* tag;
        int layer;
    } refused[] = {{"Water", 0}, {"Flesh", 0}, {"PickUp", 0}, {"Usable", 0}, {"NoHitMark", 0}, {"Stone", 9}, {"Stone", 27}};
    // The first five are refused for their tag, on layer 0. The last two are refused for their
    // layer alone: the same Stone tag takes a mark on the big wall below.
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.tag) + " on layer " + std::to_string(c.layer));
        engine::GameObject* wall = Box("Refused", c.tag, {0, 1, 5});
        wall->layer = c.layer;
        Frames(1);
        engine::RaycastHit hit;
        // Casts against all layers, so that a box on layer 9 or 27 is surely struck and the
        // refusal comes from BulletMarks, not from a ray that missed.
        ASSERT_TRUE(engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 50.f, engine::Layers::kAll));
        effects->BulletMarks(hit, false);
        EXPECT_EQ(activeMarks(), 0);
        engine::Destroy(wall);
        Frames(1);
    }
    // A wall scaled twice over: the decal keeps its designed thickness in the world.
    Box("Big", "Stone", {0, 2, 6}, {2, 2, 2});
    Frames(1);
    // The wall is two units wide around (0, 2, 6), so the ray at height 1.5 meets its near face at
    // z = 5, away from the centre.
    const engine::RaycastHit hit = HitOn({0, 1.5f, 0}, {0, 0, 1});
    effects->BulletMarks(hit, false);
    ASSERT_EQ(activeMarks(), 1);
    engine::GameObject* holder = nullptr;
    // Exactly one mark is active, as asserted above, so the search cannot end without a holder.
    for (const auto& copy : pool->objRegistry[kMarks].pooledObjs)
        if (copy->activeSelf()) holder = copy.get();
    engine::Transform* decal = holder->transform()->GetChild(0);
    // The lossy scale is the scale in the world; had the decal taken on the wall's factor of 2, it
    // would be 0.02 thick.
    EXPECT_NEAR(decal->lossyScale().y, 0.01f, 1e-5f);
    EXPECT_NEAR(glm::dot(decal->up(), hit.normal), 1.f, 1e-4f);
    // The holder sits slightly off the surface along the normal, which keeps the decal out of the
    // wall's own plane, where the two would flicker.
    EXPECT_NEAR(glm::distance(holder->transform()->position(), hit.point + hit.normal * WeaponEffects::kMarkLift), 0.f,
                1e-4f);
    // Parented to the pool rather than the wall, the holder does not inherit the wall's scale.
    EXPECT_EQ(holder->transform()->parent(), pool->transform());
}

TEST_F(EffectsTest, AMarkStaysFadesAndReturnsToThePool) {
    LoadRange();
    WeaponEffects* effects = WeaponEffects::Instance();
    Box("Wall", "Wood", {0, 1, 5});
    Frames(1);
    effects->BulletMarks(HitOn({0, 1, 0}, {0, 0, 1}), false);
    engine::GameObject* holder = nullptr;
    for (const auto& copy : OstrevoObjectPool::Instance()->objRegistry[kMarks].pooledObjs)
        if (copy->activeSelf()) holder = copy.get();
    ASSERT_NE(holder, nullptr);
    // The fading component sits on the holder's child, while the pool hands out and takes back the
    // holder.
    FadeOutDecals* fade = holder->transform()->GetChild(0)->GetComponent<FadeOutDecals>();
    ASSERT_EQ(fade->markDuration, 10);
    // Reads the material afresh at each call, so every check sees the current colour.
    auto alpha = [&] { return fade->RendererComponent->material()->color.a; };
    Seconds(9.9f);
    EXPECT_FLOAT_EQ(alpha(), 1.f) << "opaque for markDuration seconds";
    // 10.5 s in all: half-way through the one-second fade, hence about 0.5.
    Seconds(0.6f);
    EXPECT_NEAR(alpha(), 0.5f, 0.05f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(alpha(), 0.f) << "gone from view after markDuration + 1";
    // Invisible is not yet free: from about 11 s to 20 s the copy still counts as in use.
    EXPECT_TRUE(holder->activeSelf());
    Seconds(8.8f);
    EXPECT_TRUE(holder->activeSelf());
    // 20.1 s in all, just past twice the 10 s of markDuration; the check before it was at 19.9 s.
    Seconds(0.2f);
    EXPECT_FALSE(holder->activeSelf()) << "free again after twice markDuration";
    EXPECT_EQ(holder->transform()->parent(), OstrevoObjectPool::Instance()->transform());
}

}  // namespace

namespace {

TEST_F(EffectsTest, TheAnimationHubSpawnsItsEffectsFromThePool) {
    LoadRange();
    UnitAnimator* hub = Player()->unitAnimator.get();
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    // Each case pairs a method of the hub with the registry entry it must draw from and the height
    // above the player's position where the effect appears.
    struct Case {
        void (UnitAnimator::*show)();
        int entry;
        float height;
    } cases[] = {{&UnitAnimator::ShowHitEffect, 3, 1.6f},
                 {&UnitAnimator::ShowDefendEffect, 4, 1.3f},
                 {&UnitAnimator::ShowDustEffectLand, 5, 0.13f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        (hub->*c.show)();
        const auto& copies = pool->objRegistry[c.entry].pooledObjs;
        ASSERT_FALSE(copies.empty());
        // Nothing in this test has drawn from these entries before, so the first copy is the one
        // handed out.
        engine::GameObject* effect = copies[0].get();
        EXPECT_TRUE(effect->activeSelf());
        EXPECT_NEAR(glm::distance(effect->transform()->position(),
                                  Player()->transform()->position() + engine::Vector3(0, c.height, 0)),
                    0.f, 1e-4f);
        EXPECT_TRUE(effect->GetComponent<engine::ParticleSystem>()->isPlaying());
    }
    // A scene without the effect service: the hub says so once and spawns nothing.
    WeaponEffects::Instance()->hitEffectParticleID.clear();
    // Only the list of hit effects is emptied; the service itself is still there. Two calls then
    // add a single warning, so the hub must remember that it has warned.
    const int warnings = engine::Log::WarningCount();
    hub->ShowHitEffect();
    hub->ShowHitEffect();
    EXPECT_EQ(engine::Log::WarningCount(), warnings + 1);
}

}  // namespace

namespace {

TEST_F(EffectsTest, ACasingClinksOnItsFirstContactOnly) {
    LoadRange();
    EnterShootingMode();
    // Fire is held for a single frame, so exactly one shot is fired and one casing has to be
    // followed.
    engine::Input::SetButton("Fire", true);
    Frames(1);
    engine::Input::SetButton("Fire", false);
    ASSERT_EQ(Events("shot fired").size(), 1u);
    Frames(1);  // out after the eject delay (none): at the next wake of the routine
    const auto& casings = OstrevoObjectPool::Instance()->objRegistry[0].pooledObjs;
    ASSERT_FALSE(casings.empty());
    engine::GameObject* casing = casings[0].get();
    ASSERT_TRUE(casing->activeSelf());
    shell* clink = casing->GetComponent<shell>();
    EXPECT_FALSE(clink->isPlaying);
    // It drops from the gun onto the range's ground.
    for (int i = 0; i < 120 && !clink->isPlaying; ++i) Frames(1);
    EXPECT_TRUE(clink->isPlaying);
    // Handed out again by the pool, it may clink once more.
    casing->SetActive(false);
    // The flag stays set after the contact and so blocks further clinks; going off and on again
    // clears it, which a reused copy depends on.
    casing->SetActive(true);
    EXPECT_FALSE(clink->isPlaying);
}

}  // namespace
