#pragma once
// On every non-player character and vehicle: the distance to the player, measured on the device
// tier's culling interval, and the return to the pool (or the removal) of what is far away and
// unseen.
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Renderer;
}

class DistanceFromPlayerController : public engine::Component {
    SKY_COMPONENT(DistanceFromPlayerController, engine::Component)
public:
    bool isAIGeneratedByCreateAI = false;
    bool isPolice = false;
    // Metres from the player at the last tick.
    float distanceFromPlayerValue = 0;
    engine::Ref<engine::Renderer> myBody;
    bool human = false;
    bool vehicle = false;
    float waitTime = 0;
    bool dontDisableWhenOutOfDistance = false;

    static float DestroyGameObjectDeltaTime();
    // The removal of the character or vehicle: back to the pool, or destroyed. A second call
    // (the death's removal after the culling's, say) finds nothing left to count or destroy.
    virtual void DisableAICharacter(bool isDueToFarAway);
    // One culling tick: measure, and remove when far and unseen.
    void Tick();

    void Update() override;
};
