#include "AnimationTestSupport.hpp"

#include "engine/animation/Animation.hpp"

using namespace engine;
using namespace animtest;

class LegacyAnimationTest : public AnimationTest {
protected:
    static size_t Count(const std::string& entry) { return std::count(Journal().begin(), Journal().end(), entry); }
};

TEST_F(LegacyAnimationTest, ClipsFromDataPlayByNameLoopAndStop) {
    GameObject* go = Assets::Instantiate("Spinner");
    ASSERT_NE(go, nullptr);
    auto* anim = go->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetClipCount(), 2);
    EXPECT_FLOAT_EQ(anim->GetClipLength("Pop"), 0.25f);
    EXPECT_FLOAT_EQ((*anim)["Pop"]->speed, 0.5f);

    // The default clip plays on its own and loops: its event at half the clip fires once per pass.
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_TRUE(anim->IsPlaying("Spin"));
    Frames(50);  // 0.83 s = 1.67 passes of 0.5 s
    EXPECT_EQ(Count("Tick:1.500000"), 2u);
    EXPECT_NEAR((*anim)["Spin"]->time, 1.f / 3.f, 2e-3f);

    // Playing another clip stops the first; a clip played once ends, fires its end event, rewinds.
    ASSERT_TRUE(anim->Play("Pop"));
    EXPECT_FALSE(anim->IsPlaying("Spin"));
    Frames(20);  // 0.33 s of a 0.5 s playback (0.25 s at speed 0.5)
    EXPECT_TRUE(anim->IsPlaying("Pop"));
    EXPECT_EQ(Count("Done"), 0u);
    Frames(15);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(Count("Done"), 1u);
    EXPECT_FLOAT_EQ((*anim)["Pop"]->time, 0.f);

    // Speed is live; Stop stops; an unknown clip is refused once in the log.
    (*anim)["Pop"]->speed = 2.f;
    anim->Play("Pop");
    Frames(8);  // 0.133 s > 0.125 s
    EXPECT_FALSE(anim->isPlaying());
    anim->Play();
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(anim->Play("Nope"));
    EXPECT_FALSE(anim->Play("Nope"));
    EXPECT_EQ(Log::WarningCount(), 1);
}

TEST_F(LegacyAnimationTest, PingPongAndClampedClipsPlaceEventsOnEveryPass) {
    GameObject* go = GameObject::Create("pp");
    go->AddComponent<EventSink>();
    auto* anim = go->AddComponent<Animation>();
    AnimationClip pp;
    pp.name = "Swing";
    pp.length = 1;
    pp.wrapMode = WrapMode::PingPong;
    pp.events = {AnimationEvent{0.25f, "Tick", {}}};
    anim->AddClip(pp);
    AnimationClip hold = pp;
    hold.name = "Hold";
    hold.wrapMode = WrapMode::ClampForever;
    hold.events = {AnimationEvent{1.f, "Done", {}}};
    anim->AddClip(hold);

    anim->Play("Swing");
    anim->Advance(2.f);  // forward through 0.25, back through 0.25 (at 1.75)
    EXPECT_EQ(Count("Tick"), 2u);
    anim->Advance(0.5f);  // forward again through 0.25 (at 2.25)
    EXPECT_EQ(Count("Tick"), 3u);
    EXPECT_NEAR((*anim)["Swing"]->time, 0.5f, 1e-5f);
    anim->Advance(1.f);  // 2.5 .. 3.5 meets no pass
    EXPECT_EQ(Count("Tick"), 3u);
    anim->Advance(0.5f);  // back through 0.25 (at 3.75)
    EXPECT_EQ(Count("Tick"), 4u);

    anim->Play("Hold");
    anim->Advance(5.f);
    EXPECT_TRUE(anim->IsPlaying("Hold"));
    EXPECT_FLOAT_EQ((*anim)["Hold"]->time, 1.f);
    EXPECT_EQ(Count("Done"), 1u);
    anim->Advance(1.f);
    EXPECT_EQ(Count("Done"), 1u);
}

namespace {
// A pooled HUD text: its clip's closing event puts its object away.
class SelfHider : public Component {
    SKY_COMPONENT(SelfHider, Component)
public:
    int hidden = 0;
    void Hide() {
        ++hidden;
        gameObject()->SetActive(false);
    }
};
}  // namespace

SKY_DEFINE_COMPONENT(SelfHider) { r.Method("Hide", &SelfHider::Hide); }

TEST_F(LegacyAnimationTest, AnObjectPutAwayMidClipPlaysItsClipAfreshWhenShownAgain) {
    // The event sits just before the end, so the step that fires it may end short of the end;
    // shown again, the text once went on from there, ended without the event and stayed up.
    for (float step : {0.0167f, 0.005f, 0.5f}) {
        SCOPED_TRACE(step);
        GameObject* go = GameObject::Create("FloatingText");
        auto* hider = go->AddComponent<SelfHider>();
        auto* anim = go->AddComponent<Animation>();
        AnimationClip rise;
        rise.name = "Rise";
        rise.length = 1;
        rise.events = {AnimationEvent{0.99f, "Hide", {}}};
        anim->AddClip(rise);
        anim->clip = "Rise";
        go->SetActive(false);  // waits in the pool
        for (int shown = 1; shown <= 3; ++shown) {
            go->SetActive(true);
            EXPECT_TRUE(anim->IsPlaying("Rise"));
            for (int i = 0; i < 400 && go->activeSelf(); ++i) anim->Advance(step);
            EXPECT_FALSE(go->activeSelf()) << "shown " << shown;
            EXPECT_EQ(hider->hidden, shown);
            EXPECT_FALSE(anim->isPlaying());
        }
    }
}
