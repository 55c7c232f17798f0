#include "services/ShowAdsFlag_ServerDownload.hpp"

SKY_DEFINE_COMPONENT(ShowAdsFlag_ServerDownload) {}
