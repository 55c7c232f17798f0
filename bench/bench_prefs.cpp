// Cost of the preference store's end-of-frame flush, which runs every frame.
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Owns a fresh directory for one benchmark function. Both benchmarks declare it before the store,
// so the store is destroyed first and the directory is removed after it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "skyline-bench-prefs-XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern then holds the real name. On failure path_
        // stays empty, which the benchmarks check before opening a store.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    fs::path Path() const { return path_; }

private:
    fs::path path_;
};

// A frame that changed `keys` settings, then flushed.
void FrameWrites(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    const int keys = static_cast<int>(state.range(0));
    TempDir dir;
    engine::PrefStore store;
    if (dir.Path().empty() || !store.Open((dir.Path() / "prefs.db").string())) {
        state.SkipWithError("could not open a store in a temp dir");
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < keys; ++i) names.push_back("setting." + std::to_string(i));
    int frame = 0;
    for (auto _ : state) {
        // Raised before the writes, so each pass stores a value different from the last.
        ++frame;
        for (const auto& name : names) store.SetInt(name, frame);
        store.Flush();
    }
    // Counts settings, not frames: 1000 iterations with 50 keys give 50000 items.
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(FrameWrites)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// The common case: nothing changed this frame.
void FrameWithoutWrites(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    TempDir dir;
    engine::PrefStore store;
    if (dir.Path().empty() || !store.Open((dir.Path() / "prefs.db").string())) {
        state.SkipWithError("could not open a store in a temp dir");
        return;
    }
    // Written and flushed before timing starts, so the loop's flushes follow only reads.
    store.SetInt("volume", 7);
    store.Flush();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetInt("volume"));
        store.Flush();
    }
}
BENCHMARK(FrameWithoutWrites);

}  // namespace

BENCHMARK_MAIN();
