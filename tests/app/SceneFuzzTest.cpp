// The loader and the physics against mutated copies of the shipped scenes and templates, on a
// fixed seed, each load stepped with the world: no crash, no hang, and every report of the
// loader names its file.
#include "fuzz/SceneFuzz.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

TEST(SceneFuzz, MutatedShippedDataLoadsWithPlacedReports) {
    engine::Log::SetQuiet(true);
    scenefuzz::ScratchAssets scratch;
    const fs::path& assets = scratch.path();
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
}

// Single numbers the physics cannot hold, as mutations of the shipped level make them, loaded
// and stepped with the world: a building's scale or position made huge once corrupted the heap.
TEST(SceneFuzz, HugeNumbersInTheLevelLoadAndStep) {
    engine::Log::SetQuiet(true);
    scenefuzz::ScratchAssets scratch;
    auto corpus = scenefuzz::Corpus(scratch.path());
    auto level = std::find_if(corpus.begin(), corpus.end(), [](auto& e) { return e.name == "GenericLevel"; });
    ASSERT_NE(level, corpus.end());
    const engine::Json building = {-60.69, 21.38, 156.23};
    const struct {
        const char* key;
        int axis;
        double value;
    } rows[] = {{"scale", 0, 1e38}, {"scale", 1, -1e38}, {"scale", 2, 1e-38}, {"position", 0, 3e38}, {"position", 1, 2e6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "[" + std::to_string(row.axis) + "] = " + std::to_string(row.value));
        engine::Json mutated = level->json;
        engine::Json* found = nullptr;
        for (engine::Json* n : scenefuzz::Nodes(mutated))
            if (n->is_object() && n->contains("position") && (*n)["position"] == building) found = n;
        ASSERT_NE(found, nullptr);
        (*found)[row.key][row.axis] = row.value;
        auto outcome = scenefuzz::LoadOnce(scratch.path(), *level, mutated.dump());
        for (auto& m : outcome.unplaced) ADD_FAILURE() << "a report without its place: " << m;
    }
    engine::Assets::SetRoot(SKYLINE_ASSETS_DIR);
}
