// The loader against mutated copies of the shipped scenes and templates, on a fixed seed:
// no crash, no hang, and every report of the loader names its file.
#include "fuzz/SceneFuzz.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

TEST(SceneFuzz, MutatedShippedDataLoadsWithPlacedReports) {
    engine::Log::SetQuiet(true);
    fs::path assets = fs::temp_directory_path() / ("skyline-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(assets);
    fs::copy(SKYLINE_ASSETS_DIR, assets, fs::copy_options::recursive);
    auto corpus = scenefuzz::Corpus(assets);
    ASSERT_FALSE(corpus.empty());
    std::vector<std::string> templates;
    for (auto& e : corpus)
        if (!e.scene) templates.push_back(e.name);
    engine::Assets::SetObjectCap(5000);
    // CI runs the fixed seed; SKYLINE_FUZZ_SEED / SKYLINE_FUZZ_ITERATIONS make longer runs by hand.
    const char* seed = std::getenv("SKYLINE_FUZZ_SEED");
    const char* count = std::getenv("SKYLINE_FUZZ_ITERATIONS");
    const int iterations = count ? std::atoi(count) : 300;
    scenefuzz::Rng rng(seed ? std::strtoull(seed, nullptr, 10) : 12);
    for (int i = 0; i < iterations; ++i) {
        const auto& e = corpus[rng.Below(corpus.size())];
        engine::Json mutated = e.json;
        for (size_t m = 0, n = 1 + rng.Below(3); m < n; ++m) scenefuzz::Mutate(mutated, rng, templates);
        std::string text = scenefuzz::Text(mutated, rng);
        SCOPED_TRACE("iteration " + std::to_string(i) + ", " + e.path);
        auto outcome = scenefuzz::LoadOnce(assets, e, text);
        for (auto& m : outcome.unplaced) ADD_FAILURE() << "a report without its place: " << m;
    }
    engine::Assets::SetObjectCap(0);
    engine::Assets::SetRoot(SKYLINE_ASSETS_DIR);
    fs::remove_all(assets);
}
