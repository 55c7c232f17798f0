/*
 * Registers the path's fields by name and caches its own transform on waking.
 */
#include "player/WayPointGroup.hpp"

SKY_DEFINE_COMPONENT(WayPointGroup) {
    r.Field("drawWaypoints", &WayPointGroup::drawWaypoints);
    r.Field("wayPoints", &WayPointGroup::wayPoints);
}

void WayPointGroup::Awake() { myTransform = transform(); }
