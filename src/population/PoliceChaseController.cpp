#include "population/PoliceChaseController.hpp"

SKY_DEFINE_COMPONENT(PoliceChaseController) { Singleton<PoliceChaseController>::ReflectSingleton(r); }
