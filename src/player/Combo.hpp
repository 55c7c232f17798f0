#pragma once
// A named chain of blows: the unit of the player's and the enemies' punch combos.
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"

#include <cstdint>
#include <string>
#include <vector>

class Combo {
    SKY_RECORD(Combo)
public:
    std::string comboName;
    // The next blow; the enemies advance it, the player keeps its own counter.
    int32_t currentHitIndex = 0;
    std::vector<DamageObject> hitsList;
};
