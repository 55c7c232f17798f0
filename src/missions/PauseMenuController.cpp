#include "missions/PauseMenuController.hpp"

SKY_DEFINE_COMPONENT(PauseMenuController) {}
