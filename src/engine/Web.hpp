#pragma once
// Web requests over libcurl (loaded at the first request) on worker threads. Every answer is bounded in time and size, so a
// server that stalls or floods cannot hold up or exhaust the game. Peers are always verified on
// HTTPS; there is no switch to turn that off.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine::Web {

struct Request {
    std::string url;
    std::string method = "GET";        // "GET" or "POST"
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // POST only
    double timeoutSeconds = 10;        // the whole exchange, connection included
    size_t maxBytes = 4u << 20;        // a longer answer is cut off and refused
};

enum class Result { Success, ConnectionError, ProtocolError, DataProcessingError };

struct Response {
    Result result = Result::ConnectionError;
    long status = 0;    // the HTTP status, 0 when none came
    std::string body;   // the whole body on success
    std::string error;  // why it failed, for the log
    bool ok() const { return result == Result::Success; }
};

// Sends on a worker thread and calls `done` there. Safe from any thread.
void SendOnWorker(Request request, std::function<void(Response)> done);
// Sends on a worker thread and hands `done` to the main thread's queue.
void Send(Request request, std::function<void(Response)> done);

// The file the web client is loaded from at the first request that needs it (libcurl.so.4 by
// default). When it cannot be loaded, that is logged once and every request through it fails
// with a connection error that says why.
void UseClientLibrary(std::string file);

// Requests sent and not yet answered.
size_t InFlight();
// Waits (without running frames) until nothing is in flight or the seconds pass; true when idle.
bool WaitIdle(double seconds);

// "https://..." (case-insensitive scheme).
bool IsHttps(const std::string& url);
// The host is 127.0.0.0/8, ::1 or localhost.
bool IsLoopback(const std::string& url);
// Percent-encodes a query value.
std::string Escape(const std::string& value);

}  // namespace engine::Web
