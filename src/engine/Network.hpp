#pragma once
// What the platform says of the network: whether any interface other than loopback is up
// with an address. Says nothing about whether a server answers. The environment variable
// SKYLINE_REACHABILITY ("none", "carrier" or "lan") states it instead, for runs that must not
// depend on the machine's network.
namespace engine::Network {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

NetworkReachability internetReachability();

}  // namespace engine::Network
