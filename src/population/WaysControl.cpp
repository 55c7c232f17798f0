/*
 * Sets up a road junction from up to four lane chains and steps its traffic lights. Awake names
 * the lane kind of the ways in use and links the route node, Start looks up the way nodes and sets
 * the first lights, and Update then runs two countdowns in turn, green and amber, before it moves
 * on to the next phase. TrafficController turns the phase number and the amber countdown into a
 * light for each listed way, so it has to run after Start has filled waysConnected.
 */
#include "population/WaysControl.hpp"

#include "core/settings/DeltaTimerPerformanceHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "population/AIContoller.hpp"
#include "population/Node.hpp"
#include "population/TrafficReport.hpp"

#include <array>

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
    r.Method("ResetConnectionNode", &WaysControl::ResetConnectionNode);
    r.Method("TrafficController", &WaysControl::TrafficController);
}

using engine::Transform;

Transform* WaysControl::Way(int k) const {
    switch (k) {
        case 1: return way1.get();
        case 2: return way2.get();
        case 3: return way3.get();
        case 4: return way4.get();
        default: return nullptr;
    }
}

int WaysControl::WayMode(int k) const {
    switch (k) {
        case 1: return way1Mode;
        case 2: return way2Mode;
        case 3: return way3Mode;
        case 4: return way4Mode;
        default: return 0;
    }
}

// The device tier's interval (the top tier's when no tiers exist, a bare test scene).
float WaysControl::TickInterval() {
    DeltaTimerPerformanceHandler* tiers = DeltaTimerPerformanceHandler::Instance();
    return tiers ? tiers->WaysControlDeltaTime() : 0.1f;
}

void WaysControl::Awake() {
    for (int k = 1; k <= 4; ++k) {
        Transform* way = Way(k);
        // ways is a count: with ways = 2 the third and fourth are passed over here even if they
        // are set. ResetConnectionNode does not look at the count.
        if (!way || ways < k) continue;
        if (Node* node = way->GetComponent<Node>()) node->mode = WayMode(k) == 1 ? "TwoWay" : "OnWay";
    }
    ResetConnectionNode();
}

void WaysControl::ResetConnectionNode() {
    if (!mapNode) mapNode = GetComponent<Lunderik::MapNode>();
    Lunderik::MapNode* own = mapNode.get();
    if (!own) return;
    // Built anew and moved in whole, so calling this again does not pile up entries. A way without
    // a route node is left out.
    std::vector<engine::Ref<Lunderik::MapNode>> connections;
    for (int k = 1; k <= 4; ++k)
        if (Transform* way = Way(k))
            if (auto* node = way->GetComponent<Lunderik::MapNode>()) connections.emplace_back(node);
    own->connections = std::move(connections);
}

void WaysControl::Start() {
    // The list is a reflected field and may hold fewer entries. With four slots way k fits at k -
    // 1; a slot may still be null.
    if (waysConnected.size() < 4) waysConnected.resize(4);
    for (int k = 1; k <= 4; ++k)
        if (Transform* way = Way(k)) waysConnected[k - 1] = way->GetComponent<Node>();
    TrafficWaitTimer = kAmberTime;
    if (TCActive) {
        TrafficTimer = TrafficTime;
        TrafficController();
    }
}

void WaysControl::TrafficController() {
    // The amber countdown doubles as the state: it sits at exactly 3 until the green time has run
    // out, so the float comparison holds, and the first step below 3 means amber.
    const bool green = TrafficWaitTimer == kAmberTime;
    const size_t wayCount = std::min(trafficMode.size(), waysConnected.size());
    // What each way showed, to tell a change (a way listed in two phases is written twice).
    std::array<TrafficMode, 4> before{};
    for (size_t j = 0; j < 4 && j < waysConnected.size(); ++j)
        if (const Node* node = waysConnected[j].get()) before[j] = node->trafficMode;
    for (size_t phase = 0; phase < trafficNumbers.size(); ++phase) {
        const int bits = trafficNumbers[phase];
        // Bit j stands for way j + 1, so 5 (binary 101) lists ways 1 and 3. The bound of 31 keeps
        // the shift within an int. A way listed in no phase keeps its light.
        for (size_t j = 0; j < wayCount && j < 31; ++j) {
            Node* node = waysConnected[j].get();
            if (!(bits >> j & 1) || !node) continue;
            // TrafficNumber counts from 1 and phase from 0: TrafficNumber 2 gives Go to the ways
            // of entry 1 and Stop to those of the others.
            if (!green)
                node->trafficMode = TrafficMode::Wait;
            else
                node->trafficMode = static_cast<int>(phase) == TrafficNumber - 1 ? TrafficMode::Go : TrafficMode::Stop;
        }
    }
    // Noted once the rule is done: a way listed in two phases is written twice in one pass, and
    // the first of the two values never shows.
    for (size_t j = 0; j < 4 && j < waysConnected.size(); ++j)
        if (const Node* node = waysConnected[j].get(); node && node->trafficMode != before[j])
            TrafficReport::LightChanged(this, node, static_cast<int>(j) + 1);
}

bool WaysControl::CycleRuns() const {
    return TCActive && AIContoller::PlayerWithin(transform()->position(), AIContoller::LightRadius());
}

void WaysControl::Update() {
    const float dt = engine::Time::deltaTime();
    // MoveTowards stops exactly on 0, so the test for equality is reliable. The wait is reloaded
    // before CycleRuns is asked, which paces the distance check too; while the cycle does not run,
    // both countdowns keep their values.
    waitTime = engine::Mathf::MoveTowards(waitTime, 0.f, dt);
    if (waitTime != 0.f) return;
    waitTime = TickInterval();
    if (!CycleRuns()) return;
    TrafficTimer = engine::Mathf::MoveTowards(TrafficTimer, 0.f, dt);
    if (TrafficTimer == 0.f) {
        TrafficWaitTimer = engine::Mathf::MoveTowards(TrafficWaitTimer, 0.f, dt);
        if (TrafficWaitTimer == 0.f) {
            // Wraps after TrafficWays: with 2 the number goes 1, 2, 1. Reloading the amber
            // countdown in the same step puts TrafficController back on green.
            TrafficNumber = (TrafficNumber >= TrafficWays ? 0 : TrafficNumber) + 1;
            TrafficTimer = TrafficTime;
            TrafficWaitTimer = kAmberTime;
        }
    }
    TrafficController();
}
