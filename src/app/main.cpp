// skyline: the game's executable.
#include "core/scene/GamePictures.hpp"
#include "engine/Analytics.hpp"
#include "engine/App.hpp"
#include "engine/Device.hpp"
#include "services/AdServiceKit.hpp"
#include "services/CrossPromotion.hpp"
#include "WindowModule.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// "--device-memory MB" states the device's memory, so a run plays that device tier. Taken off
// the command line before the engine reads the rest; 0 when absent, -1 when malformed.
int TakeDeviceMemory(std::vector<char*>& args) {
    int stated = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string value;
        size_t taken = 0;
        if (std::strcmp(args[i], "--device-memory") == 0) {
            if (i + 1 >= args.size()) return -1;
            value = args[i + 1];
            taken = 2;
        } else if (std::strncmp(args[i], "--device-memory=", 16) == 0) {
            value = args[i] + 16;
            taken = 1;
        } else {
            continue;
        }
        int mb = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mb);
        if (ec != std::errc() || end != value.data() + value.size() || mb < 1) return -1;
        stated = mb;
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + taken));
        --i;
    }
    return stated;
}

// "--ad-service URL" names the ad service the ad kits talk to (without it the game has no ads);
// "--collector URL" (again for more) adds an analytics collector to those of the settings;
// "--promotions URL" names the list server of the scene's relative promotion addresses.
// Taken off the command line like the device memory; false when a value is missing or not http(s).
template <class Use>
bool TakeAddress(std::vector<char*>& args, const std::string& flag, Use use) {
    for (size_t i = 1; i < args.size(); ++i) {
        std::string value;
        size_t taken = 0;
        if (args[i] == flag) {
            if (i + 1 >= args.size()) return false;
            value = args[i + 1];
            taken = 2;
        } else if (std::strncmp(args[i], (flag + "=").c_str(), flag.size() + 1) == 0) {
            value = args[i] + flag.size() + 1;
            taken = 1;
        } else {
            continue;
        }
        if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) return false;
        if (!use(value)) return false;
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + taken));
        --i;
    }
    return true;
}

bool AsksForHelp(const std::vector<char*>& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (std::strcmp(args[i], "--help") == 0 || std::strcmp(args[i], "-h") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    engine::App::SetVersion(SKYLINE_VERSION);
    // A player's launch goes through the consent and loading screens into the gameplay scene.
    engine::App::SetDefaultScene("Start");
    engine::App::ExpectDataFolder("sounds", "every sound stays silent");
    engine::App::ExpectDataFolder("data/settings", "the game's settings and layer names keep their defaults");
    // Icons, loading screens, stars and sights are drawn in code, on the first look at each.
    GamePictures::Install();
    std::vector<char*> args(argv, argv + argc);
    const int stated = TakeDeviceMemory(args);
    if (stated < 0) {
        std::fprintf(stderr, "skyline: --device-memory: expected a whole number of megabytes of 1 or more (see --help)\n");
        return engine::App::kExitCommandLine;
    }
    if (stated > 0) engine::Device::SetStatedMemorySize(stated);
    if (!TakeAddress(args, "--ad-service", [](const std::string& url) {
            AdService::SetAddress(url);
            return true;
        })) {
        std::fprintf(stderr, "skyline: --ad-service: expected an http:// or https:// address (see --help)\n");
        return engine::App::kExitCommandLine;
    }
    if (!TakeAddress(args, "--promotions", [](const std::string& url) {
            CrossPromotion::SetAddress(url);
            return true;
        })) {
        std::fprintf(stderr, "skyline: --promotions: expected an http:// or https:// address (see --help)\n");
        return engine::App::kExitCommandLine;
    }
    if (!TakeAddress(args, "--collector", [](const std::string& url) { return engine::Analytics::AddCollector(url); })) {
        std::fprintf(stderr, "skyline: --collector: expected an https:// address, or http:// on this machine (see --help)\n");
        return engine::App::kExitCommandLine;
    }
    // Without --headless the game opens a window when a display can be had.
    engine::App::SetFrontEndFactory(OpenGameWindow);
    const int code = engine::App::Main(static_cast<int>(args.size()), args.data());
    if (AsksForHelp(args))
        std::printf("\nGame options:\n  --device-memory MB          Play as a device with this much memory (its device tier)\n"
                    "  --ad-service URL            Take ads from the ad service at this address (tools/adservice)\n"
                    "  --collector URL             Send analytics to this collector as well (tools/collector)\n"
                    "  --promotions URL            Take the cross-promotion lists and pictures from this list server\n");
    return code;
}
