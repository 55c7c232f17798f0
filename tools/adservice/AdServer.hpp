#pragma once
// The local ad service: answers the game's ad requests from a folder of pictures and JSON.
//   GET /ad?network=direct|mediation&format=...&unit=...&npa=0|1  -> {"filled": true, ...} or {"filled": false, ...}
//   GET /pictures/<name>                                          -> the picture's bytes
//   GET /adswitches                                               -> adswitches.json
// The folder holds ads.json (the ads by network and format), adswitches.json and pictures/.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adservice {

struct Seen {
    std::string path;
    std::string network, format, unit, npa, query;
};

class AdServer {
public:
    explicit AdServer(std::string folder);
    ~AdServer();
    AdServer(const AdServer&) = delete;
    AdServer& operator=(const AdServer&) = delete;

    // Listens on host:port (port 0 picks a free one) on a thread of its own; false when it cannot.
    bool Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    int port() const { return port_; }
    std::string address() const;

    // Every answer says "no fill" while this is off.
    std::atomic<bool> fill{true};
    // What was asked, in order.
    std::vector<Seen> Requests() const;
    size_t Count(const std::string& path, const std::string& format = "") const;
    void ClearRequests();
    // Re-reads ads.json (tests write their own folder).
    bool Reload(std::string* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace adservice
