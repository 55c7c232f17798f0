/*
 * Aims the children in one pass and then clears isRunningUpdate; setting the flag again repeats
 * the pass on the next Update.
 */
#include "core/scene/SetRotationOccordinToSiblings.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(SetRotationOccordinToSiblings) {
    r.Field("isRunningUpdate", &SetRotationOccordinToSiblings::isRunningUpdate);
}

void SetRotationOccordinToSiblings::Update() {
    if (!isRunningUpdate) return;
    // With no child or just one, the loop body does not run.
    for (int i = 0; i + 1 < transform()->childCount(); ++i)
        transform()->GetChild(i)->LookAt(transform()->GetChild(i + 1));
    isRunningUpdate = false;
}
