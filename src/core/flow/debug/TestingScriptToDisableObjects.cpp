/*
 * Switches the direct children of its object on or off by index, through two reflected methods.
 */
#include "core/flow/debug/TestingScriptToDisableObjects.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(TestingScriptToDisableObjects) {
    r.Method("EnableAll", &TestingScriptToDisableObjects::EnableAll);
    r.Method("DisableWRTModular", &TestingScriptToDisableObjects::DisableWRTModular);
}

void TestingScriptToDisableObjects::EnableAll() {
    for (int i = 0; i < transform()->childCount(); ++i) transform()->GetChild(i)->gameObject()->SetActive(true);
}

void TestingScriptToDisableObjects::DisableWRTModular(int modular) {
    for (int i = 0; i < transform()->childCount(); ++i) {
        // Zero is handled apart because i % 0 is undefined. With 3, children 0, 3 and 6 go on and
        // those between go off.
        const bool on = modular == 0 ? i == 0 : i % modular == 0;
        transform()->GetChild(i)->gameObject()->SetActive(on);
    }
}
