#pragma once
// The local analytics collector: takes the game's event batches and keeps each event once.
//   POST /batch    {"install": "...", "events": [{"id", "name", "day", "service", "fields", "revenue"?}, ...]}
//                  -> {"received": n, "stored": new ones, "duplicates": n - stored}; a bad batch is a 400
//   GET  /summary  -> {"events": [{"name", "day", "count"}], "revenue": [{"currency", "value"}], "total": n}
// Events live in a SQLite file, so a restart keeps what was taken and still drops repeats by id.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace collector {

// How the collector misbehaves, for the game's fault tests. None answers properly; LoseAnswer
// keeps the batch and then answers garbage, as when the answer is lost on its way back.
enum class Fault { None, ServerError, Garbage, Truncated, Huge, Stall, LoseAnswer };

struct Counts {
    int64_t stored = 0;      // distinct events kept
    int64_t deliveries = 0;  // events received, repeats included
    int64_t batches = 0;     // batches accepted
};

class CollectorServer {
public:
    explicit CollectorServer(std::string databasePath);
    ~CollectorServer();
    CollectorServer(const CollectorServer&) = delete;
    CollectorServer& operator=(const CollectorServer&) = delete;

    // Listens on host:port (0 picks a free one, kept for later starts) on a thread of its own.
    bool Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    bool running() const;
    int port() const { return port_; }
    std::string address() const;

    std::atomic<Fault> fault{Fault::None};

    // What the file holds (also while stopped).
    Counts Totals() const;
    // How many times the event with this id arrived (0: never).
    int64_t Deliveries(const std::string& id) const;
    // The summary document, as GET /summary answers it.
    std::string Summary() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    std::string host_ = "127.0.0.1";
    int port_ = 0;
};

}  // namespace collector
