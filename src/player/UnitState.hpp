#pragma once
// The unit states every fighter is in, and the player's holder of its own state.
// Non-player fighters keep their state in their brain instead.
#include "engine/Reflect.hpp"

#include <cstdint>

// The numbers are shared with the animation parameters and the enemy code.
enum class UNITSTATE : int32_t {
    IDLE = 0,
    WALK = 1,
    RUN = 2,
    JUMPING = 3,
    LAND = 4,
    JUMPKICK = 5,
    PUNCH = 6,
    KICK = 7,
    ATTACK = 8,
    DEFEND = 9,
    HIT = 10,
    DEATH = 11,
    THROW = 12,
    PICKUPITEM = 13,
    KNOCKDOWN = 14,
    KNOCKDOWNGROUNDED = 15,
    GROUNDPUNCH = 16,
    GROUNDKICK = 17,
    GROUNDHIT = 18,
    STANDUP = 19,
    USEWEAPON = 20,
    Climbing = 21,
    Ragdoll = 22,
    DoubleJump = 23,
    BumpedIntoCharacter = 24,
};

class UnitState : public engine::Component {
    SKY_COMPONENT(UnitState, engine::Component)
public:
    UNITSTATE currentState = UNITSTATE::IDLE;

    // Same as writing currentState.
    void SetState(UNITSTATE state) { currentState = state; }
};
