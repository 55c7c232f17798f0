#pragma once
// The 2D menus' form of waitAndDestroy: hides its object 5 s after each enabling by default.
#include "core/scene/waitAndDestroy.hpp"

class WaitAndDisable2D : public waitAndDestroy {
    SKY_COMPONENT(WaitAndDisable2D, waitAndDestroy)
public:
    WaitAndDisable2D() { dontDestroy = true; }
};
