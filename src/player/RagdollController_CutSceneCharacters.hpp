#pragma once
// A cut-scene actor's ragdoll: going limp lets its bodies fall, switches its colliders on and
// its animator off, with a death cry a metre above it.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

class RagdollController_CutSceneCharacters : public engine::Component {
    SKY_COMPONENT(RagdollController_CutSceneCharacters, engine::Component)
public:
    std::vector<engine::Ref<engine::Rigidbody>> Rigidbodys;
    std::vector<engine::Ref<engine::Collider>> Colliders;

    void EnableRagdoll();
    // Animation-event targets: a named sound or a footstep a metre above the character.
    void PlaySFX(const std::string& soundName);
    void PlayStepVoice();
    // The web-shot event of a cut-scene hero has nothing to spawn here.
    void SpawnWeb() {}
};
