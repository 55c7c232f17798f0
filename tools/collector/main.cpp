// collector: the local analytics collector the game's analytics queue posts to.
//   collector [--database events.sqlite] [--host 127.0.0.1] [--port 8095]
// Then run the game with --collector http://127.0.0.1:8095 and read http://127.0.0.1:8095/summary.
#include "CollectorServer.hpp"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
// The signal handlers do nothing but set this flag, since little else is allowed inside one; the
// loop in main checks it every 100 ms.
volatile std::sig_atomic_t stop = 0;
}

int main(int argc, char** argv) {
    CLI::App app("The local analytics collector: keeps the game's events once each and answers a summary");
    std::string database = "collector.sqlite";
    std::string host = "127.0.0.1";
    int port = 8095;
    app.add_option("--database", database, "SQLite file that keeps the events")->capture_default_str();
    app.add_option("--host", host, "Address to listen on")->capture_default_str();
    app.add_option("--port", port, "Port to listen on (0 picks a free one)")->capture_default_str();
    // Returns from main by itself on --help or a bad option, so no database file is created in
    // those cases.
    CLI11_PARSE(app, argc, argv);
    collector::CollectorServer server(database);
    if (!server.Start(host, port)) {
        std::fprintf(stderr, "collector: cannot open %s or listen on %s:%d\n", database.c_str(), host.c_str(), port);
        return 1;
    }
    // Prints server.port() and not port, because with --port 0 the real number is known only after
    // Start. The flush makes the line appear at once even when the output goes to a pipe.
    std::printf("collector: %s on http://%s:%d (summary at /summary)\n", database.c_str(), host.c_str(), server.port());
    std::fflush(stdout);
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Reached only after a signal; it waits for the listening thread, and the server's destructor
    // then closes the database.
    server.Stop();
    return 0;
}
