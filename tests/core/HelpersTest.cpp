/*
 * Tests for small helpers used across the game: math and layer masks, transform searches, event
 * channels, delayed callbacks, logging and the figures put into the report. Pure functions are
 * checked against tables of input and expected output. Timed ones are given a callback, then
 * frames are run and captured variables tell whether and when it fired. Time scale, layer names
 * and the report are shared state, so the order in which a test changes them and steps frames
 * matters.
 */
#include "CoreTestSupport.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/CoroutineExtensions.hpp"
#include "core/base/EventCaller.hpp"
#include "core/base/Extensions.hpp"
#include "core/base/GameEventListener.hpp"
#include "core/flow/CoreReport.hpp"
#include "core/save/Data_Container.hpp"
#include "engine/Layers.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Image.hpp"
#include "missions/LevelController.hpp"

#include <cmath>
#include <vector>

using engine::GameObject;

class HelpersTest : public CoreTest {};

TEST_F(HelpersTest, MathHelpers) {
    EXPECT_FLOAT_EQ(MathExtentions::RemapValue(5, 0, 10, 100, 200), 150);
    // The result isn't clamped: 15 lies half a range beyond 10, so the answer lies half a range
    // beyond 200.
    EXPECT_FLOAT_EQ(MathExtentions::RemapValue(15, 0, 10, 100, 200), 250);
    EXPECT_FLOAT_EQ(MathExtentions::RemapValue(3, 4, 4, 100, 200), 100);  // empty range: no division by 0
    EXPECT_FLOAT_EQ(MathExtentions::Clamp(5.f, 0.f, 3.f), 3);
    EXPECT_FLOAT_EQ(MathExtentions::Clamp(-1.f), 0);
    EXPECT_FLOAT_EQ(MathExtentions::AbsClamp(-0.5f), 0.5f);
    // The whole-number version includes both ends, so 0 to 4 holds five values: 7 - 5 = 2 and -1 +
    // 5 = 4. In 10 to 12, 9 wraps to 12. With the ends reversed, as in 3 to 2, the value comes
    // back unchanged.
    struct IntRepeat {
        int v, lo, hi, expected;
    } ints[] = {{7, 0, 4, 2}, {-1, 0, 4, 4}, {4, 0, 4, 4}, {12, 10, 12, 12}, {9, 10, 12, 12}, {5, 3, 2, 5}};
    for (const auto& c : ints) EXPECT_EQ(MathExtentions::Repeat(c.v, c.lo, c.hi), c.expected) << c.v;
    // The float version leaves out the upper end. The span is 4, so 7 becomes 3, and 4 itself
    // wraps to 0 where the whole-number version keeps it.
    EXPECT_FLOAT_EQ(MathExtentions::Repeat(7.f, 0.f, 4.f), 3);
    EXPECT_FLOAT_EQ(MathExtentions::Repeat(-1.f, 0.f, 4.f), 3);
    EXPECT_FLOAT_EQ(MathExtentions::Repeat(4.f, 0.f, 4.f), 0);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, with the same rule below zero.
    // 1e20 doesn't fit an int and is held at the highest one, since a plain cast would be
    // undefined behaviour.
    struct Round {
        float v;
        int expected;
    } rounds[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-3.5f, -4}, {1e20f, 2147483647}};
    for (const auto& c : rounds) EXPECT_EQ(MathExtentions::ToInt(c.v), c.expected) << c.v;

    engine::Vector3 cur{1, 2, 3};
    // With 0 as the fourth argument the current vector comes back untouched, even though the other
    // two points lie elsewhere.
    EXPECT_EQ(VectorExtentions::SuperSmoothLerp(cur, {0, 0, 0}, {5, 0, 0}, 0, 3), cur);
    engine::Vector3 moved = VectorExtentions::SuperSmoothLerp({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, 2);
    EXPECT_EQ(moved, engine::Vector3(0, 0, 0));
    EXPECT_EQ(VectorExtentions::ZeroHeight({1, 2, 3}), engine::Vector3(1, 0, 3));
    EXPECT_EQ(ArrayExtentions::Add(std::vector<int>{}, 4), std::vector<int>{4});
    EXPECT_EQ(ArrayExtentions::Add(std::vector<int>{1, 2}, 3), (std::vector<int>{1, 2, 3}));
}

TEST_F(HelpersTest, LayerMasksByNameAndNumber) {
    engine::Layers::SetName(8, "Player");
    engine::Layers::SetName(9, "Enemy");
    // Entries that name no layer add no bit: "Nope" here, and 40 and -1 below. Both forms
    // therefore give bits 8 and 9. Shifting by 40 or -1 would be undefined, so such numbers have
    // to be dropped before the shift.
    uint32_t mask = LayerMaskExtensions::Create(std::vector<std::string>{"Player", "Enemy", "Nope"});
    EXPECT_EQ(mask, (1u << 8) | (1u << 9));
    EXPECT_EQ(LayerMaskExtensions::Create(std::vector<int>{8, 9, 40, -1}), mask);
    EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 9));
    EXPECT_FALSE(LayerMaskExtensions::Contains(mask, 10));
    EXPECT_FALSE(LayerMaskExtensions::Contains(mask, 32));
    // "Enemy" is in the mask already, so adding it changes nothing. Bit 20 is put in by hand to
    // have a layer without a name.
    uint32_t more = LayerMaskExtensions::AddToMask(mask | (1u << 20), {"Enemy"});
    EXPECT_EQ(LayerMaskExtensions::MaskToNumbers(more), (std::vector<int>{8, 9, 20}));
    EXPECT_EQ(LayerMaskExtensions::MaskToString(more), "Player, Enemy");  // layer 20 has no name
    EXPECT_EQ(LayerMaskExtensions::MaskToString(LayerMaskExtensions::RemoveFromMask(more, {"Player"}), "|"), "Enemy");
    EXPECT_EQ(LayerMaskExtensions::Inverse(0u), 0xFFFFFFFFu);
    // Layer names are shared, so they are cleared before another test looks one up.
    engine::Layers::Reset();
}

TEST_F(HelpersTest, TransformSearchesAndLayers) {
    auto* root = GameObject::Create("Root");
    auto* arm = GameObject::Create("LeftArm", root);
    auto* hand = GameObject::Create("LeftHand", arm);
    // Inactive on purpose: the name search and the layer change below still have to reach it.
    hand->SetActive(false);
    hand->AddComponent<EventCaller>();
    arm->AddComponent<EventCaller>();
    EXPECT_EQ(TransformExtensions::GetChildComponentWithName<EventCaller>(root->transform(), "LeftHand"),
              hand->GetComponent<EventCaller>());
    // Both names contain "Left". The arm is the parent and is met before the hand, although the
    // hand got its component first. The exact search below finds neither.
    EXPECT_EQ(TransformExtensions::GetChildComponentWithNameContains<EventCaller>(root->transform(), "Left"),
              arm->GetComponent<EventCaller>());
    EXPECT_EQ(TransformExtensions::GetChildComponentWithName<EventCaller>(root->transform(), "Left"), nullptr);
    EXPECT_TRUE(TransformExtensions::CheckParent(hand->transform(), root->transform()));
    // A transform doesn't count as its own parent.
    EXPECT_FALSE(TransformExtensions::CheckParent(root->transform(), root->transform()));
    OtherExtentions::SetLayerRecursively(root, 5);
    EXPECT_EQ(hand->layer, 5);
    TransformExtensions::SetGlobalY(hand->transform(), 4);
    EXPECT_FLOAT_EQ(hand->transform()->position().y, 4);
}

TEST_F(HelpersTest, ChannelRaiseSurvivesListenersLeavingAndCallerLimitsItself) {
    GameEvent channel;
    std::vector<std::string> calls;
    std::vector<GameEventListener*> listeners;
    for (const char* name : {"a", "b", "c"}) {
        auto* go = GameObject::Create(name);
        // Kept inactive while it is wired up, because the listener joins its channel on being
        // enabled and the channel has to be set by then.
        go->SetActive(false);
        auto* l = go->AddComponent<GameEventListener>();
        l->gameEvent.asset = &channel;
        listeners.push_back(l);
        go->SetActive(true);
    }
    ASSERT_EQ(channel.ListenerCount(), 3u);
    // "a" switches itself off in its response: the raise still reaches "b" and "c".
    listeners[0]->response.AddListener([&] {
        calls.push_back("a");
        listeners[0]->gameObject()->SetActive(false);
    });
    listeners[1]->response.AddListener([&] { calls.push_back("b"); });
    listeners[2]->response.AddListener([&] { calls.push_back("c"); });
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(channel.ListenerCount(), 2u);

    calls.clear();
    auto* caller = GameObject::Create("caller")->AddComponent<EventCaller>();
    caller->eventToCall.asset = &channel;
    int own = 0;
    caller->OnRaiseAmbrelEvent.AddListener([&] { ++own; });
    // Three calls, one raise: the channel and the caller's own event each fire once. "a" is
    // missing from the list because it left the channel when it switched itself off. Lifting the
    // limit lets the same caller raise again.
    for (int i = 0; i < 3; ++i) caller->RaiseEvent();
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(own, 1);
    caller->unlimitedEventsCount = true;
    caller->RaiseEvent();
    EXPECT_EQ(own, 2);
    engine::Runtime::Get().Reset();  // listeners leave the channel before it goes
}

TEST_F(HelpersTest, DelayedCallbacksCountGameOrRealTime) {
    auto* host = GameObject::Create("host")->AddComponent<CoroutineExtensions>();
    float gameFired = -1, realFired = -1;
    // At half speed, 2 s of game time take 4 s of real time, hence the expected 2 and 4 below.
    // Both are absolute readings of the unscaled clock, so it has to start near zero.
    engine::Time::SetTimeScale(0.5f);
    host->ReturnEventAfterTime(2, [&] { gameFired = engine::Time::unscaledTime(); });
    host->ReturnEventAfterTime_RealTime(2, [&] { realFired = engine::Time::unscaledTime(); });
    EXPECT_LT(gameFired, 0);  // never inside the starting call
    // The loop ends with the later callback. The cap of 300 frames is 5 s, so a lost callback
    // fails the checks instead of hanging the test.
    for (int i = 0; i < 300 && gameFired < 0; ++i) Frames(1);
    const float frame = 1.f / 60.f;
    EXPECT_NEAR(realFired, 2, 1.5f * frame);
    EXPECT_NEAR(gameFired, 4, 1.5f * frame);

    // A paused game holds game-time callbacks; destroying the host drops them.
    bool held = false;
    engine::Time::SetTimeScale(0);
    host->ReturnEventAfterTime(0.1f, [&] { held = true; });
    Frames(30);
    EXPECT_FALSE(held);
    // Time runs again for 30 frames, half a second, which is well past the 0.1 s the callback was
    // waiting for. It would fire if it had survived the host.
    engine::Time::SetTimeScale(1);
    engine::Destroy(host->gameObject());
    Frames(30);
    EXPECT_FALSE(held);
}

TEST_F(HelpersTest, BlackScreenCallbackChecksAtOnceThenAfterPhysicsSteps) {
    auto* host = GameObject::Create("host")->AddComponent<CoroutineExtensions>();
    auto* fade = GameObject::Create("fade")->AddComponent<engine::Image>();
    fade->color.a = 1;
    int calls = 0;
    host->ReturnEventWhenScreenIsBlack(fade, [&] { ++calls; });
    EXPECT_EQ(calls, 1);  // before the call returns

    fade->color.a = 0.5f;
    host->ReturnEventWhenScreenIsBlack(fade, [&] { ++calls; });
    Frames(5);
    EXPECT_EQ(calls, 1);
    // Dark enough, while 0.5 was not, so the limit lies above 0.5 and no higher than 0.95.
    fade->color.a = 0.95f;
    engine::Time::SetTimeScale(0);  // no physics steps: held
    Frames(5);
    EXPECT_EQ(calls, 1);
    engine::Time::SetTimeScale(1);
    // A few frames give the physics step that the waiting check needs. The count rises by one
    // only, as a request fires once.
    Frames(3);
    EXPECT_EQ(calls, 2);

    fade->color.a = 0;
    // Clear when the wait begins, so the request is still pending when its image is destroyed.
    host->ReturnEventWhenScreenIsBlack(fade, [&] { ++calls; });
    engine::Destroy(fade->gameObject());
    Frames(5);
    EXPECT_EQ(calls, 2);  // the image went away: dropped, not a crash
}

TEST_F(HelpersTest, LoggerWritesForcedMessagesOrWhenSwitchedOn) {
    auto* logger = GameObject::Create("log")->AddComponent<AmbrelDebugExtensions>();
    // A forced message is written whatever the switches say. One that isn't forced needs debugging
    // on and the editor-only switch off, as in the third row; the first and fourth rows each miss
    // one of the two.
    struct Case {
        bool debugEnabled, onlyEditor, forced;
        int written;
    } cases[] = {{true, true, false, 0}, {true, true, true, 1},  {true, false, false, 1},
                 {false, false, false, 0}, {false, true, true, 1}};
    for (const auto& c : cases) {
        logger->debugEnabled = c.debugEnabled;
        logger->onlyDebugInEditorMode = c.onlyEditor;
        // The log counters are running totals, so each row compares the difference.
        int errors = engine::Log::ErrorCount(), warnings = engine::Log::WarningCount();
        AmbrelDebugExtensions::LogError("e", c.forced);
        AmbrelDebugExtensions::LogWarning("w", logger, c.forced);
        EXPECT_EQ(engine::Log::ErrorCount() - errors, c.written);
        EXPECT_EQ(engine::Log::WarningCount() - warnings, c.written);
    }
}

TEST_F(HelpersTest, ReportCarriesCoinsAndLevel) {
    auto* wallet = GameObject::Create("wallet")->AddComponent<Data_Container>();
    PlayerPrefsHandler::SetCurrentLevel(4);
    Frames(1);
    engine::Json report = engine::Report::Build();
    EXPECT_EQ(report["game"]["coins"], 25000);
    EXPECT_EQ(report["game"]["level"], 4);
    wallet->SetCoins(1234);
    Frames(1);
    EXPECT_EQ(engine::Report::Build()["game"]["coins"], 1234);
    // The figures are looked up only on change; a cleared report still gets them back,
    // whether the section is left empty or refilled by others within the frame.
    engine::Report::Clear();
    Frames(1);
    EXPECT_EQ(engine::Report::Build()["game"]["coins"], 1234);
    engine::Report::Clear();
    // Three foreign entries fill the section before the frame runs, so neither an emptiness test
    // nor a bare count of entries would show that the game's own figures are gone.
    engine::Report::Game()["a"] = 1;
    engine::Report::Game()["b"] = 2;
    engine::Report::Game()["c"] = 3;
    Frames(1);
    EXPECT_EQ(engine::Report::Build()["game"]["level"], 4);
    // Only one figure is removed here while the level stays, so finding the level present isn't
    // proof that the coins are.
    engine::Report::Game().erase("coins");
    Frames(1);
    EXPECT_EQ(engine::Report::Build()["game"]["coins"], 1234);
    // With no registry, camera rig or level the hook sleeps; a level added wakes it.
    wallet->SetCoins(77);
    // No frame runs after the change, unlike with 1234 above: the new amount has to be there when
    // the report is built.
    EXPECT_EQ(engine::Report::Build()["game"]["coins"], 77);
    GameObject::Create("Level")->AddComponent<LevelController>();
    Frames(1);
    EXPECT_EQ(engine::Report::Game()["levelContents"]["level"], "Level");
}
