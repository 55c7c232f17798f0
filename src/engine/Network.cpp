#include "engine/Network.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdlib>
#include <string_view>

namespace engine::Network {

NetworkReachability internetReachability() {
    if (const char* stated = std::getenv("SKYLINE_REACHABILITY")) {
        const std::string_view v = stated;
        if (v == "none") return NetworkReachability::NotReachable;
        if (v == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
        if (v == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const bool running = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        const int family = i->ifa_addr->sa_family;
        up = running && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine::Network
