#include "population/WaysControl.hpp"

#include "engine/Transform.hpp"
#include "population/Node.hpp"

SKY_DEFINE_COMPONENT(WaysControl) {
    r.Field("ways", &WaysControl::ways);
    r.Field("way1", &WaysControl::way1);
    r.Field("way2", &WaysControl::way2);
    r.Field("way3", &WaysControl::way3);
    r.Field("way4", &WaysControl::way4);
    r.Field("way1Mode", &WaysControl::way1Mode);
    r.Field("way2Mode", &WaysControl::way2Mode);
    r.Field("way3Mode", &WaysControl::way3Mode);
    r.Field("way4Mode", &WaysControl::way4Mode);
    r.Field("TCActive", &WaysControl::TCActive);
    r.Field("trafficNumbers", &WaysControl::trafficNumbers);
    r.Field("TrafficWays", &WaysControl::TrafficWays);
    r.Field("TrafficNumber", &WaysControl::TrafficNumber);
    r.Field("TrafficTime", &WaysControl::TrafficTime);
    r.Field("TrafficTimer", &WaysControl::TrafficTimer);
    r.Field("TrafficWaitTimer", &WaysControl::TrafficWaitTimer);
    r.Field("trafficMode", &WaysControl::trafficMode);
    r.Field("waysConnected", &WaysControl::waysConnected);
    r.Field("waitTime", &WaysControl::waitTime);
    r.Field("mapNode", &WaysControl::mapNode);
}
