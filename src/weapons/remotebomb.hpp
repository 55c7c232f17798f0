#pragma once
// The placed bomb: its fuse runs on the bomb itself, so the burst comes even when the remoter
// has been put away.
#include "engine/Reflect.hpp"

class remotebomb : public engine::Component {
    SKY_COMPONENT(remotebomb, engine::Component)
public:
    float waitdetonate = 0.8f;
    engine::TemplateRef explosion;

    engine::RoutineHandle explode(float waitTime);
    void detonate();

private:
    engine::Routine ExplodeRoutine(float waitTime);
};
