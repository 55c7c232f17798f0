#include "engine/Input.hpp"
#include "engine/Json.hpp"
#include "engine/ScriptDriver.hpp"
#include "engine/Time.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchAxis.hpp"
#include "engine/input/TouchButton.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiFixture.hpp"

#include <string>
#include <vector>

namespace uitest {
namespace {

class InputKitTest : public UiTest {
protected:
    void TearDown() override {
        ScriptDriver::Clear();
        UiTest::TearDown();
    }
    // One character per frame: '-' nothing, 'd' down (and held), 'h' held, 'u' up.
    static char ButtonState(const std::string& name) {
        bool held = Input::GetButton(name), down = Input::GetButtonDown(name), up = Input::GetButtonUp(name);
        if (down && up) return 't';
        if (down) return 'd';
        if (up) return 'u';
        return held ? 'h' : '-';
    }
    static std::string Record(const std::string& name, int frames) {
        std::string out;
        for (int i = 0; i < frames; ++i) {
            Runtime::Get().Frame();
            out.push_back(ButtonState(name));
        }
        return out;
    }
};

TEST_F(InputKitTest, ScriptedButtonsArePressedHeldAndReleasedAcrossFrames) {
    // Frames are 1/60 s; "frame" counts from 0, the first frame after loading.
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"frame": 1, "press": "Jump"},
        {"frame": 4, "hold": "Fire", "for": 0.1},
        {"frame": 4, "hold": "Aim"},
        {"frame": 8, "release": "Aim"}
    ]})")));
    std::string jump, fire, aim;
    for (int i = 0; i < 16; ++i) {
        Runtime::Get().Frame();
        jump.push_back(ButtonState("Jump"));
        fire.push_back(ButtonState("Fire"));
        aim.push_back(ButtonState("Aim"));
    }
    EXPECT_EQ(jump, "-du-------------");
    EXPECT_EQ(aim, "----dhhhu-------");
    // 0.1 s is six frames of holding.
    EXPECT_EQ(fire, "----dhhhhhu-----");
    EXPECT_EQ(ScriptDriver::Pending(), 0u);

    // A press written between frames (a test, a front end) belongs to the next frame.
    Input::PressButton("Kick");
    EXPECT_EQ(Record("Kick", 3), "du-");
    Input::SetButton("Run", true);
    Input::SetButton("Run", false);
    EXPECT_EQ(Record("Run", 2), "t-");
}

TEST_F(InputKitTest, TouchControlsSetTheirButtonAndAxisWhileAFingerIsOnThem) {
    GameObject* canvas = MakeCanvas("Controls", 0);
    auto* fire = MakeElement<TouchButton>("FireButton", canvas, {1700, 100}, {150, 150});
    fire->buttonName = "Fire";
    auto* gas = MakeElement<TouchAxis>("Gas", canvas, {1500, 100}, {100, 150});
    gas->axisName = "Accelerate";
    gas->pressedValue = 1;
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"frame": 1, "touch": [1775, 175], "finger": 0, "for": 0.05},
        {"frame": 2, "touch": [1550, 175], "finger": 1},
        {"frame": 8, "tap": "FireButton"}
    ]})")));
    std::string fireStates;
    std::vector<float> gasValues;
    for (int i = 0; i < 10; ++i) {
        Runtime::Get().Frame();
        fireStates.push_back(ButtonState("Fire"));
        gasValues.push_back(Input::GetAxis("Accelerate"));
    }
    // Three frames of touch (0.05 s), a tap by name is down and up in one frame.
    EXPECT_EQ(fireStates, "-dhhu---t-");
    EXPECT_EQ(gasValues, (std::vector<float>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));

    // Hiding a held control lets go of its button.
    Input::BeginTouch(3, {1775, 175});
    Runtime::Get().Frame();
    EXPECT_TRUE(Input::GetButton("Fire"));
    fire->gameObject()->SetActive(false);
    EXPECT_FALSE(Input::GetButton("Fire"));
    Runtime::Get().Frame();
    EXPECT_FALSE(Input::GetButton("Fire"));
    EXPECT_TRUE(Input::GetButtonUp("Fire"));
}

TEST_F(InputKitTest, JoystickGivesAValueInTheUnitCircleWithADeadZone) {
    GameObject* canvas = MakeCanvas("Controls", 0);
    // 200 x 200 at (100, 100): centre (200, 200), radius 100.
    auto* stick = MakeElement<Joystick>("Stick", canvas, {100, 100}, {200, 200});
    auto* handle = GameObject::Create("Handle", stick->gameObject())->AddComponent<RectTransform>();
    stick->handle = handle;
    stick->deadZone = 0.2f;
    stick->handleRange = 0.5f;
    struct Case {
        Vector2 finger;
        Vector2 want;
        Vector2 wantHandle;
    };
    const Case cases[] = {
        {{250, 200}, {0.5f, 0}, {25, 0}},
        {{200, 140}, {0, -0.6f}, {0, -30}},
        {{210, 205}, {0, 0}, {5, 2.5f}},            // inside the dead zone: 0, the handle still follows
        {{260, 280}, {0.6f, 0.8f}, {30, 40}},
        {{500, 200}, {1, 0}, {50, 0}},              // dragged outside: held at the rim
        {{200 - 300, 200 + 400}, {-0.6f, 0.8f}, {-30, 40}},
    };
    EventSystem::PointerDown(5, {200, 200});
    for (const Case& c : cases) {
        EventSystem::PointerMove(5, c.finger);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.want.x, 1e-4) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(Input::GetAxis("Vertical"), c.want.y, 1e-4) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(stick->Direction().x, c.want.x, 1e-4);
        EXPECT_NEAR(handle->anchoredPosition.x, c.wantHandle.x, 1e-3);
        EXPECT_NEAR(handle->anchoredPosition.y, c.wantHandle.y, 1e-3);
    }
    // A second finger on the stick does not take it over.
    EventSystem::PointerDown(6, {110, 110});
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.8f, 1e-4);
    EventSystem::PointerUp(6, {110, 110});
    EventSystem::PointerUp(5, {260, 280});
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
    EXPECT_EQ(handle->anchoredPosition, Vector2(0, 0));

    // Horizontal only.
    stick->axisOptions = Joystick::AxisOptions::Horizontal;
    EventSystem::PointerDown(7, {260, 280});
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-4);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
}

TEST_F(InputKitTest, KeyboardKeysAndAxesForTheSimpleControlMode) {
    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"frame": 1, "keyHold": "W"},
        {"frame": 2, "keyHold": "LeftArrow", "for": 0.02},
        {"frame": 3, "keyHold": "S"},
        {"frame": 4, "key": "F"},
        {"frame": 5, "keyRelease": "W"},
        {"frame": 5, "keyRelease": "S"}
    ]})")));
    struct Frame {
        float horizontal, vertical;
        bool fDown;
    };
    // LeftArrow is held for 0.02 s from frame 2: frames 2 and 3.
    const Frame want[] = {
        {0, 0, false}, {0, 1, false}, {-1, 1, false}, {-1, 0, false}, {0, 0, true}, {0, 0, false},
    };
    for (const Frame& f : want) {
        Runtime::Get().Frame();
        EXPECT_EQ(Input::GetAxis("Horizontal"), f.horizontal) << Time::frameCount();
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), f.vertical) << Time::frameCount();
        EXPECT_EQ(Input::GetKeyDown(KeyCode::F), f.fDown) << Time::frameCount();
    }
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::W));

    // The keyboard adds to the touch value and the sum stays in -1..1.
    Input::SetAxis("Horizontal", 0.7f);
    Input::SetKey(KeyCode::D, true);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.f);
    // Released in a later frame (within one frame a tap still counts).
    Runtime::Get().Frame();
    Input::SetKey(KeyCode::D, false);
    Input::SetKey(KeyCode::A, true);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-6);

    // Pointer motion feeds the look axes for one frame.
    Input::SetMousePosition({500, 500});
    Runtime::Get().Frame();
    Input::SetMousePosition({530, 480});
    Input::AddMouseScroll({0, 2});
    Runtime::Get().Frame();
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 3.f, 1e-5);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -2.f, 1e-5);
    EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.2f, 1e-5);
    Runtime::Get().Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.f);

    // Bad scripts are refused whole.
    EXPECT_FALSE(ScriptDriver::Load(Json::parse(R"([{"at": 0, "key": "NoSuchKey"}])")));
    EXPECT_FALSE(ScriptDriver::Load(Json::parse(R"([{"at": 0, "touch": [1]}])")));
    EXPECT_FALSE(ScriptDriver::Load(Json::parse(R"([{"at": 0, "keyHold": "W", "for": -1}])")));
    KeyCode k;
    ASSERT_TRUE(Input::KeyCodeFromName("Alpha3", k));
    EXPECT_EQ(k, KeyCode::Alpha3);
    EXPECT_EQ(Input::KeyCodeName(KeyCode::F12), "F12");
}

TEST_F(InputKitTest, TouchesGoThroughTheirPhases) {
    auto phases = [] {
        std::string out;
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            out += std::to_string(t.fingerId);
            out += "BMSEC"[static_cast<int>(t.phase)];
        }
        return out;
    };
    std::vector<std::string> seen;
    Input::BeginTouch(0, {10, 10});
    Runtime::Get().Frame();
    seen.push_back(phases());
    Input::MoveTouch(0, {15, 12});
    Input::BeginTouch(1, {300, 300});
    Input::EndTouch(1);  // a quick tap: Began first, then Ended
    Runtime::Get().Frame();
    seen.push_back(phases());
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 2));
    Runtime::Get().Frame();
    seen.push_back(phases());
    Input::CancelTouch(0);
    Runtime::Get().Frame();
    seen.push_back(phases());
    Runtime::Get().Frame();
    seen.push_back(phases());
    EXPECT_EQ(seen, (std::vector<std::string>{"0B", "0M1B", "0S1E", "0C", ""}));
    // Out of range: a default touch, not a crash.
    EXPECT_EQ(Input::GetTouch(3).fingerId, 0);
}

}  // namespace
}  // namespace uitest
