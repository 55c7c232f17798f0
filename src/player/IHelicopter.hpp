#pragma once
// A helicopter as the layers below the vehicles reach it: it takes gunfire and blasts on its own
// health (a blast checks that health first), and the water asks whether the player flies it.
#include "player/IGunfireDamagable.hpp"

class HealthSystem;

class IHelicopter : public IGunfireDamagable {
public:
    // The health its hits draw from; may be null.
    virtual HealthSystem* Health() const = 0;
    virtual bool IsFlownByPlayer() const = 0;
};
