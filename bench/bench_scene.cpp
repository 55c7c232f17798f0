// Costs of scene data: building the player from its template, beside reading its file.
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

using namespace engine;

// One build of the player, on its own so that callgrind can count just it
// (`valgrind --tool=callgrind --toggle-collect='*BuildPlayer*'`).
[[gnu::noinline]] static GameObject* BuildPlayer() { return Assets::Instantiate("PlayerCharacter"); }

// The whole player: read fields, resolve references, Awake and OnEnable, then destroyed at frame end.
static void BM_InstantiatePlayer(benchmark::State& state) {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    Assets::SetRoot(SKYLINE_ASSETS_DIR);
    Assets::Instantiate("PlayerCharacter");  // parse and cache the file outside the loop
    Runtime::Get().Frame();
    for (auto _ : state) {
        GameObject* go = BuildPlayer();
        benchmark::DoNotOptimize(go);
        state.PauseTiming();
        Destroy(go);
        Runtime::Get().Frame();
        state.ResumeTiming();
    }
    Runtime::Get().Reset();
}
BENCHMARK(BM_InstantiatePlayer)->Unit(benchmark::kMicrosecond);

// Reference: parsing the player's template file with the JSON library.
static void BM_ParsePlayerFile(benchmark::State& state) {
    std::ifstream in(std::string(SKYLINE_ASSETS_DIR "/templates/PlayerCharacter.json"));
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text, nullptr, true, true));
}
BENCHMARK(BM_ParsePlayerFile)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
