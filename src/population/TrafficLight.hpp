#pragma once
// The lamps that show the light state of one lane node.
#include "engine/Reflect.hpp"

class Node;

class TrafficLight : public engine::Component {
    SKY_COMPONENT(TrafficLight, engine::Component)
public:
    engine::Ref<engine::Transform> currentNode;
    engine::Ref<engine::GameObject> redLight, yellowLight, greenLight;
    engine::Ref<Node> nodeComponent;
};
