/*
 * Polls a lane node's light state every frame and switches three lamp objects to match. Awake
 * looks up the node when only its transform was assigned, and Update then drives the lamps through
 * Show.
 */
#include "population/TrafficLight.hpp"

#include "core/save/PlayerPrefsHandlerExtensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "population/AIContoller.hpp"
#include "population/Node.hpp"

SKY_DEFINE_COMPONENT(TrafficLight) {
    r.Field("currentNode", &TrafficLight::currentNode);
    r.Field("redLight", &TrafficLight::redLight);
    r.Field("yellowLight", &TrafficLight::yellowLight);
    r.Field("greenLight", &TrafficLight::greenLight);
    r.Field("nodeComponent", &TrafficLight::nodeComponent);
}

void TrafficLight::Show(bool red, bool yellow, bool green) {
    const std::pair<engine::GameObject*, bool> lamps[] = {{redLight.get(), red}, {yellowLight.get(), yellow}, {greenLight.get(), green}};
    // Missing lamps are skipped, and SetActive is called only on a change, so a steady light costs
    // just the comparisons.
    for (auto [lamp, on] : lamps)
        if (lamp && lamp->activeSelf() != on) lamp->SetActive(on);
}

void TrafficLight::Awake() {
    if (PlayerPrefsHandlerExtensions::CurrentQualitySettings() >= 2) Show(true, true, true);
    if (!nodeComponent && currentNode) nodeComponent = currentNode->GetComponent<Node>();
}

void TrafficLight::Update() {
    Node* node = nodeComponent.get();
    // With no node there is nothing to show: the component turns itself off and the lamps keep
    // their last state.
    if (!node) {
        SetEnabled(false);
        return;
    }
    engine::Transform* at = currentNode ? currentNode.get() : node->transform();
    if (!AIContoller::PlayerWithin(at->position(), kLampRadius)) {
        Show(false, false, false);
        return;
    }
    Show(node->trafficMode == TrafficMode::Stop, node->trafficMode == TrafficMode::Wait, node->trafficMode == TrafficMode::Go);
}
