#pragma once
// Enumerations shared by the population and the vehicles.
#include <cstdint>

// Who drives a vehicle. The vehicle physics takes its input from the traffic driver in
// AI, Chasing and FollowingPath and from the player in Player.
enum class VehicleStatus : int32_t { EmptyOff = 0, EmptyOn = 1, AI = 2, Player = 3, Chasing = 4, FollowingPath = 5 };

// Light state of a road-lane node, written by the junction that governs it.
enum class TrafficMode : int32_t { Go = 1, Wait = 2, Stop = 3 };
