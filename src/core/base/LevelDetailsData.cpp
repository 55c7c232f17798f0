/*
 * Binds the level record's number, reward and description to names, so data can fill them.
 */
#include "core/base/LevelDetailsData.hpp"

SKY_DEFINE_RECORD(LevelDetailsData) {
    r.Field("levelNo", &LevelDetailsData::levelNo);
    r.Field("levelCompleteReward", &LevelDetailsData::levelCompleteReward);
    r.Field("levelDescription", &LevelDetailsData::levelDescription);
}
