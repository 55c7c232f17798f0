#include "population/AICharacterMovementController.hpp"

SKY_DEFINE_COMPONENT(AICharacterMovementController) {}
