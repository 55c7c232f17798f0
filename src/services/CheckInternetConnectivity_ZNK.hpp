#pragma once
// Whether the internet is really usable: one timed ping to `pingAddress`. An answer under 320 ms
// is online; 320 ms or more, or no answer within `timeOut` seconds of real time, is offline. A
// check asked for while one runs gets the running one's answer (its callback waits in line), so
// no caller is left without one. Without an address the platform's reachability answers.
#include "core/base/Singleton.hpp"
#include "engine/Network.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CheckInternetConnectivity_ZNK : public engine::Component {
    SKY_COMPONENT(CheckInternetConnectivity_ZNK, engine::Component)
public:
    using Callback = std::function<void(bool, const engine::Network::PingResult&)>;
    static constexpr double kOnlineBelowMs = 320;

    // The first one made registers here; later ones do not replace it.
    static CheckInternetConnectivity_ZNK* _instance();

    std::string pingAddress;
    float timeOut = 1;
    float tempTime = 0;
    bool busy = false;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void CheckInternetConnection(Callback action);
    // A ping without the busy guard.
    void CheckPing(const std::string& ip, Callback action);

    // The answer of a finished wait: false when the wait reached the time-out or the ping took 320 ms or more.
    static bool Verdict(bool answered, double milliseconds, float waited, float timeOut);

private:
    struct Running;
    std::vector<std::shared_ptr<Running>> running_;
    void Finish(const std::shared_ptr<Running>& r);
};
