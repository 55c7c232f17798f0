#pragma once
// The brain of a non-player character as the player's side reaches it: the guns and the missiles
// hit it, the player's blows at an enemy land through it (it may turn a blow into the finish),
// the web goes limp on it before the pull, and a bump makes it stumble. Found on the character's
// body with GetComponent<ICharacterBrain>().
#include "core/base/EnumsClass.hpp"
#include "player/DamageObject.hpp"
#include "player/IGunfireDamagable.hpp"

namespace engine {
class Transform;
}

class ICharacterBrain : public IGunfireDamagable {
public:
    using IGunfireDamagable::Hit;
    // A close-combat blow.
    virtual void Hit(const DamageObject& lastAttack, bool isDamageByPlayer) = 0;
    // Ragdoll bodies dynamic and colliders on (true), or the reverse.
    virtual void DisableRagdollComplete(bool active) = 0;
    // The character ran into `target` (the player's bump): its stumble.
    virtual void BumpedIntoCharacter(engine::Transform* target, int hitIndexBumped) = 0;

    // What a close-combat enemy built on the character reads and sets of its brain.
    virtual bool BrainEnabled() const = 0;
    virtual AIIdentity DefaultAIIdentity() const = 0;
    virtual AIBehavior CurrentAIBehavior() const = 0;
    virtual bool CanShoot() const = 0;
    virtual void SetDeathByStealthAttack(bool byStealth) = 0;
    // The character's animator layers (the population manager's count).
    virtual int totalNumberOfLayers() const = 0;
};
