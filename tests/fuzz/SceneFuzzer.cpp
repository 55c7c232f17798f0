// libFuzzer over the scene loader: each input is the text of one file, loaded both as a
// template and as a scene inside a scratch copy of the shipped assets.
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DSKYLINE_FUZZER=ON -DSKYLINE_SANITIZE="address;undefined" -DSKYLINE_BENCH=OFF
//   cmake --build build/fuzz --target scene_fuzzer
//   build/fuzz/tests/scene_fuzzer -max_total_time=600 -timeout=10 corpus/ assets/templates assets/scenes
#include "fuzz/SceneFuzz.hpp"

#include <unistd.h>

namespace {

struct Setup {
    std::filesystem::path assets;
    scenefuzz::Entry asTemplate{"FuzzInput", false, "templates/FuzzInput.json", {}};
    scenefuzz::Entry asScene{"FuzzInput", true, "scenes/FuzzInput.json", {}};
    Setup() {
        engine::Log::SetQuiet(true);
        assets = std::filesystem::temp_directory_path() / ("skyline-fuzzer-" + std::to_string(::getpid()));
        std::filesystem::remove_all(assets);
        std::filesystem::copy(SKYLINE_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
        engine::Assets::SetObjectCap(5000);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (auto* e : {&setup.asTemplate, &setup.asScene}) {
        auto outcome = scenefuzz::LoadOnce(setup.assets, *e, text);
        // A report that does not say where it is counts as a finding too.
        if (!outcome.unplaced.empty()) {
            fprintf(stderr, "a report without its place: %s\n", outcome.unplaced.front().c_str());
            abort();
        }
    }
    return 0;
}
