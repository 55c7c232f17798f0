#include "engine/Time.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/UiFixture.hpp"

#include <vector>

namespace uitest {
namespace {

class TweenTest : public UiTest {
protected:
    static void Frames(int n) { Runtime::Get().RunFrames(n); }
};

TEST_F(TweenTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    const Ease eases[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,      Ease::InOutQuad, Ease::InCubic,
                          Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,      Ease::OutSine,   Ease::InOutSine,
                          Ease::InBack,    Ease::OutBack,   Ease::InOutBack,    Ease::InElastic, Ease::OutElastic,
                          Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,  Ease::Spring};
    for (Ease e : eases) {
        EXPECT_NEAR(Evaluate(e, 0.f), 0.f, 1e-4) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 1.f), 1.f, 1e-4) << static_cast<int>(e);
        // Out of range progress is held at the ends.
        EXPECT_NEAR(Evaluate(e, 2.f), 1.f, 1e-4) << static_cast<int>(e);
    }
    // Shapes in between: in eases lag, out eases lead, back overshoots.
    EXPECT_NEAR(Evaluate(Ease::Linear, 0.25f), 0.25f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::InCubic, 0.5f), 0.125f, 1e-5);
    EXPECT_NEAR(Evaluate(Ease::InOutCubic, 0.5f), 0.5f, 1e-5);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);
    EXPECT_GT(Evaluate(Ease::Spring, 0.5f), 1.f);
}

TEST_F(TweenTest, RealTimeTweensRunWhileGameTimeStandsStill) {
    auto* group = GameObject::Create("Panel")->AddComponent<CanvasGroup>();
    Transform* box = GameObject::Create("Box")->transform();
    group->alpha = 0;
    bool fadeDone = false, moveDone = false;
    Tween fade = Tweens::Fade(group, 1.f, 0.5f).SetEase(Ease::Linear).SetIgnoreTimeScale().OnComplete([&] {
        fadeDone = true;
    });
    Tween move = Tweens::Move(box, {10, 0, 0}, 0.5f).OnComplete([&] { moveDone = true; });
    Time::SetTimeScale(0);
    Frames(15);  // a quarter second of real time
    EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
    EXPECT_TRUE(fade.IsActive());
    Frames(20);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(fadeDone);
    EXPECT_FALSE(fade.IsActive());
    // The game-time tween has not moved.
    EXPECT_EQ(box->position(), Vector3(0, 0, 0));
    EXPECT_TRUE(move.IsActive());
    EXPECT_FALSE(moveDone);
    Time::SetTimeScale(2);
    Frames(20);  // a third of a second of real time is two thirds of game time
    EXPECT_TRUE(moveDone);
    EXPECT_FLOAT_EQ(box->position().x, 10.f);
}

TEST_F(TweenTest, DelayLoopsAndPingPong) {
    std::vector<float> values;
    int completions = 0;
    // 0.1 s each way, twice there and back, after a 0.05 s delay.
    Tween t = Tweens::Value(0.f, 1.f, 0.1f, [&](float v) { values.push_back(v); })
                  .SetEase(Ease::Linear)
                  .SetDelay(0.05f)
                  .SetLoops(4, LoopType::PingPong)
                  .OnComplete([&] { ++completions; });
    Frames(2);
    EXPECT_TRUE(values.empty());  // still waiting
    Frames(3);                     // 0.0333 s into the first play
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back(), 1.f / 3.f, 0.02f);
    Frames(6);                     // 0.1333 s: on the way back
    EXPECT_NEAR(values.back(), 2.f / 3.f, 0.02f);
    EXPECT_EQ(t.CompletedLoops(), 1);
    Frames(30);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(values.back(), 0.f);  // four plays end where they started
    // Restart loops jump back to the start each time.
    values.clear();
    Tweens::Value(0.f, 1.f, 0.1f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear).SetLoops(2);
    Frames(7);
    EXPECT_LT(values.back(), 0.2f);
    Frames(10);
    EXPECT_FLOAT_EQ(values.back(), 1.f);

    // Forever, until killed.
    int ticks = 0;
    Tween forever = Tweens::Value(0.f, 1.f, 0.05f, [&](float) { ++ticks; }).SetLoops(-1);
    Frames(100);
    EXPECT_TRUE(forever.IsActive());
    EXPECT_EQ(ticks, 100);
    forever.Kill();
    Frames(2);
    EXPECT_EQ(ticks, 100);
}

TEST_F(TweenTest, KillByHandleOrTargetAndDestroyedTargetsEndQuietly) {
    GameObject* panel = MakeCanvas("Hud", 0);
    RectTransform* a = MakeRect("A", panel, {0, 0}, {100, 100});
    Image* img = a->gameObject()->AddComponent<Image>();
    Transform* spinner = GameObject::Create("Spinner")->transform();
    int done = 0;
    auto count = [&] { ++done; };
    Tween slide = Tweens::AnchorPos(a, {300, 0}, 1.f).OnComplete(count);
    Tweens::Size(a, {200, 50}, 1.f).OnComplete(count);
    Tweens::Fade(img, 0.f, 1.f).OnComplete(count);
    Tweens::Rotate(spinner, {0, 90, 0}, 1.f).OnComplete(count);
    Frames(30);
    EXPECT_NEAR(a->anchoredPosition.x, 300 * Evaluate(Ease::OutQuad, 0.5f), 1.f);
    EXPECT_NEAR(img->color.a, 1.f - Evaluate(Ease::OutQuad, 0.5f), 0.02f);
    EXPECT_EQ(Tweens::ActiveCount(), 4);

    // Kill with complete: the end value and the callback.
    slide.Kill(true);
    EXPECT_FLOAT_EQ(a->anchoredPosition.x, 300);
    EXPECT_EQ(done, 1);
    // All on the object: its components' tweens too, without callbacks.
    EXPECT_TRUE(Tweens::IsTweening(a->gameObject()));
    EXPECT_EQ(Tweens::Kill(a->gameObject()), 2);
    EXPECT_FALSE(Tweens::IsTweening(a->gameObject()));
    Vector2 size = a->sizeDelta;
    Frames(5);
    EXPECT_EQ(a->sizeDelta, size);
    EXPECT_EQ(done, 1);

    // A destroyed target: the tween goes away without a call or a crash.
    Destroy(spinner->gameObject());
    Frames(40);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    // A tween started from a completion runs on its own.
    float v = 0;
    Tweens::Call(0.1f, [&] { Tweens::Value(0.f, 5.f, 0.1f, [&](float x) { v = x; }); });
    Frames(20);
    EXPECT_FLOAT_EQ(v, 5.f);
    // Null targets are refused with a dead handle.
    EXPECT_FALSE(Tweens::Move(nullptr, {1, 1, 1}, 1).IsActive());
    Tweens::Value(0.f, 1.f, 1.f, [](float) {});
    Runtime::Get().Reset();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace uitest
