// How each vehicle template handles on a flat test track: 0-100 km/h, top speed, the stop from
// 100 km/h and the turn circle at full lock at 30 and 80 km/h, in simulated time (the same on any
// machine). One benchmark per template; the figures are its counters. docs/game.md keeps the table.
#include "HandlingTrial.hpp"

#include <benchmark/benchmark.h>

namespace {

void Handling(benchmark::State& state, const char* name) {
    handling::Result r;
    for (auto _ : state) r = handling::Run(SKYLINE_ASSETS_DIR, name);
    state.counters["zero_to_100_s"] = r.zeroTo100;
    state.counters["top_kmh"] = r.topSpeed;
    state.counters["stop_from_100_m"] = r.stop100;
    state.counters["circle_30_m"] = r.turnCircle30;
    state.counters["circle_80_m"] = r.turnCircle80;
    if (!r.built) state.SkipWithError("the template has no vehicle driver or body");
}

}  // namespace

BENCHMARK_CAPTURE(Handling, Car, "Car")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Handling, TrafficCar, "TrafficCar")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Handling, PoliceCar, "PoliceCar")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Handling, Motorbike, "Motorbike")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Handling, Scooter, "Scooter")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Handling, Cycle, "Cycle")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
