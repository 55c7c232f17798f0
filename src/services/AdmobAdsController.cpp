#include "services/AdmobAdsController.hpp"

SKY_DEFINE_COMPONENT(AdmobAdsController) {}
