#pragma once
// The animation-layer pass shared by the parts of a non-player character (walking, fighting,
// guns, the driver's seat): layers 1 .. count - 1 weigh 1 when listed, else 0.
#include <cstdint>
#include <vector>

namespace engine {
class Animator;
}
class ICharacterBrain;
class UnitAnimator;

namespace CharacterLayers {

// False when some layer still had weight and was zeroed, so the caller repeats the pass;
// `count` is capped at the controller's own layer count.
bool Apply(engine::Animator* animator, int count, const std::vector<int32_t>& layersToEnable);

// The pass on the hub's animator with the brain's layer count (the animator's own without a
// brain); `rootMotion`, when given, is set on the animator first. True without an animator.
bool ApplyOnHub(UnitAnimator* hub, ICharacterBrain* brain, const std::vector<int32_t>& layersToEnable,
                const bool* rootMotion = nullptr);

}  // namespace CharacterLayers
