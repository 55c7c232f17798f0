/*
 * Checks coroutines, delayed calls by method name, and events. Host's routines leave their traces
 * in log, ticks and a few fields; a test starts them, steps the runtime with Frames and reads the
 * traces. A frame lasts 1/60 s of game time at time scale 1, which is where the frame counts in
 * the tests come from. RoutineTest builds a fresh host for each test, InvokeTest reuses that
 * fixture, and the event test needs neither.
 */
#include "EngineTestSupport.hpp"

#include "engine/Event.hpp"
#include "engine/Reflect.hpp"
#include "engine/Time.hpp"

using namespace engine;

class Host : public Component {
    SKY_COMPONENT(Host, Component)
public:
    std::vector<std::string> log;
    int pings = 0;
    void Ping() { pings++; }
    bool recordLate = false;
    void LateUpdate() override {
        if (recordLate) log.push_back("late");
    }

    Routine WaitGame(float s) {
        log.push_back("begin");
        co_await WaitForSeconds(s);
        // The frame number is part of the entry, so a test can tell an exact wake-up from an early
        // or late one.
        log.push_back("game@" + std::to_string(Runtime::Get().time.frameCount));
    }
    Routine WaitReal(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        log.push_back("eof");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate();
        // Read here, in the resumed segment, because the values hold only during the physics step.
        fixedDelta = Time::deltaTime();
        inFixed = Time::inFixedTimeStep();
    }
    // Keeps the pointer, not the value, so the bool must outlive the wait.
    Routine Until(bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        log.push_back("until");
    }
    Routine Child() {
        co_await NextFrame();
        co_await NextFrame();
        log.push_back("child");
    }
    Routine Parent() {
        co_await Child();
        log.push_back("parent");
    }
    Routine Forever() {
        while (true) {
            // Counted before the wait, so the start call itself adds one.
            ticks++;
            co_await NextFrame();
        }
    }
    Routine StopsItself() {
        co_await NextFrame();
        // The stop does not cut this segment short; the routine runs on to its next wait and is
        // never resumed from there.
        StopAllCoroutines();
        co_await NextFrame();
        log.push_back("unreachable");
    }
    Routine Awaits(AsyncOperationPtr op) {
        co_await op;
        log.push_back("async");
    }
    int ticks = 0;
    float fixedDelta = 0;
    bool inFixed = false;
};
SKY_DEFINE_COMPONENT(Host) { r.Method("Ping", &Host::Ping); }

class RoutineTest : public EngineTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    bool Logged(const std::string& s) const {
        return std::find(host->log.begin(), host->log.end(), s) != host->log.end();
    }
};

TEST_F(RoutineTest, FirstSegmentRunsInsideTheStartCall) {
    host->StartCoroutine(host->WaitGame(1.f));
    EXPECT_EQ(host->log, std::vector<std::string>{"begin"});
}

TEST_F(RoutineTest, GameTimeWaitsStandStillAtTimeScaleZeroWhileRealTimeRuns) {
    Time::SetTimeScale(0.f);
    host->StartCoroutine(host->WaitGame(0.5f));
    host->StartCoroutine(host->WaitReal(0.5f));
    // 60 frames make one second of real time, past the 0.5 s wait, while game time does not move.
    Frames(60);
    EXPECT_TRUE(Logged("real"));
    EXPECT_EQ(host->log.size(), 2u);  // begin, real
    Time::SetTimeScale(1.f);
    // 30 frames make 0.5 s; the extra one leaves room for rounding.
    Frames(31);
    EXPECT_EQ(host->log.size(), 3u);
}

TEST_F(RoutineTest, GameTimeWaitEndsOnTheFirstFrameAtOrPastItsTime) {
    // A start later than zero shows that the wait counts from its own start: 1/60 + 30/60 = 31/60.
    Frames(1);
    host->StartCoroutine(host->WaitGame(0.5f));  // started at t = 1/60
    Frames(40);
    // 0.5 s after 1/60 is reached at frame 31 of the run.
    EXPECT_TRUE(Logged("game@31")) << host->log.back();
}

TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdateOfTheSameFrame) {
    host->recordLate = true;
    host->StartCoroutine(host->EndOfFrame());
    Frames(1);
    ASSERT_EQ(host->log.size(), 2u);
    EXPECT_EQ(host->log[0], "late");
    EXPECT_EQ(host->log[1], "eof");
}

TEST_F(RoutineTest, PhysicsStepWaitReadsTheFixedStep) {
    // A 0.01 s step is shorter than a 1/60 s frame, so one frame is enough to reach a step.
    Time::SetFixedDeltaTime(0.01f);
    host->StartCoroutine(host->Fixed());
    Frames(1);
    EXPECT_FLOAT_EQ(host->fixedDelta, 0.01f);
    EXPECT_TRUE(host->inFixed);
    EXPECT_FALSE(Time::inFixedTimeStep());
}

TEST_F(RoutineTest, ConditionChildAndAsyncWaits) {
    bool flag = false;
    auto op = std::make_shared<AsyncOperation>();
    host->StartCoroutine(host->Until(&flag));
    host->StartCoroutine(host->Parent());
    host->StartCoroutine(host->Awaits(op));
    Frames(1);
    EXPECT_FALSE(Logged("child"));
    Frames(1);
    EXPECT_TRUE(Logged("child"));
    // The parent goes on in the same frame its child ends.
    EXPECT_TRUE(Logged("parent"));
    EXPECT_FALSE(Logged("until"));
    flag = true;
    op->Complete();
    Frames(1);
    EXPECT_TRUE(Logged("until"));
    EXPECT_TRUE(Logged("async"));
}

TEST_F(RoutineTest, StopByHandleDeactivationAndDestruction) {
    RoutineHandle h = host->StartCoroutine(host->Forever());
    Frames(3);
    // One tick in the start call and one in each of three frames.
    EXPECT_EQ(host->ticks, 4);
    host->StopCoroutine(h);
    EXPECT_FALSE(h.IsRunning());
    Frames(3);
    EXPECT_EQ(host->ticks, 4);

    host->StartCoroutine(host->Forever());
    // Ticks then stay at 4 + 1, the second routine's first segment: reactivating does not resume
    // it.
    host->gameObject()->SetActive(false);
    host->gameObject()->SetActive(true);
    Frames(3);
    EXPECT_EQ(host->ticks, 5);  // deactivation ended it

    RoutineHandle h2 = host->StartCoroutine(host->Forever());
    Destroy(host->gameObject());
    Frames(1);
    EXPECT_FALSE(h2.IsRunning());
    EXPECT_EQ(Runtime::Get().RoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndIsFreedSafely) {
    RoutineHandle h = host->StartCoroutine(host->StopsItself());
    // The stop comes in frame 1; a routine still alive would log in frame 2.
    Frames(3);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_FALSE(Logged("unreachable"));
}

TEST_F(RoutineTest, ARoutineCannotStartOnAnInactiveObject) {
    host->gameObject()->SetActive(false);
    RoutineHandle h = host->StartCoroutine(host->Forever());
    EXPECT_FALSE(h.IsRunning());
    // Not even the first segment runs.
    EXPECT_EQ(host->ticks, 0);
}

class InvokeTest : public RoutineTest {};

TEST_F(InvokeTest, DelayedCallsStackAndCancel) {
    host->Invoke("Ping", 0.1f);
    host->Invoke("Ping", 0.1f);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    // 0.1 s is 6 frames: neither call has fired after 5, both have after 7.
    Frames(5);
    EXPECT_EQ(host->pings, 0);
    Frames(2);
    EXPECT_EQ(host->pings, 2);
    EXPECT_FALSE(host->IsInvoking());

    host->InvokeRepeating("Ping", 0.f, 0.1f);
    Frames(30);  // 0.5 s: calls at 0, 0.1, ... 0.5
    int after = host->pings;
    // The call due at 0.5 s lies right on frame 30, so rounding decides whether 5 or 6 calls came.
    EXPECT_GE(after, 2 + 5);
    EXPECT_LE(after, 2 + 6);
    host->CancelInvoke("Ping");
    Frames(30);
    EXPECT_EQ(host->pings, after);
}

TEST_F(InvokeTest, DelayedCallsRunWhileDisabledOrInactiveAndEndWithTheComponent) {
    host->Invoke("Ping", 0.05f);
    host->SetEnabled(false);
    host->gameObject()->SetActive(false);
    Frames(10);
    EXPECT_EQ(host->pings, 1);
    host->gameObject()->SetActive(true);

    // A second host's repeating call ends with it.
    auto* other = host->gameObject()->AddComponent<Host>();
    // After the destruction only the Ref may be asked about the component; it then reads false.
    Ref<Host> weak = other;
    other->InvokeRepeating("Ping", 0.f, 0.05f);
    Frames(1);
    EXPECT_EQ(other->pings, 1);
    Destroy(other);
    Frames(10);
    EXPECT_FALSE(weak);
    EXPECT_EQ(host->pings, 1);
}

TEST_F(InvokeTest, UnknownMethodIsReportedOnceAndIgnored) {
    host->Invoke("NoSuchMethod", 0.f);
    host->Invoke("NoSuchMethod", 0.f);
    Frames(1);
    EXPECT_EQ(Log::WarningCount(), 1);
    EXPECT_FALSE(host->IsInvoking());
}

TEST(EventTest, RaiseWorksOnASnapshot) {
    Event<int> e;
    std::vector<std::string> calls;
    // Declared first because the listener captures it by reference and reads it during Invoke,
    // after AddListener has returned the id.
    ListenerId self = 0;
    self = e.AddListener([&](int v) {
        calls.push_back("self " + std::to_string(v));
        e.RemoveListener(self);
        e.AddListener([&](int) { calls.push_back("late"); });
    });
    e.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self 1", "second 1"}));
    calls.clear();
    e.Invoke(2);
    // The changes made during the first call show now: self is gone, and late runs after second.
    EXPECT_EQ(calls, (std::vector<std::string>{"second 2", "late"}));
    int owner = 0;
    e.AddListener([&](int) { calls.push_back("owned"); }, &owner);
    // The address of owner serves only as the key for removal.
    e.RemoveListeners(&owner);
    calls.clear();
    e.Invoke(3);
    EXPECT_EQ(calls.size(), 2u);
}
