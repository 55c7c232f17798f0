/*
 * Times pings and turns them into an online or offline verdict for waiting callers.
 * CheckInternetConnection lets one guarded check run at a time and queues further callers on it,
 * while CheckPing starts an independent one. A ping's answer is only stored when it arrives;
 * Update counts the wait and passes ended checks to Finish, which calls the callbacks. The
 * component must therefore keep updating for callers to be answered.
 */
#include "services/CheckInternetConnectivity_ZNK.hpp"

#include "engine/Report.hpp"
#include "engine/Time.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(CheckInternetConnectivity_ZNK) {
    using C = CheckInternetConnectivity_ZNK;
    r.Field("pingAddress", &C::pingAddress);
    r.Field("timeOut", &C::timeOut);
}

namespace {
// A static inside a function is built on first use, so it does not depend on the order in which
// source files are initialised.
engine::Ref<CheckInternetConnectivity_ZNK>& Registered() {
    static engine::Ref<CheckInternetConnectivity_ZNK> first;
    return first;
}
}  // namespace

struct CheckInternetConnectivity_ZNK::Running {
    std::vector<Callback> callbacks;
    bool guarded = false;  // the busy one, whose callers queue behind it
    bool done = false;
    engine::Network::PingResult ping;
    float waited = 0;
};

CheckInternetConnectivity_ZNK* CheckInternetConnectivity_ZNK::_instance() { return Registered().get(); }

void CheckInternetConnectivity_ZNK::Awake() {
    if (!Registered()) Registered() = this;
}

void CheckInternetConnectivity_ZNK::OnDestroy() {
    // Only the registered checker clears the entry; a later duplicate being destroyed leaves it
    // alone.
    if (Registered().get() == this) Registered().Reset();
}

bool CheckInternetConnectivity_ZNK::Verdict(bool answered, double milliseconds, float waited, float timeOut) {
    // With a `timeOut` of 1, an answer in 319 ms after a wait of 0.4 gives true, one in 320 ms
    // gives false, and a wait of 1 gives false whatever the ping said.
    if (waited >= timeOut || !answered) return false;
    return milliseconds < kOnlineBelowMs;
}

void CheckInternetConnectivity_ZNK::CheckInternetConnection(Callback action) {
    if (busy) {
        // Unguarded CheckPing runs may be in the list too, so the flag picks the one that set
        // `busy`.
        for (auto& r : running_)
            if (r->guarded) r->callbacks.push_back(std::move(action));
        return;
    }
    busy = true;
    CheckPing(pingAddress, std::move(action));
    // CheckPing appends its run at the end, so back() is the one just started.
    running_.back()->guarded = true;
}

void CheckInternetConnectivity_ZNK::CheckPing(const std::string& ip, Callback action) {
    auto r = std::make_shared<Running>();
    r->callbacks.push_back(std::move(action));
    running_.push_back(r);
    if (ip.empty()) {
        // No address: the platform's word stands in for a ping.
        r->ping.answered = engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
        r->ping.error = r->ping.answered ? "" : "not reachable";
        // Done at once, but the callback still waits for the next Update, so callers are not
        // called back from inside their own request.
        r->done = true;
        return;
    }
    // `running_` owns the run. A ping answered after the time-out finds it gone and is dropped.
    std::weak_ptr<Running> weak = r;
    // The ping's own limit is a little longer: the verdict is the checker's wait.
    engine::Network::Ping(ip, timeOut + 1.0, [weak](engine::Network::PingResult ping) {
        if (auto live = weak.lock()) {
            live->ping = std::move(ping);
            live->done = true;
        }
    });
}

void CheckInternetConnectivity_ZNK::Update() {
    // Real time: a frozen game (time scale 0) must not keep a dead ping waiting for ever.
    const float dt = engine::Time::unscaledDeltaTime();
    // Finish erases from `running_` and callbacks may add to it, so the loop walks a copy.
    auto list = running_;
    for (auto& r : list) {
        if (!r->done && r->waited < timeOut) {
            r->waited += dt;
            // An answered or timed-out run falls through to Finish; the others wait for another
            // frame.
            if (r->waited < timeOut) continue;
        }
        Finish(r);
    }
}

void CheckInternetConnectivity_ZNK::Finish(const std::shared_ptr<Running>& r) {
    running_.erase(std::remove(running_.begin(), running_.end(), r), running_.end());
    const bool result = Verdict(r->done && r->ping.answered, r->ping.milliseconds, r->waited, timeOut);
    // The run is off the list and `busy` is cleared before the callbacks, so a callback may ask
    // for a new check without joining this finished one or growing the list being walked.
    if (r->guarded) busy = false;
    tempTime = 0;
    engine::Report::Note("ping checked", {{"online", result}, {"answered", r->ping.answered},
                                          {"milliseconds", r->ping.milliseconds}, {"callers", r->callbacks.size()}});
    for (auto& cb : r->callbacks)
        if (cb) cb(result, r->ping);
}
