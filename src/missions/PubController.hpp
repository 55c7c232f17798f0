#pragma once
// The pub: entering and leaving behind a screen fade. The flag changes at once; the interior
// and the player's place change once the screen is black. A later enter or exit replaces a
// switch still waiting, so the pub never ends up shown with the player marked outside.
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"

namespace engine {
class GameObject;
}

class PubController : public engine::Component {
    SKY_COMPONENT(PubController, engine::Component)
public:
    // Seconds in black during the fade, and the real-time wait before the switch.
    float waitTimeToCallTaskComplete = 1.5f;
    engine::Ref<engine::GameObject> playerPositionToAsignInPub;
    engine::Ref<engine::GameObject> playerPositionToAsignOutOfPub;
    engine::Ref<engine::GameObject> pubEnvironment;

    void EnterIntoPub();
    void ExitOutofPub();

private:
    engine::RoutineHandle pubEnterCoroutine, pubExitCoroutine;
    void StopSwitches();
    engine::Routine Switch(bool inside);
    // Notes `what` with the player's state, health and position, whether he is marked inside,
    // whether the interior shows and whether the radio is on.
    void Note(const char* what) const;
};
