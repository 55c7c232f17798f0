#pragma once
// The lamps that show the light state of one lane node: only red for Stop, only yellow for
// Wait, only green for Go, all dark beyond 200 m of the player.
#include "engine/Reflect.hpp"

class Node;

class TrafficLight : public engine::Component {
    SKY_COMPONENT(TrafficLight, engine::Component)
public:
    engine::Ref<engine::Transform> currentNode;
    engine::Ref<engine::GameObject> redLight, yellowLight, greenLight;
    engine::Ref<Node> nodeComponent;

    static constexpr float kLampRadius = 200.f;

    void Awake() override;
    void Update() override;

private:
    void Show(bool red, bool yellow, bool green);
};
