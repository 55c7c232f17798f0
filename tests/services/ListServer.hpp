/*
 * An HTTP server on a free local port that answers GET requests from a map of path to body. A test
 * constructs it, fills the map with Put and passes on Url or address. The handler reads that map
 * on the server's threads, so both sides take the same mutex.
 */
#pragma once
// The promotion lists' server of the tests, on 127.0.0.1 (cpp-httplib): serves what the test put
// under each path; the bodies "!500", "!cut" and "!huge" misbehave.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class ListServer {
public:
    ListServer() {
        server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            // Held until the handler returns, because the body below is a reference into the map.
            std::lock_guard lock(mutex_);
            auto it = files_.find(req.path);
            if (it == files_.end()) {
                res.status = 404;
                return;
            }
            const std::string& body = it->second;
            if (body == "!500") res.status = 500;
            else if (body == "!cut") {
                // The header promises 400 bytes but the body has 40 and lacks its closing brace.
                res.set_header("Content-Length", "400");
                res.set_content("{\"Gameurl1\": \"https://play.google.com/a\"", "application/json");
            } else if (body == "!huge") res.set_content(std::string(200000, ' ') + "{}", "application/json");
            else res.set_content(body, "application/octet-stream");
        });
        // Binding comes before the thread starts, so the port is known once construction ends.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ListServer() {
        // Stopping makes the listening call return; without it the join would wait forever.
        server_.stop();
        thread_.join();
    }
    void Put(const std::string& path, const std::string& body) {
        std::lock_guard lock(mutex_);
        files_[path] = body;
    }
    std::string Url(const std::string& path) const { return address() + path; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    int port_ = 0;
};

