// Cost per frame of the enemies' close-combat logic alone (decisions, probes, movement requests
// and the physics-step hand-over) with 10, 20 and 40 enemies fighting around the player. The
// frame itself (physics, animation) runs outside the timing. Each case times the same span of
// game time (the crowd's first 50 seconds), repeated in a shuffled order so that the machine's
// load falls on all three alike; the medians give the growth from 10 to 40, which should stay
// linear (at most 4.4 times). Each count plays the same seven seeded fights, one a repetition.
// "walking" is the share of enemies walking after their update (walkers probe for walls and
// drops besides the ground). The same fights counted in instructions, whatever else the
// machine does: bench/enemies-instructions.sh.
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "player/EnemyAI.hpp"
#include "player/EnemyManager.hpp"
#include "player/EnemyManagerController.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

constexpr int kFrames = 3000;
constexpr int kFights = 7;  // seeded fights a count plays, one a repetition

// The crowd round the player, its jitter drawn from a seeded stream: every count plays the
// same seeded fights, so the counts differ only in their number of enemies.
std::vector<EnemyAI*> SetUp(int n, uint64_t seed) {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    EnemyManager::Clear();
    Random::InitState(seed);
    Assets::SetRoot(SKYLINE_ASSETS_DIR);
    auto* managers = Runtime::Get().CreateObject("GameManagers");
    managers->AddComponent<GameStateController>();
    managers->AddComponent<GameObjectsContainer>();
    managers->AddComponent<InputsHandler>();
    managers->AddComponent<EnemyManagerController>();
    GameObject* ground = Runtime::Get().CreateObject("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->transform()->SetLocalScale({400, 1, 400});
    ground->AddComponent<BoxCollider>();
    GameObject* player = Assets::Instantiate("PlayerCharacter");
    std::vector<EnemyAI*> enemies;
    for (int i = 0; i < n; ++i) {
        // Rings of ten around the player, two metres apart.
        const float a = 6.2831853f * static_cast<float>(i % 10) / 10.f;
        const float r = 3.f + 2.f * static_cast<float>(i / 10);
        GameObject* e = Assets::Instantiate("CombatEnemy", {r * std::sin(a), 0, r * std::cos(a)}, Quaternion(1, 0, 0, 0));
        auto* ai = e->GetComponent<EnemyAI>();
        ai->target = player;
        ai->enableAI = true;
        ai->Init();
        EnemyManager::SetEnemyTactics(e);
        // The runtime leaves them alone: the loop calls their logic and times only that.
        ai->SetEnabled(false);
        enemies.push_back(ai);
    }
    Runtime::Get().RunFrames(30);
    return enemies;
}

void TearDown() {
    EnemyManager::Clear();
    Runtime::Get().Reset();
}

// The enemy logic of one frame: what is timed, and what an instruction counter should see
// (callgrind's --toggle-collect=*EnemyLogic*; out of line so that it is found by name).
__attribute__((noinline)) void EnemyLogic(const std::vector<EnemyAI*>& enemies) {
    for (EnemyAI* ai : enemies) ai->Update();
    for (EnemyAI* ai : enemies) ai->FixedUpdate();
}

void BM_EnemyLogicPerFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static std::map<int, int> played;
    const std::vector<EnemyAI*> enemies = SetUp(n, 1 + static_cast<uint64_t>(played[n]++ % kFights));
    double walking = 0;
    for (auto _ : state) {
        EnemyLogic(enemies);
        state.PauseTiming();
        for (EnemyAI* ai : enemies) walking += ai->enemyState == UNITSTATE::WALK;
        Runtime::Get().Frame();
        state.ResumeTiming();
    }
    state.counters["enemies"] = n;
    state.counters["walking"] = walking / (static_cast<double>(state.iterations()) * n);
    state.counters["perEnemy"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TearDown();
}
BENCHMARK(BM_EnemyLogicPerFrame)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(kFrames)
    ->Repetitions(kFights)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The console report, and the medians' growth from the first case to the last.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    explicit GrowthReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians_[static_cast<int>(run.counters.at("enemies").value)] =
                                                     run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (medians_.size() < 2) return;
        const auto first = *medians_.begin(), last = *medians_.rbegin();
        std::printf("growth %d -> %d enemies: %.2fx the cost per frame (linear: %.1fx, at most %.1fx)\n", first.first,
                    last.first, last.second / first.second, static_cast<double>(last.first) / first.first,
                    1.1 * last.first / first.first);
    }

private:
    std::map<int, double> medians_;
};

}  // namespace

// One seeded fight of one count, for bench/enemies-instructions.sh.
int CountOne(int n, uint64_t seed) {
    const std::vector<EnemyAI*> enemies = SetUp(n, seed);
    double walking = 0;
    for (int i = 0; i < kFrames; ++i) {
        EnemyLogic(enemies);
        for (EnemyAI* ai : enemies) walking += ai->enemyState == UNITSTATE::WALK;
        Runtime::Get().Frame();
    }
    std::printf("enemies %d seed %llu frames %d walking %.3f\n", n, static_cast<unsigned long long>(seed), kFrames,
                walking / (static_cast<double>(kFrames) * n));
    TearDown();
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--count") {
        const int n = std::atoi(argv[2]);
        const long long seed = std::atoll(argv[3]);
        if (n < 1 || n > 1000 || seed < 1) {
            std::fprintf(stderr, "usage: bench_enemies --count ENEMIES(1-1000) SEED(1 or more)\n");
            return 2;
        }
        return CountOne(n, static_cast<uint64_t>(seed));
    }
    // Shuffled repetitions unless asked otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    GrowthReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
