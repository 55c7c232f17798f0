/*
 * Adds up the decimal digits of a number except the last two and stores that sum less one.
 */
#include "core/flow/debug/TestingModScriptTesting.hpp"

#include <string>

SKY_DEFINE_COMPONENT(TestingModScriptTesting) {
    r.Field("valueToCalculate", &TestingModScriptTesting::valueToCalculate);
    r.Field("TypeToInstantiate", &TestingModScriptTesting::TypeToInstantiate);
    r.Field("indexToInstantiate", &TestingModScriptTesting::indexToInstantiate);
    r.Method("CalculateValue", &TestingModScriptTesting::CalculateValue);
}

void TestingModScriptTesting::CalculateValue() {
    const std::string digits = std::to_string(valueToCalculate);
    const size_t n = digits.size();
    // Other lengths leave addition as it was.
    if (n < 4 || n > 8) {
        TypeToInstantiate = -1;
        indexToInstantiate = -1;
        return;
    }
    int64_t sum = 0;
    // For 12345 the loop takes 1, 2 and 3, so addition becomes 5.
    for (size_t i = 0; i < n - 2; ++i) sum += digits[i] - '0';
    addition = sum - 1;
}
