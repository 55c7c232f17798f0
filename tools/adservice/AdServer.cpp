/*
 * Runs a small HTTP server that answers ad, picture and ad-switch requests from a folder and
 * records what was asked. The constructor loads ads.json through Reload and registers the three
 * routes; Start then binds the port and listens on a thread of its own until Stop, which the
 * destructor also calls. Handlers run on the HTTP library's threads, so the ad list, the rotation
 * and the recorded requests share one mutex. The ad list is kept in memory until the next Reload,
 * while pictures and the switch file are read from disk on each request.
 */
#include "AdServer.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace adservice {

namespace fs = std::filesystem;

struct AdServer::Impl {
    // Set once in the constructor before any route exists, so the handlers read it without the
    // lock.
    std::string folder;
    httplib::Server server;
    mutable std::mutex mutex;
    nlohmann::json ads = nlohmann::json::array();
    std::vector<Seen> seen;
    // One counter rotates the ads of all networks and formats, and Reload does not reset it.
    size_t turn = 0;
};

namespace {
// Leaves out untouched when the file can't be opened; an empty file counts as read.
bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}
// Slashes are refused and so is a leading dot, so the name can't leave the pictures folder:
// "a-1.png" passes, ".." does not.
bool PlainName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 100) return false;
    // The unsigned type matters: isalnum is undefined for negative char values.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return true;
}
std::string TypeOf(const std::string& name) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png") return "image/png";
    return "image/jpeg";
}
}  // namespace

AdServer::AdServer(std::string folder) : impl_(std::make_unique<Impl>()) {
    impl_->folder = std::move(folder);
    // A failure is not reported here; the list stays empty and requests get "no fill". Callers who
    // want the reason call Reload again with an error string.
    Reload();
    Impl* impl = impl_.get();
    impl->server.Get("/ad", [this, impl](const httplib::Request& req, httplib::Response& res) {
        Seen s{"/ad", req.get_param_value("network"), req.get_param_value("format"), req.get_param_value("unit"),
               req.get_param_value("npa"), ""};
        nlohmann::json answer = {{"filled", false}, {"reason", "no fill"}};
        int latency = 0;
        {
            std::lock_guard lock(impl->mutex);
            impl->seen.push_back(s);
            if (fill) {
                std::vector<const nlohmann::json*> matches;
                for (const auto& ad : impl->ads) {
                    const std::string n = ad.value("network", "any"), f = ad.value("format", "any");
                    if ((n == "any" || n == s.network) && (f == "any" || f == s.format)) matches.push_back(&ad);
                }
                if (!matches.empty()) {
                    // With three matches and turn at 4, this serves index 1 and leaves turn at 5.
                    // The ad is copied, so the edits below don't touch the list.
                    answer = *matches[impl->turn++ % matches.size()];
                    answer["filled"] = true;
                    latency = answer.value("latencyMs", 0);
                    for (const char* k : {"network", "format", "latencyMs"}) answer.erase(k);
                }
            }
        }
        // The wait is capped at 10 s and happens after the lock is released, so a slow ad doesn't
        // hold up other requests.
        if (latency > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(latency, 10000)));
        res.set_content(answer.dump(), "application/json");
    });
    impl->server.Get(R"(/pictures/([^/]+))", [impl](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        {
            std::lock_guard lock(impl->mutex);
            // Recorded before the name is checked, so failed requests count too; the picture's
            // name goes in the unit field.
            impl->seen.push_back(Seen{"/pictures", "", "", name, "", ""});
        }
        std::string bytes;
        if (!PlainName(name) || !ReadFile(fs::path(impl->folder) / "pictures" / name, bytes)) {
            res.status = 404;
            res.set_content("no such picture", "text/plain");
            return;
        }
        res.set_content(bytes, TypeOf(name));
    });
    impl->server.Get("/adswitches", [impl](const httplib::Request& req, httplib::Response& res) {
        std::string query;
        for (const auto& [k, v] : req.params) query += k + "=" + v + "&";
        {
            std::lock_guard lock(impl->mutex);
            impl->seen.push_back(Seen{"/adswitches", "", "", "", "", query});
        }
        std::string body;
        if (!ReadFile(fs::path(impl->folder) / "adswitches.json", body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, "application/json");
    });
}

AdServer::~AdServer() { Stop(); }

// Reads and parses outside the lock and swaps the list in only when it is valid, so a bad file
// leaves the previous ads in use.
bool AdServer::Reload(std::string* error) {
    std::string text;
    if (!ReadFile(fs::path(impl_->folder) / "ads.json", text)) {
        if (error) *error = "no ads.json in " + impl_->folder;
        return false;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, tested below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.contains("ads") || !j["ads"].is_array()) {
        if (error) *error = "ads.json has no \"ads\" list";
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->ads = j["ads"];
    return true;
}

// A call while the thread exists returns true and ignores the new host and port. Binding happens
// before the thread starts, so the port is known and a failure can be returned.
bool AdServer::Start(const std::string& host, int port) {
    if (thread_.joinable()) return true;
    port_ = port > 0 ? (impl_->server.bind_to_port(host, port) ? port : -1) : impl_->server.bind_to_any_port(host);
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// May be called twice, as happens when a caller stops the server and then destroys it; the thread
// is joined once.
void AdServer::Stop() {
    impl_->server.stop();
    if (thread_.joinable()) thread_.join();
}

std::string AdServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<Seen> AdServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

// An empty format counts the path's requests of every format.
size_t AdServer::Count(const std::string& path, const std::string& format) const {
    std::lock_guard lock(impl_->mutex);
    size_t n = 0;
    for (const auto& s : impl_->seen)
        if (s.path == path && (format.empty() || s.format == format)) ++n;
    return n;
}

void AdServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->seen.clear();
}

}  // namespace adservice
