#pragma once
// The one reader of the player's controls. Each frame it turns the stick into a direction
// event (always length 1 or zero) and the buttons into named action events, keeps the
// driving controls for the vehicle code and serves the orbit rigs their look axes.
// Events and vehicle values are static: they exist before any instance and outlive it.
#include "core/base/EnumsClass.hpp"
#include "core/base/Singleton.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"

#include <cstdint>
#include <string>
#include <vector>

enum class BUTTONSTATE : int32_t { PRESS = 0, RELEASE = 5, HOLD = 10 };

class InputsHandler : public Singleton<InputsHandler> {
    SKY_COMPONENT(InputsHandler, Singleton<InputsHandler>)
public:
    // Named button actions. RELEASE is in the vocabulary but never raised.
    static inline engine::Event<const std::string&, BUTTONSTATE> OnInputEvent;
    // The frame's movement direction, normalised or (0, 0); the flag is always false.
    static inline engine::Event<engine::Vector2, bool> onDirectionInputEvent;
    static inline bool isDefendKeyDown = false;
    static inline float accelFwd = 0;
    static inline float accelBack = 0;
    static inline float steerAmount = 0;
    static inline bool shift = false;
    static inline bool brake = false;
    // Touch mode: the player asked to be in a vehicle.
    static inline bool driving = false;
    // Seconds of game time left on the movement and look freezes.
    static inline float stopMovementInputFlagValue = 0;
    static inline float stopCameraInputFlagValue = 0;

    engine::Vector2 dir{0, 0};
    engine::Vector2 mouseDirection{0, 0};
    ControlMode controlMode = ControlMode::simple;
    float drivingTimer = 0;
    float _sensitivityX = 1;
    float _sensitivityY = 1;
    std::string _inputXAxisName = "Mouse X";
    std::string _inputYAxisName = "Mouse Y";
    engine::Vector2 _lookInput{0, 0};

    // The look-axis provider of the virtual cameras.
    float GetInputAxis(const std::string& axisName);
    void OnUsePressedEvent();
    static void StopMovementInput();
    static void StopCameraInput();

    void VehicleAccelForward(float amount);
    void VehicleAccelBack(float amount);
    void VehicleSteer(float amount);
    void VehicleHandBrake(bool on);
    void VehicleShift(bool on);

    // Get-in and get-out requests share a 3-second debounce.
    void GetInVehicle();
    void GetOutVehicle();
    void OutVehicleDelayed();
    void GetOutVehicleWithDelay(float delay);

    // Static values back to their start values, listeners dropped (a new run).
    static void ResetStatics();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static constexpr float kDrivingDebounce = 3.f;

    // This frame's look swipe in pixels: fingers that went down on no control.
    engine::Vector2 swipeDelta() const { return swipeDelta_; }

private:
    void ReadSwipes();

    bool installedAxisProvider_ = false;
    std::vector<int> lookFingers_;
    engine::Vector2 swipeDelta_{0, 0};
};
