// The cut-scene sequencer: a director playing timeline assets on bound scene objects,
// handing the camera to its shots and back, and its play, pause, stop and wrap behaviour.
#include "engine/EngineTestSupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/timeline/PlayableDirector.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace timeline_test {

// Counts the cues a timeline sends it.
class CueCounter final : public Component {
    SKY_COMPONENT(CueCounter, Component)
public:
    int count = 0;
    int amount = 0;
    // Optional: when set, Count() stops this director from inside the cue it is delivering. The
    // count goes up first, so the stopping cue is counted too.
    Ref<PlayableDirector> stopOnCount;
    void Count() {
        count++;
        if (PlayableDirector* d = stopOnCount.get()) d->Stop();
    }
    void AddAmount(int n) { amount += n; }
};

SKY_DEFINE_COMPONENT(CueCounter) {
    // Cues find the methods by these strings, so they have to match what the timelines name.
    r.Method("Count", &CueCounter::Count);
    r.Method("AddAmount", &CueCounter::AddAmount);
}

}  // namespace timeline_test

namespace {

using timeline_test::CueCounter;

class PlayableDirectorTest : public EngineTest {
protected:
    // Base set-up first, then the folder that timeline and scene names are looked up in. The wrap
    // mode test calls this again after resetting the runtime.
    void SetUp() override {
        EngineTest::SetUp();
        Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/timeline"));
    }
    // The cast of the "Intro" timeline, bound from code.
    void BuildCast() {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        brain = cam->AddComponent<CameraBrain>();
        // Blends of zero length make camera changes cuts, so the active camera can be checked on
        // the very frame a shot begins or ends.
        brain->defaultBlend.time = 0.f;
        // Gameplay wins on priority, 20 against -1, so CloseUp can only be active while the
        // timeline forces it.
        gameplay = MakeShot("Gameplay", 20, {0, 2, -6});
        closeUp = MakeShot("CloseUp", -1, {3, 1, 3});
        door = GameObject::Create("Door");
        door->SetActive(false);
        car = GameObject::Create("Car");
        counter = GameObject::Create("Receiver")->AddComponent<CueCounter>();
        GameObject* holder = GameObject::Create("Director");
        holder->SetActive(false);  // so playOnAwake can be turned off before it wakes
        director = holder->AddComponent<PlayableDirector>();
        director->playOnAwake = false;
        director->playableAsset = "Intro";
        holder->SetActive(true);
        director->SetGenericBinding("Door", door);
        director->SetGenericBinding("Car", car);
        director->SetGenericBinding("Cues", counter);  // a component binds its object
        director->SetGenericBinding("CloseUp", closeUp->gameObject());
        director->stopped.AddListener([this](PlayableDirector* d) {
            EXPECT_EQ(d, director);
            stoppedCount++;
        });
    }
    VirtualCamera* MakeShot(const std::string& name, int priority, const Vector3& pos) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* v = go->AddComponent<VirtualCamera>();
        v->body = CameraBody::None;
        v->priority = priority;
        return v;
    }
    // Filled by BuildCast() and null in tests that skip it. The objects belong to the runtime, not
    // to the fixture.
    CameraBrain* brain = nullptr;
    VirtualCamera* gameplay = nullptr;
    VirtualCamera* closeUp = nullptr;
    GameObject* door = nullptr;
    GameObject* car = nullptr;
    CueCounter* counter = nullptr;
    PlayableDirector* director = nullptr;
    int stoppedCount = 0;
};

TEST_F(PlayableDirectorTest, ATimelineDrivesItsTracksForTheirSpansAndHandsTheCameraBack) {
    BuildCast();
    ASSERT_NE(director->timeline(), nullptr);
    EXPECT_DOUBLE_EQ(director->duration(), 4.0);
    director->Play();
    EXPECT_EQ(director->state(), PlayState::Playing);
    bool sawDoorOpen = false, sawCloseUp = false;
    int frames = 0;
    // The frame limit ends the loop if the director never stops; the timeline itself needs about
    // 241.
    while (director->state() == PlayState::Playing && frames < 400) {
        Runtime::Get().Frame();
        frames++;
        // On the frame that stops the director, time() is back at 0, so the checks below would
        // test the wrong moment.
        if (director->state() != PlayState::Playing) break;
        const double t = director->time();
        const std::string at = "t=" + std::to_string(t);
        // Spans include their start and exclude their end: the door is open at t = 1 and shut
        // again at t = 2.
        bool open = t >= 1.0 && t < 2.0;
        EXPECT_EQ(door->activeSelf(), open) << at;
        sawDoorOpen |= open;
        Vector3 p = car->transform()->position();
        // Up to t = 2 the car goes 5 units a second along x and turns 45 degrees a second about y,
        // reaching x = 10 and 90 degrees. Then it goes 5 units a second along z for one second, so
        // t = 2.5 gives z = 2.5 and from t = 3 it stays at 5.
        if (t <= 2.0) {
            EXPECT_NEAR(p.x, 5.0 * t, 1e-3) << at;
            EXPECT_NEAR(Angle(car->transform()->rotation(), Euler(0, 45.f * static_cast<float>(t), 0)), 0.f, 0.05f)
                << at;
        } else {
            EXPECT_NEAR(p.z, 5.0 * std::min(t - 2.0, 1.0), 1e-3) << at;
        }
        EXPECT_EQ(counter->count, t >= 0.5 ? 1 : 0) << at;
        EXPECT_EQ(counter->amount, t >= 1.5 ? 5 : 0) << at;
        bool shot = t >= 1.0 && t < 3.0;
        EXPECT_EQ(brain->activeVirtualCamera(), shot ? closeUp : gameplay) << at;
        sawCloseUp |= shot;
    }
    EXPECT_TRUE(sawDoorOpen);
    EXPECT_TRUE(sawCloseUp);
    EXPECT_NEAR(frames, 241, 1);  // four seconds of 60 frames, plus the first evaluation at 0
    EXPECT_EQ(director->state(), PlayState::Stopped);
    EXPECT_EQ(stoppedCount, 1);
    EXPECT_DOUBLE_EQ(director->time(), 0.0);
    EXPECT_FALSE(door->activeSelf());  // post-playback: Inactive
    // Unlike the door, the car stays where its last move left it.
    EXPECT_NEAR(Distance(car->transform()->position(), Vector3(10, 0, 5)), 0.f, 1e-4f);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(counter->amount, 5);
    // The brain picks its camera when a frame runs, so one more is needed after the stop.
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), gameplay);
    EXPECT_FALSE(brain->HasCameraOverride());
}

TEST_F(PlayableDirectorTest, BindingsFromSceneDataAndPlayOnAwake) {
    ASSERT_TRUE(SceneManager::LoadScene("CutScene"));
    auto* d = FindObjectOfType<PlayableDirector>();
    ASSERT_NE(d, nullptr);
    // Play() is not called in this test; loading the scene woke the director and that started it.
    EXPECT_EQ(d->state(), PlayState::Playing);
    GameObject* doorObj = GameObject::Find("Car");
    ASSERT_NE(doorObj, nullptr);
    EXPECT_EQ(d->GetGenericBinding("Car"), doorObj);
    auto* brainOnScene = FindObjectOfType<CameraBrain>();
    // The first frame evaluates t = 0, so 151 frames reach 150 / 60 = 2.5: half a second into the
    // move along z, inside the CloseUp shot and past both signals.
    Frames(151);  // t = 2.5
    EXPECT_NEAR(d->time(), 2.5, 1e-3);
    EXPECT_NEAR(doorObj->transform()->position().z, 2.5f, 0.01f);
    EXPECT_EQ(brainOnScene->activeVirtualCamera()->gameObject()->name, "CloseUp");
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 30.f);
    auto* receiver = FindObjectOfType<CueCounter>();
    EXPECT_EQ(receiver->count, 1);
    EXPECT_EQ(receiver->amount, 5);
    // 150 + 120 = 270 frame steps make 4.5 seconds, past the end at 4.
    Frames(120);
    EXPECT_EQ(d->state(), PlayState::Stopped);
    EXPECT_EQ(brainOnScene->activeVirtualCamera()->gameObject()->name, "Gameplay");
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 60.f);
}

TEST_F(PlayableDirectorTest, PauseKeepsTheTimeAndResumeGoesOnFromIt) {
    BuildCast();
    director->Play();
    // One frame short of the Count signal at 0.5, which is why the count is still 0 after the
    // pause.
    Frames(30);  // t = 29/60
    director->Pause();
    EXPECT_EQ(director->state(), PlayState::Paused);
    const double pausedAt = director->time();
    const Vector3 carAt = car->transform()->position();
    Frames(60);
    EXPECT_DOUBLE_EQ(director->time(), pausedAt);
    EXPECT_EQ(car->transform()->position(), carAt);
    EXPECT_EQ(counter->count, 0);
    director->Resume();
    // This reaches 89 / 60, about 1.48: past Count at 0.5 and the start of door and shot at 1, but
    // before AddAmount at 1.5.
    Frames(60);
    EXPECT_NEAR(director->time(), pausedAt + 1.0, 1e-4);
    EXPECT_EQ(counter->count, 1);
    EXPECT_TRUE(door->activeSelf());
    EXPECT_EQ(brain->activeVirtualCamera(), closeUp);
    // Pausing holds the shot; a jump skips the signals it passes over.
    director->Pause();
    Frames(2);
    EXPECT_EQ(brain->activeVirtualCamera(), closeUp);
    // 3.5 lies beyond the signal at 1.5, the door's end at 2 and the shot's end at 3, so amount
    // stays 0 while the door and camera take the state of the new time.
    director->SetTime(3.5);
    director->Play();  // play on a paused director resumes
    Frames(2);
    EXPECT_EQ(counter->amount, 0);
    EXPECT_FALSE(door->activeSelf());
    EXPECT_EQ(brain->activeVirtualCamera(), gameplay);
    director->Stop();
    EXPECT_EQ(stoppedCount, 1);
    director->Stop();  // already stopped: no second event
    EXPECT_EQ(stoppedCount, 1);
}

TEST_F(PlayableDirectorTest, WrapModesAtTheEnd) {
    struct Case {
        DirectorWrapMode mode;
        PlayState state;
        int count;
        int stopped;
    };
    // Cues: Count at 0 and 1.5, AddAmount(10) at 1 once per play; five seconds of a 2 s timeline.
    const std::vector<Case> cases = {
        {DirectorWrapMode::None, PlayState::Stopped, 2, 1},
        {DirectorWrapMode::Hold, PlayState::Playing, 2, 0},
        {DirectorWrapMode::Loop, PlayState::Playing, 5, 0},
    };
    // 301 frames reach 5 seconds. None stops at 2 after both Counts. Hold stays Playing with its
    // time held at 2. Loop starts over at 2 and 4, so Count fires at 0, 1.5, 2, 3.5 and 4, five
    // times, and the third pass has reached 1. AddAmount still gives 10 in all, because looping
    // goes on with the same play.
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        // The reset drops the objects of the last case; SetUp() then puts the asset root in place
        // again.
        SetUp();
        auto* recv = GameObject::Create("Receiver")->AddComponent<CueCounter>();
        GameObject* holder = GameObject::Create("Director");
        holder->SetActive(false);
        auto* d = holder->AddComponent<PlayableDirector>();
        d->playableAsset = "Cues";
        d->extrapolationMode = c.mode;
        d->SetGenericBinding("Cues", recv->gameObject());
        // Outlives the loop: the runtime reset at the end stops the director once more.
        auto stopped = std::make_shared<int>(0);
        d->stopped.AddListener([stopped](PlayableDirector*) { ++*stopped; });
        holder->SetActive(true);  // plays on awake
        Frames(301);
        std::string what = EnumToString(c.mode);
        EXPECT_EQ(d->state(), c.state) << what;
        EXPECT_EQ(recv->count, c.count) << what;
        EXPECT_EQ(recv->amount, 10) << what;
        EXPECT_EQ(*stopped, c.stopped) << what;
        if (c.mode == DirectorWrapMode::Hold) {
            EXPECT_DOUBLE_EQ(d->time(), 2.0);
        }
        if (c.mode == DirectorWrapMode::Loop) {
            EXPECT_NEAR(d->time(), 1.0, 1e-3);
        }
    }
}

TEST_F(PlayableDirectorTest, AReceiverThatStopsTheDirectorEndsTheCuesAndDisablingReleasesTheCamera) {
    auto* recv = GameObject::Create("Receiver")->AddComponent<CueCounter>();
    auto* d = GameObject::Create("Director")->AddComponent<PlayableDirector>();
    d->SetGenericBinding("Cues", recv);
    recv->stopOnCount = d;
    auto stopped = std::make_shared<int>(0);
    d->stopped.AddListener([stopped](PlayableDirector*) { ++*stopped; });
    d->Play("Cues");
    // Over three seconds, longer than the whole timeline: without the stop, count would reach 2
    // and amount 10.
    Frames(200);
    EXPECT_EQ(recv->count, 1);
    EXPECT_EQ(recv->amount, 0);
    EXPECT_EQ(*stopped, 1);

    // Switching the director off mid-shot gives the camera back at once.
    BuildCast();
    director->Play();
    // t = 89 / 60, about 1.48, with both the door span and the shot running.
    Frames(90);
    EXPECT_EQ(brain->activeVirtualCamera(), closeUp);
    director->gameObject()->SetActive(false);
    EXPECT_EQ(director->state(), PlayState::Stopped);
    EXPECT_FALSE(door->activeSelf());
    // The director has let go of the camera already; the brain acts on that at its next frame.
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), gameplay);
}

TEST_F(PlayableDirectorTest, BadAssetsAreReportedAndTheValidPartsStillPlay) {
    auto* recv = GameObject::Create("Receiver")->AddComponent<CueCounter>();
    GameObject* doorObj = GameObject::Create("Door");
    auto* d = GameObject::Create("Director")->AddComponent<PlayableDirector>();
    const int errors = Log::ErrorCount();
    d->Play("NoSuchTimeline");
    EXPECT_EQ(d->state(), PlayState::Stopped);
    EXPECT_GT(Log::ErrorCount(), errors);
    Frames(1);

    // Taken after the failed Play(), so only what Broken causes is counted.
    const int warnings = Log::WarningCount();
    d->SetGenericBinding("Cues", recv);
    d->Play("Broken");
    ASSERT_NE(d->timeline(), nullptr);
    // Unknown track type, a reversed clip, a negative time and an unknown key: four reports.
    EXPECT_GE(Log::WarningCount() - warnings, 4);
    EXPECT_EQ(d->timeline()->tracks.size(), 2u);
    EXPECT_DOUBLE_EQ(d->duration(), 1.5);
    // About two seconds, past the 1.5 second end, so the director stops by itself.
    Frames(120);
    // The Door track is unbound: skipped with a warning; the valid signal still fired.
    EXPECT_TRUE(doorObj->activeSelf());
    EXPECT_EQ(recv->count, 1);
    EXPECT_EQ(d->state(), PlayState::Stopped);
}

}  // namespace
