#pragma once
// The traffic in the run report: "traffic" counts cars (now and at most), cars placed on the
// lanes and removed again (culled far away, or wrecked), junction passes, light stops, cars
// off the road surface, cars locked (no new lane node for a minute while no light holds them)
// and cars held by lights whose cycle is frozen far from the player; events "junction passed",
// "car stopped at light" (traffic and the player's car), "car off road", "car locked", "car
// left lanes", and "light changed" for each change of a way's light. Each detail has the car's name, driver status, health, position and speed.
#include "engine/Json.hpp"

class AIVehicle;
class Node;
class WaysControl;

namespace TrafficReport {

engine::Json Detail(const AIVehicle* car);
void JunctionPassed(const AIVehicle* car, const WaysControl* junction);
void CarStoppedAtLight(const AIVehicle* car);
void CarLeftRoad(const AIVehicle* car);
// A traffic car set down on its lane (by the spawner, or joining the nearest lane).
void CarPlaced(const AIVehicle* car);
// A way's light changed: "light changed" (junction, light, position of the way's node, way 1 to
// 4, wayNode). Light and position sort next to each other in the detail, so one text
// ("\"light\":\"Go\",\"position\":[100.0,0.0,120.0]") finds one way's green.
void LightChanged(const WaysControl* junction, const Node* wayNode, int way);

// The light node a car waits at: the node it stands at when a light holds it, else the light
// node of the car it queues behind (up to a few cars ahead); none when nothing holds it.
const Node* HoldingLight(const AIVehicle* car);
// The junction a light node governs (the end of its chain next to it).
const WaysControl* JunctionOf(const Node* lightNode);
// A car stands on a road surface ("Road" under it).
bool OnRoad(const AIVehicle* car);

// Seconds of game time between checks of every car.
inline constexpr float kCheckInterval = 1.f;
// A car that reaches no new lane node for this long while nothing holds it is locked.
inline constexpr float kLockTime = 60.f;

}  // namespace TrafficReport
