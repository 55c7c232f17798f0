/*
 * Turns raw input into events and shared values. Update counts down the timers, gathers swipes and
 * axes, applies the input blocks and then raises direction and button events. The camera asks for
 * its axes separately, through the provider installed in Start, which leads to GetInputAxis and
 * adds the swipe gathered by the last Update. Vehicle controls are pushed in by calls and keep
 * their value until the next call or reset. Listeners and vehicle values are static, so a small
 * system clears them at a runtime reset.
 */
#include "core/input/InputsHandler.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "engine/Input.hpp"
#include "engine/System.hpp"
#include "engine/Time.hpp"
#include "engine/camera/CameraAxisProvider.hpp"
#include "engine/ui/EventSystem.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

namespace {

const std::string kFire = "Fire";
const std::string kPunch = "Punch";
const std::string kKick = "Kick";
const std::string kUse = "Use";
const std::string kJump = "Jump";
const std::string kSprint = "Sprint";
const std::string kRun = "Run";
const std::string kDefend = "Defend";
const std::string kHorizontal = "Horizontal";
const std::string kVertical = "Vertical";
const std::string kMouseX = "Mouse X";
const std::string kMouseY = "Mouse Y";

// The static values belong to a run; a runtime reset starts a new one.
struct StaticsReset final : engine::System {
    StaticsReset() { engine::Runtime::Get().AddSystem(this); }
    void OnReset() override { InputsHandler::ResetStatics(); }
};

// The local static is built at the first call only, so starting several hubs still adds one
// system.
void EnsureStaticsReset() { static StaticsReset reset; }

}  // namespace

SKY_DEFINE_COMPONENT(InputsHandler) {
    Singleton<InputsHandler>::ReflectSingleton(r);
    r.Field("controlMode", &InputsHandler::controlMode);
    r.Field("_sensitivityX", &InputsHandler::_sensitivityX);
    r.Field("_sensitivityY", &InputsHandler::_sensitivityY);
    r.Field("_inputXAxisName", &InputsHandler::_inputXAxisName);
    r.Field("_inputYAxisName", &InputsHandler::_inputYAxisName);
    r.Method("OnUsePressedEvent", &InputsHandler::OnUsePressedEvent);
    r.Method("VehicleAccelForward", &InputsHandler::VehicleAccelForward);
    r.Method("VehicleAccelBack", &InputsHandler::VehicleAccelBack);
    r.Method("VehicleSteer", &InputsHandler::VehicleSteer);
    r.Method("VehicleHandBrake", &InputsHandler::VehicleHandBrake);
    r.Method("VehicleShift", &InputsHandler::VehicleShift);
    r.Method("GetInVehicle", &InputsHandler::GetInVehicle);
    r.Method("GetOutVehicle", &InputsHandler::GetOutVehicle);
    r.Method("OutVehicleDelayed", &InputsHandler::OutVehicleDelayed);
    r.Method("GetOutVehicleWithDelay", &InputsHandler::GetOutVehicleWithDelay);
}

// Listeners are dropped too, so whoever wants events after a reset has to subscribe again.
void InputsHandler::ResetStatics() {
    OnInputEvent.RemoveAllListeners();
    onDirectionInputEvent.RemoveAllListeners();
    isDefendKeyDown = false;
    accelFwd = accelBack = steerAmount = 0;
    shift = brake = driving = false;
    stopMovementInputFlagValue = stopCameraInputFlagValue = 0;
}

void InputsHandler::Start() {
    EnsureStaticsReset();
    // The provider may outlive this hub, so it captures a Ref and not a bare pointer. Once the hub
    // is gone, it reads the plain axis.
    engine::Ref<InputsHandler> self(this);
    engine::CameraAxisProvider::Set([self](const std::string& axisName) {
        if (InputsHandler* h = self.get()) return h->GetInputAxis(axisName);
        return engine::Input::GetAxis(axisName);
    });
    installedAxisProvider_ = true;
}

void InputsHandler::OnDestroy() {
    // The base call comes first because HasInstance is asked right after it and must no longer
    // count this hub.
    Singleton<InputsHandler>::OnDestroy();
    // Only give the provider back when no other hub took it over since.
    if (installedAxisProvider_ && !HasInstance()) engine::CameraAxisProvider::Clear();
}

void InputsHandler::Update() {
    using engine::Input::GetAxis;
    using engine::Input::GetButton;
    using engine::Input::GetButtonDown;
    const float dt = engine::Time::deltaTime();

    // MoveTowards stops exactly at 0 and does not overshoot, which lets GetInVehicle and
    // GetOutVehicle compare the timer with 0.
    drivingTimer = engine::Mathf::MoveTowards(drivingTimer, 0.f, dt);
    if (stopCameraInputFlagValue != 0) stopCameraInputFlagValue = engine::Mathf::MoveTowards(stopCameraInputFlagValue, 0.f, dt);
    if (stopMovementInputFlagValue != 0)
        stopMovementInputFlagValue = engine::Mathf::MoveTowards(stopMovementInputFlagValue, 0.f, dt);

    ReadSwipes();
    dir = engine::Vector2(GetAxis(kHorizontal), GetAxis(kVertical));
    mouseDirection = engine::Vector2(GetAxis(kMouseX), GetAxis(kMouseY));
    // The blocks are applied after reading and before the event below, so listeners receive a zero
    // direction while movement is stopped. Button events are still raised.
    if (stopMovementInputFlagValue > 0) dir = engine::Vector2(0, 0);
    if (stopCameraInputFlagValue > 0) mouseDirection = engine::Vector2(0, 0);

    // Listeners only ever see the direction, never how far the stick is pushed.
    const float length = glm::length(dir);
    // An input of (0.3, 0.4) has length 0.5 and is sent as (0.6, 0.8). The threshold avoids
    // dividing by zero when the stick is at rest.
    onDirectionInputEvent.Invoke(length > 0.00001f ? dir / length : engine::Vector2(0, 0), false);

    // Fire is raised in every frame the button is held, while the four names below are raised only
    // in the frame they go down.
    if (GetButton(kFire)) OnInputEvent.Invoke(kFire, BUTTONSTATE::HOLD);
    for (const std::string* name : {&kPunch, &kKick, &kUse, &kJump})
        if (GetButtonDown(*name)) OnInputEvent.Invoke(*name, BUTTONSTATE::PRESS);
    // The frame the button goes down raises "Run" twice: once pressed, once held.
    if (GetButtonDown(kSprint)) OnInputEvent.Invoke(kRun, BUTTONSTATE::PRESS);
    if (GetButton(kSprint)) OnInputEvent.Invoke(kRun, BUTTONSTATE::PRESS);

    isDefendKeyDown = GetButton(kDefend);
}

void InputsHandler::ReadSwipes() {
    // A finger that lands on a control belongs to it; one that lands on the open view looks
    // around, by the distance it moved this frame (as the mouse does).
    swipeDelta_ = engine::Vector2(0, 0);
    for (int i = 0; i < engine::Input::touchCount(); ++i) {
        engine::Touch t = engine::Input::GetTouch(i);
        auto it = std::find(lookFingers_.begin(), lookFingers_.end(), t.fingerId);
        if (t.phase == engine::TouchPhase::Began) {
            engine::RaycastResult hit;
            // The finger is kept only if the ray hits no control, and an id already in the list is
            // not added twice.
            if (!engine::EventSystem::Raycast(t.position, hit) && it == lookFingers_.end())
                lookFingers_.push_back(t.fingerId);
            // The first frame of a touch adds no movement; the swipe starts with the next one.
            continue;
        }
        if (it == lookFingers_.end()) continue;
        // Movements of several looking fingers add up. The last movement is counted before an
        // ended finger is removed.
        swipeDelta_ += t.deltaPosition;
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) lookFingers_.erase(it);
    }
    // Fingers that are gone without an end (a runtime reset) are dropped.
    std::erase_if(lookFingers_, [](int id) {
        for (int i = 0; i < engine::Input::touchCount(); ++i)
            if (engine::Input::GetTouch(i).fingerId == id) return false;
        return true;
    });
}

// A swipe of 20 pixels adds 2 to the axis, and a sensitivity of 4 makes that 0.5. The
// sensitivities are divisors and so must not be zero.
float InputsHandler::GetInputAxis(const std::string& axisName) {
    // Swipes read like the mouse: 0.1 per pixel.
    _lookInput = engine::Vector2(engine::Input::GetAxis(_inputXAxisName), engine::Input::GetAxis(_inputYAxisName)) +
                 swipeDelta_ * 0.1f;
    if (axisName == _inputXAxisName) return _lookInput.x / _sensitivityX;
    if (axisName == _inputYAxisName) return _lookInput.y / _sensitivityY;
    GameStateController* state = GameStateController::Instance();
    // Aiming silences only the other axes; the two look axes have already been answered above.
    if (state && state->isAiming) return 0.f;
    return engine::Input::GetAxis(axisName);
}

void InputsHandler::OnUsePressedEvent() { OnInputEvent.Invoke(kUse, BUTTONSTATE::PRESS); }

// The value runs down by deltaTime in Update, so a block lasts about one second from the latest
// call. Calling again restarts the second.
void InputsHandler::StopMovementInput() { stopMovementInputFlagValue = 1; }
void InputsHandler::StopCameraInput() { stopCameraInputFlagValue = 1; }

// Update does not clear these values, so a control has to send 0 or false when it is released.
void InputsHandler::VehicleAccelForward(float amount) { accelFwd = amount; }
void InputsHandler::VehicleAccelBack(float amount) { accelBack = amount; }
void InputsHandler::VehicleSteer(float amount) { steerAmount = amount; }
void InputsHandler::VehicleHandBrake(bool on) { brake = on; }
void InputsHandler::VehicleShift(bool on) { shift = on; }

// The first tap sets driving and starts the timer. A tap while it still runs hides the button and
// clears driving, without restarting the timer.
void InputsHandler::GetInVehicle() {
    if (drivingTimer == 0) {
        driving = true;
        drivingTimer = kDrivingDebounce;
        return;
    }
    // A second tap inside the window withdraws the request.
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    if (ui && ui->getInVehicleButton) ui->getInVehicleButton->SetActive(false);
    driving = false;
}

// Ignored while the timer runs, so a tap just after getting in does not throw the player out
// again.
void InputsHandler::GetOutVehicle() {
    if (drivingTimer != 0) return;
    driving = false;
    drivingTimer = kDrivingDebounce;
}

// Unlike GetOutVehicle, this ends driving even while the timer runs, and starts the window anew.
void InputsHandler::OutVehicleDelayed() {
    driving = false;
    drivingTimer = kDrivingDebounce;
}

void InputsHandler::GetOutVehicleWithDelay(float delay) {
    AmbrelDebugExtensions::LogError("GetOutVehicleWithDelay");
    // The method is named by a string, so a rename has to be made here too. Its timer check
    // happens when it runs, not when it is scheduled.
    Invoke("GetOutVehicle", delay);
}
