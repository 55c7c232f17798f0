#pragma once
// A small scene registry of the player's parts, for scene wiring.
#include "core/base/Singleton.hpp"

namespace engine {
class Transform;
}

class PlayerMovement;
class PlayerCombat;

class PlayerScriptsReferences : public Singleton<PlayerScriptsReferences> {
    SKY_COMPONENT(PlayerScriptsReferences, Singleton<PlayerScriptsReferences>)
public:
    engine::Ref<PlayerMovement> playerMovement;
    engine::Ref<PlayerCombat> playerCombat;
    engine::Ref<engine::Transform> headPositionTransform;
    engine::Ref<engine::Transform> oppositionAnimationPosition;
};
