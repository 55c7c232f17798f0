#pragma once
// Design-time tool: switches every child on, or only the children whose index is a multiple
// of a number.
#include "engine/Reflect.hpp"

class TestingScriptToDisableObjects : public engine::Component {
    SKY_COMPONENT(TestingScriptToDisableObjects, engine::Component)
public:
    void EnableAll();
    // With 0 only the first child stays on.
    void DisableWRTModular(int modular);
};
