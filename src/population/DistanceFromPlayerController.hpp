#pragma once
// Distance culling of a non-player character or vehicle. The culling itself comes with
// the population; for now it holds the measured distance that combat reads.
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"

class DistanceFromPlayerController : public engine::Component {
    SKY_COMPONENT(DistanceFromPlayerController, engine::Component)
public:
    // Metres from the player, written by the culling.
    float distanceFromPlayerValue = 0;

    // Despawns what it sits on. Until the culling comes, a despawn is a return to the pool:
    // the object is deactivated.
    virtual void DisableAICharacter(bool /*dueToFarAway*/) { gameObject()->SetActive(false); }
};
