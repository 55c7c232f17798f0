#pragma once
// The rate-us panel. Its panel comes with the game screens; for now it holds the saved
// flag that the game flow reads.
#include "engine/Reflect.hpp"

class RateUsPannelHandler : public engine::Component {
    SKY_COMPONENT(RateUsPannelHandler, engine::Component)
public:
    // The saved boolean "IsUserRated": true once the player has rated the game.
    static bool IsUserRated();
    static void SetIsUserRated(bool rated);
};
