#include "missions/RateUsPannelHandler.hpp"

#include "core/save/PlayerPrefsHandlerExtensions.hpp"

SKY_DEFINE_COMPONENT(RateUsPannelHandler) {}

bool RateUsPannelHandler::IsUserRated() { return PlayerPrefsHandlerExtensions::GetBool("IsUserRated"); }
void RateUsPannelHandler::SetIsUserRated(bool rated) { PlayerPrefsHandlerExtensions::SetBool("IsUserRated", rated); }
