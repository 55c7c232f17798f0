/*
 * Tests for the input hub, which turns axes, buttons and touches into direction, button and look
 * values as frames run. The fixture creates the hub and subscribes to its two static events, which
 * append text to frameLog; Record clears that text, runs one frame and keeps the result, so whole
 * frames can be compared as strings. Input comes from a script or is set on the engine directly.
 * The driving flag and the freeze timers are static, so they belong to the class and not to the
 * hub object.
 */
#include "CoreTestSupport.hpp"

#include "core/base/GameStateController.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Input.hpp"
#include "engine/Json.hpp"
#include "engine/ScriptDriver.hpp"
#include "engine/Time.hpp"
#include "engine/camera/CameraAxisProvider.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using engine::GameObject;

class InputsHandlerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        hub = GameObject::Create("Inputs")->AddComponent<InputsHandler>();
        // The events are static while both listeners capture this fixture, so they must be gone
        // before it is destroyed. The last test shows for OnInputEvent that a runtime reset drops
        // them.
        InputsHandler::onDirectionInputEvent.AddListener([this](engine::Vector2 d, bool flag) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "(%.2f,%.2f%s)", d.x, d.y, flag ? ",true" : "");
            frameLog += buf;
        });
        InputsHandler::OnInputEvent.AddListener([this](const std::string& name, BUTTONSTATE state) {
            frameLog += " " + name + (state == BUTTONSTATE::PRESS ? ":P" : state == BUTTONSTATE::HOLD ? ":H" : ":R");
        });
    }
    void TearDown() override {
        // The script goes first, so that it can't feed input into whatever runs next.
        engine::ScriptDriver::Clear();
        CoreTest::TearDown();
    }
    // One entry per frame: the direction, then the button events in the order raised.
    std::vector<std::string> Record(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            // Cleared before the frame, so events raised by direct calls between frames don't end
            // up in an entry.
            frameLog.clear();
            engine::Runtime::Get().Frame();
            out.push_back(frameLog);
        }
        return out;
    }

    InputsHandler* hub = nullptr;
    std::string frameLog;
};

TEST_F(InputsHandlerTest, ScriptedControlsRaiseDirectionAndButtonEventsFrameByFrame) {
    ASSERT_TRUE(engine::ScriptDriver::Load(engine::Json::parse(R"({"steps": [
        {"frame": 1, "axis": "Horizontal", "value": 0.5},
        {"frame": 1, "hold": "Sprint"},
        {"frame": 2, "axis": "Vertical", "value": -0.25},
        {"frame": 2, "press": "Punch"},
        {"frame": 2, "hold": "Fire"},
        {"frame": 2, "hold": "Defend"},
        {"frame": 3, "axis": "Horizontal", "value": 0},
        {"frame": 3, "axis": "Vertical", "value": 0},
        {"frame": 4, "release": "Sprint"},
        {"frame": 4, "release": "Fire"},
        {"frame": 5, "press": "Jump"},
        {"frame": 5, "press": "Use"},
        {"frame": 5, "press": "Kick"},
        {"frame": 5, "release": "Defend"}
    ]})")));
    std::vector<bool> defend;
    std::vector<std::string> got;
    // One frame at a time, because isDefendKeyDown holds just the latest value and has to be read
    // between frames.
    for (int i = 0; i < 7; ++i) {
        auto one = Record(1);
        got.push_back(one[0]);
        defend.push_back(InputsHandler::isDefendKeyDown);
    }
    // The entries start at frame 0, before the first step. In the third, the push of 0.5 and -0.25
    // is scaled to length 1: its length is about 0.559, so 0.5 / 0.559 = 0.89 and -0.25 / 0.559 =
    // -0.45.
    const std::vector<std::string> want = {
        "(0.00,0.00)",
        // Half a push reads as a full one; the first frame of "Sprint" raises "Run" twice.
        "(1.00,0.00) Run:P Run:P",
        "(0.89,-0.45) Fire:H Punch:P Run:P",
        "(0.00,0.00) Fire:H Run:P",
        "(0.00,0.00)",
        // Fixed order, whatever order the presses came in.
        "(0.00,0.00) Kick:P Use:P Jump:P",
        "(0.00,0.00)",
    };
    EXPECT_EQ(got, want);
    // Defend shows up as a flag and not as an event. Held from frame 2 and released in frame 5, it
    // is true in entries 2, 3 and 4.
    EXPECT_EQ(defend, (std::vector<bool>{false, false, true, true, true, false, false}));
    for (auto& line : got) EXPECT_EQ(line.find(":R"), std::string::npos) << "RELEASE is never raised";
    EXPECT_FLOAT_EQ(hub->dir.x, 0.f);
}

TEST_F(InputsHandlerTest, MovementFreezeLastsOneSecondOfGameTime) {
    engine::Input::SetAxis("Horizontal", 1);
    engine::Time::SetTimeScale(0.5f);
    Record(1);
    InputsHandler::StopMovementInput();
    int frozen = 0;
    // Ten frames more than the freeze should last, so the count shows it ending and not just the
    // recording. Searching backwards from position 0 matches only at the start of the line, where
    // the direction stands.
    for (auto& line : Record(130))
        if (line.rfind("(0.00,0.00)", 0) == 0) ++frozen;
    // 1 s of game time at half speed: 2 s, 120 frames of real time.
    EXPECT_NEAR(frozen, 120, 1);
    EXPECT_FLOAT_EQ(InputsHandler::stopMovementInputFlagValue, 0.f);

    // The look freeze zeroes the hub's own look values only, never the cameras' axes.
    engine::Time::SetTimeScale(1.f);
    engine::Input::SetAxis("Mouse X", 0.4f);
    InputsHandler::StopCameraInput();
    Record(1);
    EXPECT_FLOAT_EQ(hub->mouseDirection.x, 0.f);
    EXPECT_FLOAT_EQ(engine::CameraAxisProvider::GetAxis("Mouse X"), 0.4f);
    // A second at normal speed, after which the hub's look value follows the axis again.
    Record(60);
    EXPECT_FLOAT_EQ(hub->mouseDirection.x, 0.4f);
}

TEST_F(InputsHandlerTest, GetInAndGetOutShareAThreeSecondDebounce) {
    auto* ui = GameObject::Create("UI")->AddComponent<UIObjectsContainer>();
    GameObject* button = GameObject::Create("GetIn");
    ui->getInVehicleButton = button;
    Record(1);

    hub->GetInVehicle();
    EXPECT_TRUE(InputsHandler::driving);
    Record(120);  // 2 s
    hub->GetOutVehicle();
    EXPECT_TRUE(InputsHandler::driving) << "refused inside the window";
    // Together with the 120 frames above this makes 181, just past the 180 frames that 3 s take,
    // so the same call is now accepted.
    Record(61);
    hub->GetOutVehicle();
    EXPECT_FALSE(InputsHandler::driving);

    // A second get-in tap inside the window withdraws the request and hides the button.
    Record(181);
    hub->GetInVehicle();
    ASSERT_TRUE(InputsHandler::driving);
    Record(30);
    hub->GetInVehicle();
    EXPECT_FALSE(InputsHandler::driving);
    EXPECT_FALSE(button->activeSelf());

    // Delayed get-out by name goes through the same debounce.
    hub->OutVehicleDelayed();
    // Set by hand, so a get-out that slipped through the debounce would show as false.
    InputsHandler::driving = true;
    hub->GetOutVehicleWithDelay(0.5f);
    // The delay of 0.5 s takes 30 frames, so the call has been made by now, yet far fewer than 180
    // frames have passed since the last tap.
    Record(40);
    EXPECT_TRUE(InputsHandler::driving) << "still inside the window when the call comes";
}

TEST_F(InputsHandlerTest, CamerasReadLookAxesThroughTheHub) {
    auto* state = GameObject::Create("State")->AddComponent<GameStateController>();
    // Look axes are divided by these: 1 / 2 = 0.5 and -2 / 4 = -0.5. Zoom passes through undivided
    // and reads 0 while aiming.
    hub->_sensitivityX = 2;
    hub->_sensitivityY = 4;
    Record(1);
    ASSERT_TRUE(engine::CameraAxisProvider::IsInstalled());
    engine::Input::SetAxis("Mouse X", 1);
    engine::Input::SetAxis("Mouse Y", -2);
    engine::Input::SetAxis("Zoom", 0.75f);
    struct Case {
        bool aiming;
        const char* axis;
        float want;
    };
    for (Case c : {Case{false, "Mouse X", 0.5f}, Case{false, "Mouse Y", -0.5f}, Case{false, "Zoom", 0.75f},
                   Case{true, "Mouse X", 0.5f}, Case{true, "Zoom", 0.f}}) {
        // No frame runs between setting the flag and reading the axis, so the hub has to answer at
        // the moment it is asked.
        state->isAiming = c.aiming;
        EXPECT_FLOAT_EQ(engine::CameraAxisProvider::GetAxis(c.axis), c.want) << c.axis << " aiming " << c.aiming;
    }
    engine::Destroy(hub->gameObject());
    Record(1);
    EXPECT_FALSE(engine::CameraAxisProvider::IsInstalled()) << "a gone hub gives the axes back to the engine";
}

TEST_F(InputsHandlerTest, AFingerOnTheOpenViewSwipesTheLookAxesAndOneOnAControlDoesNot) {
    // A control in the lower left corner; the rest of the screen is the view.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* button = GameObject::Create("Button", canvas);
    auto* rect = button->AddComponent<engine::RectTransform>();
    // Anchors and pivot in the corner put the control there. Touch 0 starts on it at (100, 100),
    // touch 1 well outside it.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->sizeDelta = {200, 200};
    button->AddComponent<engine::Image>();
    Record(1);
    const float perPixel = 0.1f;
    // On the control: no look. On the view: the distance moved each frame, in both axes.
    engine::Input::BeginTouch(0, {100, 100});
    engine::Input::BeginTouch(1, {900, 500});
    // Both fingers rest for one frame, which gives the positions the next move is measured from.
    Record(1);
    engine::Input::MoveTouch(0, {160, 130});
    engine::Input::MoveTouch(1, {1000, 470});
    Record(1);
    // Finger 1 moved 100 right and 30 down, giving 10 and -3. Finger 0 moved 60 right in the same
    // frame; if it counted too, this would be 16.
    EXPECT_NEAR(engine::CameraAxisProvider::GetAxis("Mouse X"), 100 * perPixel, 1e-4);
    EXPECT_NEAR(engine::CameraAxisProvider::GetAxis("Mouse Y"), -30 * perPixel, 1e-4);
    Record(1);  // a finger held still moves nothing
    EXPECT_EQ(engine::CameraAxisProvider::GetAxis("Mouse X"), 0.f);
    engine::Input::EndTouch(1);
    engine::Input::EndTouch(0);
    Record(2);
    EXPECT_TRUE(hub->swipeDelta() == engine::Vector2(0, 0));
}

TEST_F(InputsHandlerTest, RuntimeResetStartsTheStaticValuesOver) {
    Record(1);
    // Values unlike the fresh ones, so the reset has something to undo.
    InputsHandler::accelFwd = 1;
    InputsHandler::driving = true;
    InputsHandler::stopCameraInputFlagValue = 1;
    engine::Runtime::Get().Reset();
    EXPECT_FLOAT_EQ(InputsHandler::accelFwd, 0.f);
    EXPECT_FALSE(InputsHandler::driving);
    EXPECT_FLOAT_EQ(InputsHandler::stopCameraInputFlagValue, 0.f);
    EXPECT_EQ(InputsHandler::OnInputEvent.ListenerCount(), 0u);
}

}  // namespace
