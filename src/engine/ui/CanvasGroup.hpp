#pragma once
// Alpha, interactivity and raycast blocking for an object and everything under it. Groups
// combine down the tree (alphas multiply, flags must all allow) up to one that ignores its parents.
#include "engine/Component.hpp"

namespace engine {

class CanvasGroup final : public Component {
    SKY_COMPONENT(CanvasGroup, Component)
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined effect of the enabled groups on `go` and its parents.
    static float GroupAlpha(const GameObject* go);
    static bool GroupsAllowInteraction(const GameObject* go);
    static bool GroupsBlockRaycasts(const GameObject* go);
};

}  // namespace engine
