/*
 * Registers the scene-wired references to the player's parts by name, on top of what the singleton
 * base reflects, and holds no logic.
 */
#include "player/PlayerScriptsReferences.hpp"

#include "engine/Transform.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerMovement.hpp"

SKY_DEFINE_COMPONENT(PlayerScriptsReferences) {
    using P = PlayerScriptsReferences;
    Singleton<P>::ReflectSingleton(r);
    r.Field("playerMovement", &P::playerMovement);
    r.Field("playerCombat", &P::playerCombat);
    r.Field("headPositionTransform", &P::headPositionTransform);
    r.Field("oppositionAnimationPosition", &P::oppositionAnimationPosition);
}
