/*
 * Exposes the list of path points to reflection; nothing more.
 */
#include "population/WayPointGroup.hpp"

SKY_DEFINE_COMPONENT(WayPointGroup) { r.Field("wayPoints", &WayPointGroup::wayPoints); }
