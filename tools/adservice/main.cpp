// adservice: the local ad service the game's ad kits talk to.
//   adservice [--folder DIR] [--host 127.0.0.1] [--port 8090]
// Then run the game with --ad-service http://127.0.0.1:8090.
#include "AdServer.hpp"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {
// A signal handler may write this type without a data race with the code it interrupts.
volatile std::sig_atomic_t stop = 0;
}

int main(int argc, char** argv) {
    CLI::App app("The local ad service: ads, banners and the ad-switch file from a folder of pictures and JSON");
    std::string folder = SKYLINE_ADSERVICE_CONTENT;
    std::string host = "127.0.0.1";
    int port = 8090;
    app.add_option("--folder", folder, "Folder with ads.json, adswitches.json and pictures/");
    app.add_option("--host", host, "Address to listen on");
    app.add_option("--port", port, "Port to listen on (0 picks a free one)");
    CLI11_PARSE(app, argc, argv);
    adservice::AdServer server(folder);
    std::string error;
    // The constructor has already tried to load the ads but drops the reason; this second load is
    // what gives the message.
    if (!server.Reload(&error)) {
        std::fprintf(stderr, "adservice: %s\n", error.c_str());
        return 1;
    }
    if (!server.Start(host, port)) {
        std::fprintf(stderr, "adservice: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    // The port comes from the server, not from the option, so --port 0 shows the port that was
    // picked.
    std::printf("adservice: serving %s on http://%s:%d\n", folder.c_str(), host.c_str(), server.port());
    // Output to a pipe or file is buffered, so without the flush a waiting script would not see
    // this line while the server runs.
    std::fflush(stdout);
    // The handlers only set the flag; the loop below notices it within about 100 ms and the server
    // is stopped outside the handler.
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
