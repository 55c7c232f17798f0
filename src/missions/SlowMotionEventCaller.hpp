#pragma once
// A level's scene hook for slow motion: events name DoSlowmotion with a length.
#include "engine/Reflect.hpp"

class SlowMotionEventCaller : public engine::Component {
    SKY_COMPONENT(SlowMotionEventCaller, engine::Component)
public:
    void DoSlowmotion(float slowdownLength);
};
