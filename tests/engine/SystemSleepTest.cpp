// Systems that sleep in a phase while they have nothing to do, and wake when given work.
#include "EngineTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/System.hpp"
#include "engine/Time.hpp"

#include <functional>
#include <memory>

using namespace engine;

namespace {

// Writes its name into the journal at each after-update call and runs an optional action.
class Probe final : public System {
public:
    Probe(std::string name, int order) : name_(std::move(name)), order_(order) {}
    int Order() const override { return order_; }
    void OnAfterUpdate() override {
        Journal().push_back(name_);
        if (action) action();
    }
    void OnReset() override { ++resets; }
    std::function<void()> action;
    int resets = 0;

private:
    std::string name_;
    int order_;
};

class Wakeful : public Component {
    SKY_COMPONENT(Wakeful, Component)
};
class WakefulChild : public Wakeful {
    SKY_COMPONENT(WakefulChild, Wakeful)
};
class Unrelated : public Component {
    SKY_COMPONENT(Unrelated, Component)
};

}  // namespace

SKY_DEFINE_COMPONENT(Wakeful) {}
SKY_DEFINE_COMPONENT(WakefulChild) {}
SKY_DEFINE_COMPONENT(Unrelated) {}

class SystemSleepTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Journal().clear();
        for (auto* p : {&a, &b, &c}) Runtime::Get().AddSystem(p);
    }
    void TearDown() override {
        for (auto* p : {&a, &b, &c}) Runtime::Get().RemoveSystem(p);
        EngineTest::TearDown();
    }
    static std::string Calls() {
        std::string out;
        for (auto& s : Journal()) out += s;
        Journal().clear();
        return out;
    }
    Probe a{"a", -1}, b{"b", 0}, c{"c", 1};
};

TEST_F(SystemSleepTest, ASleepingSystemIsSkippedUntilWokenAndKeepsItsPlace) {
    Frames(1);
    EXPECT_EQ(Calls(), "abc");
    b.Sleep(SystemPhase::AfterUpdate);
    EXPECT_TRUE(b.Asleep(SystemPhase::AfterUpdate));
    Frames(2);
    EXPECT_EQ(Calls(), "acac");
    b.Wake(SystemPhase::AfterUpdate);
    b.Wake(SystemPhase::AfterUpdate);  // twice is once
    Frames(1);
    EXPECT_EQ(Calls(), "abc");
    // Only the phase named sleeps; a reset always reaches every system.
    b.Sleep(SystemPhase::FrameStart);
    b.Sleep(SystemPhase::Reset);
    EXPECT_FALSE(b.Asleep(SystemPhase::Reset));
    Frames(1);
    EXPECT_EQ(Calls(), "abc");
    int before = b.resets;
    Runtime::Get().Reset();
    EXPECT_EQ(b.resets, before + 1);
}

// Changes made by a system during the walk, as its place in the order says: a system woken
// later in the order is called in this walk (as if awake all along), an earlier one from the
// next frame; one put to sleep later in the order is skipped at once.
TEST_F(SystemSleepTest, WakesAndSleepsDuringAWalkFollowTheOrder) {
    struct Case {
        const char* what;
        Probe* actor;
        Probe* target;
        bool wake;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"a wakes c", &a, &c, true, "abc", "abc"},
        {"c wakes a", &c, &a, true, "bc", "abc"},
        {"b wakes itself", &b, &b, true, "ac", "abc"},
        {"a puts c to sleep", &a, &c, false, "ab", "ab"},
        {"c puts a to sleep", &c, &a, false, "abc", "bc"},
        {"b puts itself to sleep", &b, &b, false, "abc", "ac"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (auto* p : {&a, &b, &c}) {
            p->Wake(SystemPhase::AfterUpdate);
            p->action = nullptr;
        }
        // Asleep before the frame when it is to be woken (and, when it acts on itself, woken
        // from outside the walk: a sleeping system is not called to wake itself).
        if (k.wake && k.actor != k.target) k.target->Sleep(SystemPhase::AfterUpdate);
        if (k.wake && k.actor == k.target) {
            k.target->Sleep(SystemPhase::AfterUpdate);
            Journal().clear();
            Frames(1);
            EXPECT_EQ(Calls(), k.first);
            k.target->Wake(SystemPhase::AfterUpdate);
            Frames(1);
            EXPECT_EQ(Calls(), k.second);
            continue;
        }
        Probe* target = k.target;
        bool wake = k.wake;
        bool done = false;
        k.actor->action = [target, wake, &done] {
            if (done) return;
            done = true;
            if (wake) target->Wake(SystemPhase::AfterUpdate);
            else target->Sleep(SystemPhase::AfterUpdate);
        };
        Journal().clear();
        Frames(1);
        EXPECT_EQ(Calls(), k.first);
        Frames(1);
        EXPECT_EQ(Calls(), k.second);
        k.actor->action = nullptr;
    }
}

// A system added while the phase walks joins from the next walk; a system that sleeps and
// wakes in the same walk as one is added still keeps every other call.
TEST_F(SystemSleepTest, AddingDuringAWalkStillWaitsForTheNextFrame) {
    Probe late{"d", 2};
    bool added = false;
    a.action = [&] {
        if (added) return;
        added = true;
        Runtime::Get().AddSystem(&late);
        c.Sleep(SystemPhase::AfterUpdate);
    };
    Frames(1);
    EXPECT_EQ(Calls(), "abc");  // the walk keeps the list it began with
    Frames(1);
    EXPECT_EQ(Calls(), "abd");
    Runtime::Get().RemoveSystem(&late);
    Frames(1);
    EXPECT_EQ(Calls(), "ab");
}

TEST_F(SystemSleepTest, AddingAComponentOfTheTypeOrADerivedOneWakesTheSystem) {
    b.WakeOnAdd(Wakeful::StaticType(), SystemPhase::AfterUpdate);
    b.Sleep(SystemPhase::AfterUpdate);
    Frames(1);
    EXPECT_EQ(Calls(), "ac");
    GameObject::Create("w")->AddComponent<WakefulChild>();
    EXPECT_FALSE(b.Asleep(SystemPhase::AfterUpdate));
    Frames(1);
    EXPECT_EQ(Calls(), "abc");
    // Unrelated components leave it asleep.
    b.Sleep(SystemPhase::AfterUpdate);
    GameObject::Create("x")->AddComponent<Unrelated>();
    EXPECT_TRUE(b.Asleep(SystemPhase::AfterUpdate));
    Wakeful::StaticType().wakeOnAdd.clear();
}

// The core's own systems sleep through idle frames; work given after them is still done on the
// frame it would have been done without sleeping.
class IdleFramesTest : public EngineTest {};

TEST_F(IdleFramesTest, CoreSystemsDoTheirWorkAfterIdleFrames) {
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"a key press is down for one frame",
         [] {
             Input::PressKey(KeyCode::Space);
             Frames(1);
             bool down = Input::GetKeyDown(KeyCode::Space);
             Frames(1);
             return down && !Input::GetKeyDown(KeyCode::Space) && Input::GetKeyUp(KeyCode::Space);
         }},
        {"mouse motion shows for one frame",
         [] {
             Input::SetMousePosition({10, 10});
             Frames(1);
             Input::SetMousePosition({14, 10});
             Frames(1);
             bool moved = Input::mouseDelta() == Vector2(4, 0);
             Frames(1);
             return moved && Input::mouseDelta() == Vector2(0, 0);
         }},
        {"a touch begins, then stands",
         [] {
             Input::BeginTouch(3, {5, 5});
             Frames(1);
             bool began = Input::touchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Began;
             Frames(1);
             return began && Input::GetTouch(0).phase == TouchPhase::Stationary;
         }},
        {"an async template load completes at the next frame",
         [] {
             auto r = Assets::LoadTemplateAsync("Tuned");
             Frames(1);
             return r->isDone && r->found;
         }},
        {"an async scene load activates",
         [] {
             auto op = SceneManager::LoadSceneAsync("Second");
             Frames(3);
             return op && op->isDone;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Runtime::Get().Reset();
        Frames(5);  // nothing to do: the systems go to sleep
        EXPECT_TRUE(k.run());
    }
}

// A system that only counts time down sleeps while the frames' steps stay the same: a frame
// whose step differs from the one before wakes it before its hook runs.
TEST_F(SystemSleepTest, AChangedStepWakesAStepWatcherInThatFrame) {
    b.WakeOnStepChange(SystemPhase::AfterUpdate);
    Frames(2);
    Calls();
    b.Sleep(SystemPhase::AfterUpdate);
    Frames(3);
    EXPECT_EQ(Calls(), "acacac") << "the same step each frame";
    Time::SetTimeScale(0.5f);
    Frames(1);
    EXPECT_EQ(Calls(), "abc") << "woken by the slower step";
    b.Sleep(SystemPhase::AfterUpdate);
    Frames(1);
    EXPECT_EQ(Calls(), "ac");
    Time::SetTimeScale(0.f);
    Frames(1);
    EXPECT_EQ(Calls(), "abc") << "woken by the pause";
    // One that did not ask sleeps on.
    c.Sleep(SystemPhase::AfterUpdate);
    Time::SetTimeScale(1.f);
    Frames(1);
    EXPECT_EQ(Calls(), "ab");
    c.Wake(SystemPhase::AfterUpdate);
}
