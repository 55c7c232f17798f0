/*
 * Answers whether a modal panel is showing by walking the component type's list of instances.
 */
#include "core/base/ModalPanel.hpp"

#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(ModalPanel) {}

bool ModalPanel::AnyShown() {
    for (engine::Component* c : StaticType().instances)
        if (c && !c->IsDestroying() && c->isActiveAndEnabled()) return true;
    return false;
}
