// The small scene pieces: easing, the timed end of an object, the blinking, the blob shadow and
// the item dropped on death.
#include "OnFootTestSupport.hpp"

#include "engine/render/MeshRenderer.hpp"
#include "player/FlickerEffect.hpp"
#include "player/MathUtilities.hpp"
#include "player/SimpleBlobShadow.hpp"
#include "player/SpawnItemOnDestroy.hpp"
#include "player/TimeToLive.hpp"

using namespace onfoot;

// Checks the easing functions and four small scene components by what they leave behind, such as a
// scale, an active flag or a spawned object. The easing cases call plain functions, while the
// others put a component on a bare object, set its public fields and let game time pass before
// looking. Where a component removes its own object, an engine::Ref taken beforehand shows that it
// is gone.
class ScenePiecesTest : public OnFootTest {};

TEST_F(ScenePiecesTest, EasingCurvesMeetTheirEndsAndClampTheFactor) {
    struct Case {
        float (*f)(float, float, float);
        float value, expected;
    } cases[] = {
        {MathUtilities::Sinerp, 0, 0}, {MathUtilities::Sinerp, 1, 10}, {MathUtilities::Sinerp, 0.5f, 7.0711f},
        {MathUtilities::Coserp, 0.5f, 2.9289f}, {MathUtilities::Coserp, 1, 10}, {MathUtilities::CoSinLerp, 0.5f, 5},
        {MathUtilities::CoSinLerp, 2, 0},  // 4 x (3 - 4) = -4, clamped to 0
    };
    // Each curve runs from 0 to 10, so a result is ten times the curve's weight: at 0.5, sin 45°
    // gives 7.0711, 1 - cos 45° gives 2.9289, and 0.25 x (3 - 1) gives 5.
    for (const Case& c : cases) EXPECT_NEAR(c.f(0, 10, c.value), c.expected, 1e-3f);
}

TEST_F(ScenePiecesTest, TimeToLiveDeactivatesOrRemovesAfterItsLifeTime) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        engine::GameObject* g = engine::Runtime::Get().CreateObject("Spark");
        auto* ttl = g->AddComponent<TimeToLive>();
        ttl->dontDestroy = keep;
        // The raw pointer must not be used once the object is removed; the Ref can still be asked
        // and then tests false.
        engine::Ref<engine::GameObject> ref = g;
        // The life time keeps its default, so its end has to fall between 0.9 s and 1.1 s.
        Seconds(0.9f);
        EXPECT_TRUE(g->activeSelf());
        Seconds(0.2f);
        if (keep) {
            EXPECT_FALSE(ref->activeSelf());
        } else {
            EXPECT_FALSE(ref);
        }
    }
}

TEST_F(ScenePiecesTest, AFlickerBlinksAfterItsPauseAndEndsHidden) {
    engine::GameObject* holder = engine::Runtime::Get().CreateObject("Flicker");
    // The blinking object is separate from the holder, so its last state can still be read after
    // the holder has removed itself.
    engine::GameObject* gfx = engine::Runtime::Get().CreateObject("Gfx");
    auto* f = holder->AddComponent<FlickerEffect>();
    f->GFX.emplace_back(gfx);
    f->DestroyOnFinish = true;
    engine::Ref<engine::GameObject> ref = holder;
    Seconds(1.2f);
    EXPECT_TRUE(gfx->activeSelf());  // still in the pause
    int changes = 0;
    bool last = gfx->activeSelf();
    // Sampling after every frame catches each switch that lasts a frame or more. More than four
    // changes rule out an object that is simply hidden once.
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        if (gfx->activeSelf() != last) ++changes;
        last = gfx->activeSelf();
    }
    EXPECT_GT(changes, 4);
    Seconds(1);
    EXPECT_FALSE(gfx->activeSelf());
    EXPECT_FALSE(ref);
}

TEST_F(ScenePiecesTest, TheBlobShadowLiesOnTheGroundAndGrowsWithHeight) {
    engine::GameObject* bone = engine::Runtime::Get().CreateObject("Bone");
    engine::GameObject* shadow = engine::Runtime::Get().CreateObject("Shadow");
    shadow->AddComponent<engine::MeshRenderer>();
    auto* blob = shadow->AddComponent<SimpleBlobShadow>();
    blob->FollowBone = bone->transform();
    blob->GroundLayerMask = 1;
    blob->Yoffset = 0.05f;
    // The two visible sizes fit 1 + height / 2: 0.5 m gives 1.25 and 4 m gives 3. At 20 m the
    // shadow is hidden, so the size in that row is not used.
    struct Case {
        float height;
        bool shown;
        float size;
    } cases[] = {{0.5f, true, 1.25f}, {4, true, 3}, {20, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        bone->transform()->SetPosition({1, c.height, 2});
        Frames(2);
        EXPECT_EQ(shadow->GetComponent<engine::Renderer>()->enabled(), c.shown);
        if (!c.shown) continue;
        EXPECT_NEAR(shadow->transform()->position().y, 0.05f, 1e-3f);
        EXPECT_NEAR(shadow->transform()->localScale().x, c.size, 1e-3f);
    }
}

TEST_F(ScenePiecesTest, ADeathDropsTheItemAboveWithItsUpwardSpeed) {
    engine::GameObject* thug = engine::Runtime::Get().CreateObject("Thug");
    thug->transform()->SetPosition({3, 0, 0});
    auto* drop = thug->AddComponent<SpawnItemOnDestroy>();
    drop->itemToSpawn.name = "HealthPack";
    drop->Death();
    engine::GameObject* item = engine::GameObject::Find("HealthPack");
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->transform()->position().y, 1.5f, 1e-3f);
    Frames(2);
    // Gravity may already have slowed the item during the two frames, so only a lower bound is
    // checked.
    EXPECT_GT(item->GetComponent<engine::Rigidbody>()->velocity().y, 4.f);
}
