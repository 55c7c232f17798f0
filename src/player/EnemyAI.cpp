#include "player/EnemyAI.hpp"

SKY_DEFINE_COMPONENT(EnemyAI) {}
