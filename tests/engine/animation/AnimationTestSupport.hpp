#pragma once
// Shared set-up for the animation tests: a clean runtime on the animation fixtures,
// a component that records clip events and a behaviour that records its calls.
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/animation/StateMachineBehaviour.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace animtest {

std::vector<std::string>& Journal();

// Receives clip events by name and writes "Name" or "Name:arg" to the journal.
class EventSink : public engine::Component {
    SKY_COMPONENT(EventSink, engine::Component)
public:
    void Record(const std::string& method, const engine::Value& arg);
};

class JournalBehaviour : public engine::StateMachineBehaviour {
    SKY_BEHAVIOUR(JournalBehaviour, engine::StateMachineBehaviour)
public:
    std::string label = "?";
    int updates = 0;
    float lastNormalizedTime = -1;
    void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
    void OnStateUpdate(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
    void OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
};

// Plays `target` as soon as its state is entered.
class BounceBehaviour : public engine::StateMachineBehaviour {
    SKY_BEHAVIOUR(BounceBehaviour, engine::StateMachineBehaviour)
public:
    std::string target;
    void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& s, int layer) override;
};

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        engine::Log::ResetCounts();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/animation"));
        Journal().clear();
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }

    // An object with an event sink and an animator on the fighter controller.
    static engine::Animator* MakeFighter(const std::string& name = "fighter") {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<EventSink>();
        auto* a = go->AddComponent<engine::Animator>();
        a->SetController("Fighter");
        return a;
    }
    // The journal without repeated neighbours (updates come every frame).
    static std::vector<std::string> Squeezed(const std::vector<std::string>& entries) {
        std::vector<std::string> out;
        for (auto& s : entries)
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }
};

}  // namespace animtest
