#include "missions/UIController.hpp"

SKY_DEFINE_COMPONENT(UIController) { Singleton<UIController>::ReflectSingleton(r); }
