/*
 * Sets an animator's layer weights from a list and tells the caller whether another pass is
 * wanted. ApplyOnHub finds the animator and the layer count, then leaves the work to Apply.
 */
#include "player/CharacterLayers.hpp"

#include "engine/animation/Animator.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/UnitAnimator.hpp"

#include <algorithm>

namespace CharacterLayers {

bool Apply(engine::Animator* animator, int count, const std::vector<int32_t>& layersToEnable) {
    if (!animator) return true;
    bool done = true;
    const int n = std::min(count, animator->layerCount());
    // Layer 0 is left alone, and listed numbers outside this range have no effect.
    for (int i = 1; i < n; ++i) {
        if (std::find(layersToEnable.begin(), layersToEnable.end(), i) != layersToEnable.end()) {
            animator->SetLayerWeight(i, 1.f);
        } else if (animator->GetLayerWeight(i) != 0.f) {
            // With layers 1 and 2 at full weight and only 2 listed, this pass zeroes 1 and returns
            // false; the next finds it at 0 and returns true.
            animator->SetLayerWeight(i, 0.f);
            done = false;
        }
    }
    return done;
}

bool ApplyOnHub(UnitAnimator* hub, ICharacterBrain* brain, const std::vector<int32_t>& layersToEnable,
                const bool* rootMotion) {
    engine::Animator* a = hub ? hub->animator.get() : nullptr;
    if (!a) return true;
    if (rootMotion) a->applyRootMotion = *rootMotion;
    return Apply(a, brain ? brain->totalNumberOfLayers() : a->layerCount(), layersToEnable);
}

}  // namespace CharacterLayers
