#pragma once
// What the platform says of the network: whether any interface other than loopback is up
// with an address. Says nothing about whether a server answers. The environment variable
// SKYLINE_REACHABILITY ("none", "carrier" or "lan") states it instead, for runs that must not
// depend on the machine's network.
#include <functional>
#include <string>

namespace engine::Network {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

NetworkReachability internetReachability();
// States the answer for the rest of the run (a script's "network" step), above the variable.
void StateReachability(NetworkReachability stated);
void ClearStatedReachability();

// One ping's outcome: whether an answer came, and after how long.
struct PingResult {
    bool answered = false;
    double milliseconds = 0;
    std::string error;  // why nothing came, for the log
};

// Pings `address` once on a worker thread and hands the result to the main thread's queue.
// "tcp://host:port" measures a connection and the server's first byte instead of an ICMP echo
// (for hosts that drop pings, and for tests on this machine). ICMP needs an unprivileged ping
// socket or a raw one; without either the result says so. `timeoutSeconds` bounds the wait.
void Ping(const std::string& address, double timeoutSeconds, std::function<void(PingResult)> done);
// The same, waiting on the calling thread.
PingResult PingNow(const std::string& address, double timeoutSeconds);

}  // namespace engine::Network
