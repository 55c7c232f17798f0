#pragma once
// The sub-task hook: trigger zones, cut-scene ends, pick-ups and delivered passengers report a
// finished sub-task to the running level through it. The first active one also marks where the
// player has to go.
#include "engine/Reflect.hpp"

class TaskCompletionCallBack_LC : public engine::Component {
    SKY_COMPONENT(TaskCompletionCallBack_LC, engine::Component)
public:
    void CallBackFunction();
    // Reports after that many seconds of game time.
    void CallBackFunctionWithDelay(float seconds);
};
