#include "AnimationTestSupport.hpp"

#include "engine/animation/AnimatorController.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace engine;
using namespace animtest;

namespace {

// The journal entries that match one of the names (clip events are "Name" or "Name:arg").
std::vector<std::string> Only(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (auto& s : Journal())
        for (const char* n : names)
            if (s == n || s.rfind(std::string(n) + ":", 0) == 0) out.push_back(s);
    return out;
}

std::vector<std::string> Without(const std::vector<std::string>& entries, const std::string& name) {
    std::vector<std::string> out;
    for (auto& s : entries)
        if (s != name && s.rfind(name + ":", 0) != 0) out.push_back(s);
    return out;
}

bool Is(Animator* a, const char* state, int layer = 0) { return a->GetCurrentAnimatorStateInfo(layer).IsName(state); }

}  // namespace

class AnimatorStateMachineTest : public AnimationTest {};

TEST_F(AnimatorStateMachineTest, ControllerDataReadsIntoParametersLayersAndStates) {
    Animator* a = MakeFighter();
    ASSERT_TRUE(a->isInitialized());
    EXPECT_EQ(a->layerCount(), 3);
    EXPECT_EQ(a->GetLayerName(1), "UpperBody");
    EXPECT_EQ(a->GetLayerIndex("Face"), 2);
    EXPECT_EQ(a->GetLayerIndex("Legs"), -1);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1.f);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.5f);

    EXPECT_EQ(a->parameterCount(), 8);
    EXPECT_EQ(a->GetParameter(3)->name, "Punch");
    EXPECT_EQ(a->GetParameter(3)->type, AnimatorControllerParameterType::Trigger);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
    EXPECT_EQ(a->GetInteger("Combo"), 2);
    EXPECT_TRUE(a->GetBool("Aiming"));
    EXPECT_TRUE(a->HasParameter("Run"));
    EXPECT_TRUE(a->HasParameter(Animator::StringToHash("Flinch")));
    EXPECT_FALSE(a->HasParameter("Jump"));

    AnimatorStateInfo idle = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(idle.IsName("Idle"));
    EXPECT_TRUE(idle.IsName("Base Layer.Idle"));
    EXPECT_FALSE(idle.IsName("Run"));
    EXPECT_TRUE(idle.IsTag("Locomotion"));
    EXPECT_EQ(idle.shortNameHash, Animator::StringToHash("Idle"));
    EXPECT_EQ(idle.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
    EXPECT_EQ(idle.tagHash, Animator::StringToHash("Locomotion"));
    EXPECT_FLOAT_EQ(idle.length, 1.f);
    EXPECT_TRUE(idle.loop);
    // A layer without a named default starts in its first state.
    EXPECT_TRUE(Is(a, "Blink", 2));
    EXPECT_EQ(Log::WarningCount(), 0);
}

TEST_F(AnimatorStateMachineTest, TransitionsFollowConditionsExitTimeAndBlendDuration) {
    Animator* a = MakeFighter();
    Frames(1);
    a->SetBool("Run", true);
    Frames(1);
    EXPECT_TRUE(Is(a, "Run"));
    EXPECT_FALSE(a->IsInTransition(0));

    // Run -> Idle blends for 0.1 s: the source stays current, the destination is next.
    a->SetBool("Run", false);
    Frames(1);
    ASSERT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(Is(a, "Run"));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(a->GetAnimatorTransitionInfo(0).normalizedTime, 0.f);
    Frames(2);
    ASSERT_TRUE(a->IsInTransition(0));
    EXPECT_NEAR(a->GetAnimatorTransitionInfo(0).normalizedTime, 1.f / 3.f, 1e-3f);
    Frames(5);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(Is(a, "Idle"));
    EXPECT_FALSE(a->GetNextAnimatorStateInfo(0).valid());

    // Punch plays once (0.5 s) and leaves at exit time 1.
    a->SetTrigger("Punch");
    Frames(1);
    ASSERT_TRUE(Is(a, "Punch"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Attack"));
    Frames(29);
    EXPECT_TRUE(Is(a, "Punch"));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 29.f / 30.f, 1e-3f);
    Frames(2);
    EXPECT_TRUE(Is(a, "Idle"));
    EXPECT_EQ(Only({"Check4Hit"}).size(), 1u);

    // A state that plays once keeps counting past 1 when nothing leads out of it.
    a->Play("Pose");
    a->Advance(3.f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-5f);
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).loop);
}

TEST_F(AnimatorStateMachineTest, ConditionModesCompareParametersAsTheirTypes) {
    struct Case {
        const char* type;
        const char* mode;
        float threshold;
        std::function<void(Animator&)> set;
        bool fires;
    };
    const Case cases[] = {
        {"Float", "Greater", 0.5f, [](Animator& a) { a.SetFloat("P", 0.6f); }, true},
        {"Float", "Greater", 0.5f, [](Animator& a) { a.SetFloat("P", 0.5f); }, false},
        {"Float", "Less", 0.5f, [](Animator& a) { a.SetFloat("P", 0.4f); }, true},
        {"Float", "Less", 0.5f, [](Animator& a) { a.SetFloat("P", 0.5f); }, false},
        {"Int", "Equals", 3, [](Animator& a) { a.SetInteger("P", 3); }, true},
        {"Int", "Equals", 3, [](Animator& a) { a.SetInteger("P", 4); }, false},
        {"Int", "NotEqual", 3, [](Animator& a) { a.SetInteger("P", 4); }, true},
        {"Int", "NotEqual", 3, [](Animator& a) { a.SetInteger("P", 3); }, false},
        {"Int", "Greater", 2, [](Animator& a) { a.SetInteger("P", 3); }, true},
        {"Bool", "If", 0, [](Animator& a) { a.SetBool("P", true); }, true},
        {"Bool", "If", 0, [](Animator& a) { a.SetBool("P", false); }, false},
        {"Bool", "IfNot", 0, [](Animator& a) { a.SetBool("P", false); }, true},
        {"Trigger", "If", 0, [](Animator& a) { a.SetTrigger("P"); }, true},
        {"Trigger", "If", 0, [](Animator&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mode + " " + std::to_string(c.threshold) + " fires " +
                     (c.fires ? "yes" : "no"));
        Json data = {
            {"parameters", {{{"name", "P"}, {"type", c.type}}}},
            {"layers",
             {{{"states", {{{"name", "S0"}, {"loop", true}}, {{"name", "S1"}, {"loop", true}}}},
               {"transitions",
                {{{"from", "S0"},
                  {"to", "S1"},
                  {"conditions", {{{"parameter", "P"}, {"mode", c.mode}, {"threshold", c.threshold}}}}}}}}}}};
        GameObject* go = GameObject::Create("modes");
        auto* a = go->AddComponent<Animator>();
        a->SetRuntimeController(AnimatorController::FromJson(data, "modes.json"));
        c.set(*a);
        a->Advance(0.01f);
        EXPECT_EQ(Is(a, "S1"), c.fires);
        Destroy(go);
    }
    EXPECT_EQ(Log::WarningCount(), 0);
}

TEST_F(AnimatorStateMachineTest, ExitTimeOnALoopWaitsForTheNextPassWhenConditionsComeLate) {
    Json data = {{"parameters", {{{"name", "Go"}, {"type", "Bool"}}}},
                 {"layers",
                  {{{"states", {{{"name", "Loop"}, {"loop", true}, {"length", 1}}, {{"name", "Out"}}}},
                    {"transitions",
                     {{{"from", "Loop"},
                       {"to", "Out"},
                       {"hasExitTime", true},
                       {"exitTime", 0.5},
                       {"conditions", {{{"parameter", "Go"}, {"mode", "If"}}}}}}}}}}};
    GameObject* go = GameObject::Create("loop");
    auto* a = go->AddComponent<Animator>();
    a->SetRuntimeController(AnimatorController::FromJson(data, "loop.json"));
    a->Advance(0.7f);
    a->SetBool("Go", true);
    a->Advance(0.2f);  // 0.9: exit time passed in this cycle already
    EXPECT_TRUE(Is(a, "Loop"));
    a->Advance(0.55f);  // 1.45
    EXPECT_TRUE(Is(a, "Loop"));
    a->Advance(0.1f);  // 1.55 crosses 1.5
    EXPECT_TRUE(Is(a, "Out"));
}

TEST_F(AnimatorStateMachineTest, OneTriggerFiresOneTransitionAndWaitsUntilUsed) {
    Animator* a = MakeFighter();
    Frames(1);
    a->SetTrigger("Punch");
    a->SetTrigger("Punch");
    Frames(1);
    EXPECT_TRUE(Is(a, "Punch"));
    EXPECT_FALSE(a->IsTriggerSet("Punch"));
    Frames(40);
    EXPECT_TRUE(Is(a, "Idle"));
    Frames(10);
    EXPECT_TRUE(Is(a, "Idle"));
    EXPECT_EQ(Only({"Check4Hit"}).size(), 1u);

    // A trigger no transition can use yet stays set until one can.
    a->SetBool("Run", true);
    Frames(1);
    a->SetTrigger(Animator::StringToHash("Punch"));
    Frames(5);
    EXPECT_TRUE(Is(a, "Run"));
    EXPECT_TRUE(a->IsTriggerSet("Punch"));
    a->SetBool("Run", false);
    Frames(10);
    EXPECT_TRUE(Is(a, "Punch"));
    EXPECT_FALSE(a->IsTriggerSet("Punch"));

    // A reset trigger fires nothing.
    Frames(40);
    ASSERT_TRUE(Is(a, "Idle"));
    a->SetTrigger("Punch");
    a->ResetTrigger("Punch");
    Frames(2);
    EXPECT_TRUE(Is(a, "Idle"));
}

TEST_F(AnimatorStateMachineTest, AnyStateTransitionsReachEveryStateAndRespectSelfTransition) {
    Animator* a = MakeFighter();
    Frames(1);
    a->SetBool("Run", true);
    Frames(1);
    a->SetTrigger("Hit");
    Frames(1);
    ASSERT_TRUE(Is(a, "HitReaction"));
    a->SetBool("Run", false);

    // Without canTransitionToSelf a second hit does not restart the reaction; the trigger waits.
    Frames(10);
    float before = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    a->SetTrigger("Hit");
    Frames(1);
    EXPECT_TRUE(Is(a, "HitReaction"));
    EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
    EXPECT_TRUE(a->IsTriggerSet("Hit"));
    a->ResetTrigger("Hit");

    // With it, the state starts over.
    a->SetTrigger("Flinch");
    Frames(1);
    ASSERT_TRUE(Is(a, "FlinchState"));
    Frames(10);
    EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.15f);
    a->SetTrigger("Flinch");
    Frames(1);
    EXPECT_TRUE(Is(a, "FlinchState"));
    EXPECT_LT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.01f);

    // Any-state transitions also cut into a state that has no way out of its own (a punch).
    Frames(70);
    a->SetTrigger("Punch");
    Frames(3);
    ASSERT_TRUE(Is(a, "Punch"));
    a->SetTrigger("Hit");
    Frames(1);
    EXPECT_TRUE(Is(a, "HitReaction"));
}

TEST_F(AnimatorStateMachineTest, ClipEventsFireOncePerCrossingInTimeOrderAcrossLoopsAndJumps) {
    Animator* a = MakeFighter();
    a->Play("Ticker");
    // One step jumps over two whole loops: every crossing fires once, in time order.
    a->Advance(2.45f);
    EXPECT_EQ(Only({"A", "B", "C"}), (std::vector<std::string>{"A", "B:7", "C", "A", "B:7", "C", "A"}));
    Journal().clear();
    a->Advance(0.1f);  // 2.45 .. 2.55
    EXPECT_EQ(Only({"A", "B", "C"}), (std::vector<std::string>{"B:7"}));
    Journal().clear();
    for (int i = 0; i < 20; ++i) a->Advance(0.05f);  // one more loop in small steps
    EXPECT_EQ(Only({"A", "B", "C"}), (std::vector<std::string>{"C", "A", "B:7"}));

    // An event at the start of a loop fires when the state is entered and on every pass.
    Journal().clear();
    a->Play("Idle");
    Frames(70);
    EXPECT_EQ(Only({"Step"}), (std::vector<std::string>{"Step:\"idle\"", "Step:\"idle\""}));
}

TEST_F(AnimatorStateMachineTest, EventsWithoutAReceiverAreLoggedOnceAndPlaybackGoesOn) {
    GameObject* go = GameObject::Create("mute");
    auto* a = go->AddComponent<Animator>();
    a->SetController("Fighter");
    a->SetLayerWeight(1, 0);
    a->Play("Ticker");
    a->Advance(1.f);
    int warnings = Log::WarningCount();
    EXPECT_EQ(warnings, 3);  // A, B and C
    a->Advance(3.f);
    EXPECT_EQ(Log::WarningCount(), warnings);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 4.f, 1e-4f);
}

TEST_F(AnimatorStateMachineTest, BehavioursExitTheOldStateBeforeEnteringTheNew) {
    Animator* a = MakeFighter();
    Frames(3);
    a->SetTrigger("Punch");
    Frames(40);
    auto seen = Squeezed(Without(Without(Journal(), "UpperTick"), "Step"));
    EXPECT_EQ(seen, (std::vector<std::string>{"enter idle Idle", "update idle", "exit idle Idle", "enter punch Punch",
                                              "update punch", "Check4Hit", "update punch", "exit punch Punch",
                                              "enter idle Idle", "update idle"}));

    // Every animator has its own instances, with the fields from the data.
    Animator* b = MakeFighter("second");
    auto* mine = a->GetBehaviour<JournalBehaviour>();
    auto* theirs = b->GetBehaviour<JournalBehaviour>();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(a->GetBehaviours<JournalBehaviour>().size(), 3u);  // idle, punch, bounce
    auto punch = a->GetStateBehaviours("Punch");
    ASSERT_EQ(punch.size(), 1u);
    EXPECT_EQ(static_cast<JournalBehaviour*>(punch[0])->label, "punch");
    EXPECT_GT(static_cast<JournalBehaviour*>(punch[0])->updates, 20);
    EXPECT_EQ(theirs->updates, 0);
}

TEST_F(AnimatorStateMachineTest, APlayAskedForByABehaviourWaitsForItsHookToReturn) {
    Animator* a = MakeFighter();
    Frames(1);
    // Bounce's behaviours log, then one of them plays Idle from its enter hook.
    a->Play("Bounce");
    EXPECT_TRUE(Is(a, "Idle"));
    EXPECT_EQ(Squeezed(Without(Journal(), "Step")),
              (std::vector<std::string>{"enter idle Idle", "exit idle Idle", "enter bounce Bounce", "exit bounce Bounce",
                                        "enter idle Idle"}));
    // The same from inside a step: the any-state transition to Bounce, then Idle right after it.
    Journal().clear();
    a->SetTrigger("Bump");
    Frames(1);
    EXPECT_TRUE(Is(a, "Idle"));
    EXPECT_EQ(Squeezed(Without(Journal(), "Step")),
              (std::vector<std::string>{"update idle", "exit idle Idle", "enter bounce Bounce", "exit bounce Bounce",
                                        "enter idle Idle"}));
}

TEST_F(AnimatorStateMachineTest, DampedFloatsConvergeCriticallyWithoutOvershoot) {
    Animator* a = MakeFighter();
    a->SetFloat("Speed", 0.f);
    const float dt = 1.f / 60.f;
    std::vector<float> v;
    for (int i = 0; i < 90; ++i) {
        a->SetFloat("Speed", 1.f, 0.2f, dt);
        v.push_back(a->GetFloat("Speed"));
    }
    for (size_t i = 1; i < v.size(); ++i) {
        EXPECT_GE(v[i], v[i - 1]);
        EXPECT_LE(v[i], 1.f);
    }
    // Critically damped from rest: 1 - (1 + wt) e^(-wt), w = 2 / dampTime, at t = dampTime.
    EXPECT_NEAR(v[11], 1.f - 3.f * std::exp(-2.f), 0.03f);
    EXPECT_GT(v[59], 0.99f);

    // An undamped write snaps and forgets the velocity, so damping starts from rest again.
    a->SetFloat("Speed", 0.f);
    a->SetFloat("Speed", 1.f, 0.2f, dt);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), v[0]);
    // A damp time of 0 writes at once.
    a->SetFloat("Speed", 0.3f, 0.f, dt);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.3f);
}

TEST_F(AnimatorStateMachineTest, PlayByNameStartsOverAndFindsLayersAndFullPaths) {
    Animator* a = MakeFighter();
    Frames(1);
    a->SetBool("Run", true);  // so that Run does not leave for Idle on its own
    a->Play("Run");
    EXPECT_TRUE(Is(a, "Run"));
    Frames(12);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-3f);
    a->Play("Run");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    Frames(1);
    // The event at the clip's start fires again on the replay.
    EXPECT_EQ(Only({"Step"}).size(), 3u);  // idle, run, run again
    EXPECT_EQ(Only({"Step"}).back(), "Step:\"run\"");

    a->Play("Base Layer.Punch", 0, 0.5f);
    EXPECT_TRUE(Is(a, "Punch"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    Frames(1);
    EXPECT_TRUE(Only({"Check4Hit"}).empty());  // started after the event

    a->PlayInFixedTime("Run", 0, 0.25f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);

    // Layer -1 finds the layer that has the state.
    a->Play("Strafe");
    EXPECT_TRUE(Is(a, "Strafe", 1));
    EXPECT_TRUE(Is(a, "Run", 0));

    // A cross-fade blends over a fraction of the current state's length (Run: 0.5 s).
    a->SetBool("Run", false);
    a->CrossFade("Idle", 0.5f);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Idle"));
    Frames(10);
    EXPECT_TRUE(a->IsInTransition(0));
    Frames(10);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(Is(a, "Idle"));

    // An unknown state is reported once and nothing changes.
    a->Play("Nowhere");
    a->Play("Nowhere");
    EXPECT_TRUE(Is(a, "Idle"));
    EXPECT_EQ(Log::WarningCount(), 1);
}

TEST_F(AnimatorStateMachineTest, LayerWeightsClampAndMuteTheEventsOfSilentLayers) {
    Animator* a = MakeFighter();
    a->SetLayerWeight(1, 2.f);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 1.f);
    a->SetLayerWeight(1, -1.f);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.f);
    Frames(70);
    EXPECT_TRUE(Only({"UpperTick"}).empty());
    // The silent layer's state machine still runs.
    EXPECT_GT(a->GetCurrentAnimatorStateInfo(1).normalizedTime, 1.f);
    a->SetLayerWeight(1, 1.f);
    Frames(60);
    EXPECT_EQ(Only({"UpperTick"}).size(), 1u);

    a->SetLayerWeight(7, 1.f);
    a->SetLayerWeight(7, 1.f);
    EXPECT_EQ(Log::WarningCount(), 1);
}

TEST_F(AnimatorStateMachineTest, EnablingAgainStartsOverFromTheDefaults) {
    Animator* a = MakeFighter();
    Frames(1);
    a->SetBool("Run", true);
    a->SetInteger("Combo", 5);
    Frames(2);
    ASSERT_TRUE(Is(a, "Run"));
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(Is(a, "Idle"));
    EXPECT_FALSE(a->GetBool("Run"));
    EXPECT_EQ(a->GetInteger("Combo"), 2);

    a->keepAnimatorStateOnDisable = true;
    a->SetBool("Run", true);
    Frames(2);
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_TRUE(Is(a, "Run"));
    EXPECT_TRUE(a->GetBool("Run"));
}

TEST_F(AnimatorStateMachineTest, BadControllerDataIsReportedOnceAndTheGoodPartsPlay) {
    GameObject* go = GameObject::Create("broken");
    auto* a = go->AddComponent<Animator>();
    a->SetController("Broken");
    ASSERT_TRUE(a->isInitialized());
    int warnings = Log::WarningCount();
    EXPECT_GE(warnings, 12);

    // Parameters: the bad default leaves 0, the unknown type and the duplicate are left out.
    EXPECT_EQ(a->parameterCount(), 2);
    EXPECT_FLOAT_EQ(a->GetFloat("Level"), 0.f);
    EXPECT_FALSE(a->HasParameter("Mystery"));
    // States: unknown default -> the first; bad lengths -> 1 s; the duplicate is left out.
    AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(s.IsName("A"));
    EXPECT_FLOAT_EQ(s.length, 1.f);
    EXPECT_TRUE(s.loop);
    auto behaviours = a->GetStateBehaviours("B");
    ASSERT_EQ(behaviours.size(), 1u);  // the unknown type is left out
    EXPECT_EQ(static_cast<JournalBehaviour*>(behaviours[0])->label, "?");

    // Only the sound transition stays: A -> B on Go (its bad duration falls back to 0).
    Frames(5);
    EXPECT_TRUE(Is(a, "A"));
    a->SetBool("Go", true);
    Frames(1);
    EXPECT_TRUE(Is(a, "B"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 1.f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).speed, 2.f);
    EXPECT_EQ(Log::WarningCount(), warnings);

    // Reported once: a second animator, and a fresh read of the file, add nothing.
    GameObject* go2 = GameObject::Create("broken2");
    go2->AddComponent<Animator>()->SetController("Broken");
    AnimatorController::ClearCache();
    GameObject* go3 = GameObject::Create("broken3");
    go3->AddComponent<Animator>()->SetController("Broken");
    Frames(2);
    EXPECT_EQ(Log::WarningCount(), warnings);

    // Wrong parameter names and types are logged once each and ignored.
    a->SetFloat("Nope", 1.f);
    a->SetFloat("Nope", 2.f);
    a->SetFloat("Go", 1.f);
    a->SetFloat("Go", 1.f);
    EXPECT_TRUE(a->GetBool("Go"));
    EXPECT_EQ(Log::WarningCount(), warnings + 2);
}

TEST_F(AnimatorStateMachineTest, MissingOrUnreadableControllersAreErrorsAndCallsDoNothing) {
    for (const char* name : {"NoSuchController", "Garbled"}) {
        SCOPED_TRACE(name);
        Log::ResetCounts();
        GameObject* go = GameObject::Create(name);
        auto* a = go->AddComponent<Animator>();
        a->SetController(name);
        EXPECT_FALSE(a->isInitialized());
        EXPECT_GE(Log::ErrorCount(), 1);
        a->SetTrigger("Punch");
        a->Play("Idle");
        Frames(3);
        EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).valid());
        EXPECT_EQ(a->layerCount(), 0);
        // Loading again is quiet.
        int errors = Log::ErrorCount();
        GameObject::Create("again")->AddComponent<Animator>()->SetController(name);
        EXPECT_EQ(Log::ErrorCount(), errors);
    }
}

TEST_F(AnimatorStateMachineTest, OnlyInterruptibleBlendsGiveWayToAnyStateTransitions) {
    for (bool interruptible : {true, false}) {
        SCOPED_TRACE(interruptible ? "interruptible" : "not interruptible");
        Json data = {{"parameters", {{{"name", "Go"}, {"type", "Bool"}}, {{"name", "Hit"}, {"type", "Trigger"}}}},
                     {"layers",
                      {{{"states",
                         {{{"name", "A"}, {"loop", true}},
                          {{"name", "B"}, {"loop", true}},
                          {{"name", "C"}, {"loop", true}}}},
                        {"transitions",
                         {{{"from", "A"},
                           {"to", "B"},
                           {"duration", 1.0},
                           {"interruptible", interruptible},
                           {"conditions", {{{"parameter", "Go"}, {"mode", "If"}}}}},
                          {{"from", "AnyState"}, {"to", "C"}, {"conditions", {{{"parameter", "Hit"}, {"mode", "If"}}}}}}}}}}};
        GameObject* go = GameObject::Create("blend");
        auto* a = go->AddComponent<Animator>();
        a->SetRuntimeController(AnimatorController::FromJson(data, "blend.json"));
        a->SetBool("Go", true);
        a->Advance(0.1f);
        ASSERT_TRUE(a->IsInTransition(0));
        a->SetTrigger("Hit");
        a->Advance(0.1f);
        if (interruptible) {
            EXPECT_TRUE(Is(a, "C"));
            EXPECT_FALSE(a->IsTriggerSet("Hit"));
        } else {
            EXPECT_TRUE(a->IsInTransition(0));
            EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
            a->Advance(1.f);  // the blend ends in B, then the waiting trigger takes it to C
            EXPECT_TRUE(Is(a, "C"));
        }
        Destroy(go);
    }
}

// Indices kept from earlier calls belong to the controller they came from: after a swap the same
// hash reaches the new controller's parameter (another index, another type) or nothing.
TEST_F(AnimatorStateMachineTest, ParametersSetByHashFollowAControllerSwap) {
    auto controller = [](std::vector<std::pair<const char*, const char*>> params) {
        Json list = Json::array();
        for (auto& [name, type] : params) list.push_back({{"name", name}, {"type", type}});
        Json data = {{"parameters", list}, {"layers", {{{"states", {{{"name", "S0"}}}}}}}};
        return AnimatorController::FromJson(data, "swap.json");
    };
    static constexpr int kSpeed = Animator::StringToHash("Speed");
    static constexpr int kAim = Animator::StringToHash("Aim");
    GameObject* go = GameObject::Create("swap");
    auto* a = go->AddComponent<Animator>();
    a->SetRuntimeController(controller({{"Speed", "Float"}, {"Aim", "Float"}}));
    a->SetFloat(kSpeed, 2.f);
    a->SetFloat(kAim, 3.f);
    EXPECT_FLOAT_EQ(a->GetFloat(kSpeed), 2.f);
    EXPECT_FLOAT_EQ(a->GetFloat("Aim"), 3.f);
    // Same names, other places; and "Aim" now an int.
    a->SetRuntimeController(controller({{"Aim", "Int"}, {"Other", "Float"}, {"Speed", "Float"}}));
    a->SetFloat(kSpeed, 5.f);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 5.f);
    EXPECT_FLOAT_EQ(a->GetFloat("Other"), 0.f);
    a->SetFloat(kAim, 7.f);  // a float call on an int: refused
    EXPECT_EQ(a->GetInteger("Aim"), 0);
    a->SetInteger(kAim, 4);
    EXPECT_EQ(a->GetInteger("Aim"), 4);
    // And a controller without the parameter.
    a->SetRuntimeController(controller({{"Other", "Float"}}));
    a->SetFloat(kSpeed, 1.f);
    EXPECT_FALSE(a->HasParameter(kSpeed));
    EXPECT_FLOAT_EQ(a->GetFloat("Other"), 0.f);
    Destroy(go);
}
