#include "population/TrafficLight.hpp"

#include "engine/Transform.hpp"
#include "population/Node.hpp"

SKY_DEFINE_COMPONENT(TrafficLight) {
    r.Field("currentNode", &TrafficLight::currentNode);
    r.Field("redLight", &TrafficLight::redLight);
    r.Field("yellowLight", &TrafficLight::yellowLight);
    r.Field("greenLight", &TrafficLight::greenLight);
    r.Field("nodeComponent", &TrafficLight::nodeComponent);
}
