#pragma once
// Marks a panel that covers the game while it shows (the rate-us panel, the call screens, the
// pause menu, a building's panels, the big map, the reward and store screens): what belongs to
// the game under it, the aim reticle, stays hidden while one is up.
#include "engine/Reflect.hpp"

class ModalPanel : public engine::Component {
    SKY_COMPONENT(ModalPanel, engine::Component)
public:
    // True while any marked panel is active in the hierarchy.
    static bool AnyShown();
};
