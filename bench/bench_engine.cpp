// Costs of the engine core's per-frame machinery.
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

class Ticker : public Component {
    SKY_COMPONENT(Ticker, Component)
public:
    int n = 0;
    void Update() override { ++n; }
    void Poke() { ++n; }
    Routine Loop() {
        while (true) {
            ++n;
            co_await NextFrame();
        }
    }
};

class Idle : public Component {
    SKY_COMPONENT(Idle, Component)
};

}  // namespace

SKY_DEFINE_COMPONENT(Ticker) { r.Method("Poke", &Ticker::Poke); }
SKY_DEFINE_COMPONENT(Idle) {}

static std::vector<Ticker*> MakeTickers(int count) {
    Runtime::Get().Reset();
    std::vector<Ticker*> out;
    for (int i = 0; i < count; ++i) out.push_back(GameObject::Create("t")->AddComponent<Ticker>());
    Runtime::Get().Frame();
    return out;
}

// A frame with N updating components; reported per component.
static void BM_FrameDispatch(benchmark::State& state) {
    Log::SetQuiet(true);
    int count = static_cast<int>(state.range(0));
    MakeTickers(count);
    for (auto _ : state) Runtime::Get().Frame();
    state.SetItemsProcessed(state.iterations() * count);
    Runtime::Get().Reset();
}
BENCHMARK(BM_FrameDispatch)->Arg(10000);

// Components without an Update cost nothing per frame.
static void BM_FrameIdleComponents(benchmark::State& state) {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    for (int i = 0; i < 10000; ++i) GameObject::Create("i")->AddComponent<Idle>();
    for (auto _ : state) Runtime::Get().Frame();
    state.SetItemsProcessed(state.iterations() * 10000);
    Runtime::Get().Reset();
}
BENCHMARK(BM_FrameIdleComponents);

// One routine resumed per component per frame.
static void BM_RoutineResume(benchmark::State& state) {
    Log::SetQuiet(true);
    auto tickers = MakeTickers(10000);
    for (auto* t : tickers) t->StartCoroutine(t->Loop());
    for (auto _ : state) Runtime::Get().Frame();
    state.SetItemsProcessed(state.iterations() * 10000);
    Runtime::Get().Reset();
}
BENCHMARK(BM_RoutineResume);

// Schedule and run one delayed call by name.
static void BM_DelayedCall(benchmark::State& state) {
    Log::SetQuiet(true);
    auto tickers = MakeTickers(1000);
    for (auto _ : state) {
        for (auto* t : tickers) t->Invoke("Poke", 0.f);
        Runtime::Get().Frame();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    Runtime::Get().Reset();
}
BENCHMARK(BM_DelayedCall);

// A named message to an object with a few components.
static void BM_NamedMessage(benchmark::State& state) {
    Log::SetQuiet(true);
    Runtime::Get().Reset();
    GameObject* go = GameObject::Create("m");
    go->AddComponent<Idle>();
    go->AddComponent<Idle>();
    auto* t = go->AddComponent<Ticker>();
    for (auto _ : state) go->SendMessage("Poke");
    benchmark::DoNotOptimize(t->n);
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_NamedMessage);

// A direct virtual call, the yardstick for the named message.
static void BM_DirectCall(benchmark::State& state) {
    Runtime::Get().Reset();
    auto* t = GameObject::Create("d")->AddComponent<Ticker>();
    Component* c = t;
    for (auto _ : state) {
        c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_DirectCall);

BENCHMARK_MAIN();
