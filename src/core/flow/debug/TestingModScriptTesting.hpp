#pragma once
// Design-time tool trying out a digit formula on valueToCalculate.
#include "engine/Reflect.hpp"

#include <cstdint>

class TestingModScriptTesting : public engine::Component {
    SKY_COMPONENT(TestingModScriptTesting, engine::Component)
public:
    int64_t valueToCalculate = 0;
    int TypeToInstantiate = -1;
    int indexToInstantiate = -1;
    int64_t addition = 0;
    void CalculateValue();
};
