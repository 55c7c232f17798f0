/*
 * Asks the shared checker for a connectivity check and passes its answer to InternetResponce,
 * unless the platform already reports no network.
 */
#include "services/AdsCallingManagerBNDep.hpp"

#include "services/CheckInternetConnectivity_ZNK.hpp"

SKY_DEFINE_COMPONENT(AdsCallingManagerBNDep) {
    r.Field("AdloadP", &AdsCallingManagerBNDep::AdloadP);
    r.Method("WaitToAdLoad", &AdsCallingManagerBNDep::WaitToAdLoad);
}

void AdsCallingManagerBNDep::WaitToAdLoad() {
    if (engine::Network::internetReachability() == engine::Network::NetworkReachability::NotReachable) return;
    CheckInternetConnectivity_ZNK* check = CheckInternetConnectivity_ZNK::_instance();
    if (!check) return;
    engine::Ref<AdsCallingManagerBNDep> self = this;
    // The answer comes from a later Update of the checker, when this component may be gone, so the
    // callback looks it up through a Ref.
    check->CheckInternetConnection([self](bool result, const engine::Network::PingResult& ping) {
        if (AdsCallingManagerBNDep* me = self.get()) me->InternetResponce(result, ping);
    });
}

void AdsCallingManagerBNDep::InternetResponce(bool, const engine::Network::PingResult&) {}
