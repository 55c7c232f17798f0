#pragma once
// Per-level data of a mission: its number, reward and description.
#include "engine/Reflect.hpp"

#include <string>

struct LevelDetailsData {
    SKY_RECORD(LevelDetailsData)
public:
    int levelNo = 0;
    int levelCompleteReward = 0;
    std::string levelDescription;
};
