#pragma once
// Enumerations shared by the population and the vehicles.
#include <cstdint>

// Who drives a vehicle. The vehicle physics takes its input from the traffic driver in
// AI, Chasing and FollowingPath and from the player in Player.
enum class VehicleStatus : int32_t { EmptyOff = 0, EmptyOn = 1, AI = 2, Player = 3, Chasing = 4, FollowingPath = 5 };

// Light state of a road-lane node, written by the junction that governs it.
enum class TrafficMode : int32_t { Go = 1, Wait = 2, Stop = 3 };

// Which way a traffic driver runs along its lane chain: Right toward each node's nextNode,
// Left toward its previousNode, Center keeps the target it has.
enum class WayMove : int32_t { Center = 1, Right = 2, Left = 3 };

// The driving aid the car physics reads while the player drives.
enum class CurrentVehicleAutoState : int32_t { None = 0, Braking = 1, Racing = 2 };
