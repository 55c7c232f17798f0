#pragma once
// Decides when the phone rings with a mission: only in the open-world level while missions
// are left, after a random delay of game time that the game flow arms. In airplane mode no
// call rings; a hint asks the player to switch it off instead.
#include "core/base/Singleton.hpp"

class MobilePhoneInterfaceController;

class CallReceiverController : public Singleton<CallReceiverController> {
    SKY_COMPONENT(CallReceiverController, Singleton<CallReceiverController>)
public:
    // The timer is armed.
    bool canReceiveCall = true;
    // Set and cleared by the phone; not saved.
    bool airplaneModeFlag = false;
    float timeDelayToStartCall = 90.f;
    // Game seconds since the timer was armed or last restarted.
    float timePassedSinceLastCall = 0.f;

    MobilePhoneInterfaceController* mobilePhoneInterfaceController() const;

    // A random delay between the two, both included.
    void CalcuateTimeDelayToCall(float minimum, float maximum);
    // Elapsed 0, a new random delay, armed.
    void StartCounterToReceiveCall(float minimum, float maximum);
    void StopCounterToReceiveCall();

    void Start() override;
    void Update() override;

private:
    static bool CanRunHere();
};
