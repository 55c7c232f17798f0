#include "player/CharacterIK.hpp"

SKY_DEFINE_COMPONENT(CharacterIK) {}
