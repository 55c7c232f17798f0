// Costs of the engine core's per-frame machinery.
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// One counter is raised by three routes: the frame's Update, Poke looked up by name, and the Loop
// routine. The work is a single increment each time, so the benchmarks measure the cost of getting
// to it.
class Ticker : public Component {
    SKY_COMPONENT(Ticker, Component)
public:
    int n = 0;
    void Update() override { ++n; }
    void Poke() { ++n; }
    // Never returns, so one StartCoroutine before the timed loop is enough for the whole run. Each
    // resume adds one to n and then suspends until the next frame.
    Routine Loop() {
        while (true) {
            ++n;
            co_await NextFrame();
        }
    }
};

// Overrides nothing and registers no methods, so what it costs is the cost of merely being there.
class Idle : public Component {
    SKY_COMPONENT(Idle, Component)
};

}  // namespace

// Invoke and SendMessage below find Poke by this string, so it must match the one they pass.
SKY_DEFINE_COMPONENT(Ticker) { r.Method("Poke", &Ticker::Poke); }
SKY_DEFINE_COMPONENT(Idle) {}

// Starts from an empty runtime, so objects left by an earlier benchmark don't count towards this
// one. The frame run before returning keeps whatever the new objects need on their first frame out
// of the timed loop.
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
    // One item is one component's Update: with 10000 components, a 1 ms frame reads as 10 million
    // items a second, or 100 ns each.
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
    // Started outside the timing. Tickers have an Update as well, so each timed frame runs both
    // that and the resumed routine.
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
        // Scheduling is timed together with the frame that follows, and that frame also updates
        // all 1000 tickers.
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
    // Two components without a Poke share the object with the one that has it, so the message has
    // to deal with them as well.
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
        // Makes the compiler assume memory is read here, so the increments of n can't be folded
        // into a single addition.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_DirectCall);

// ---------------------------------------------------------------- look-ups

// N objects with names and tags of their own (a tenth in a hierarchy); one of each is looked up.
static void MakeNamedObjects(int count) {
    Runtime::Get().Reset();
    GameObject* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        // Every tenth object is a root and the nine after it become its children: obj0 holds obj1
        // to obj9, then obj10 starts the next group. The tree is therefore two levels deep at any
        // count.
        GameObject* go = GameObject::Create("obj" + std::to_string(i), i % 10 ? parent : nullptr);
        // Just one object carries "Target", halfway through creation (obj500 of 1000). The rest
        // share fifty tags, Tag0 to Tag49.
        go->tag = i == count / 2 ? "Target" : "Tag" + std::to_string(i % 50);
        if (i % 10 == 0) parent = go;
    }
}

static void BM_FindByName(benchmark::State& state) {
    Log::SetQuiet(true);
    const int count = static_cast<int>(state.range(0));
    MakeNamedObjects(count);
    // Built before the loop so that the timing covers the look-up and not the making of the
    // string.
    const std::string name = "obj" + std::to_string(count / 2);
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::Find(name));
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_FindByName)->Arg(1000)->Arg(10000);

static void BM_FindWithTag(benchmark::State& state) {
    Log::SetQuiet(true);
    MakeNamedObjects(static_cast<int>(state.range(0)));
    const std::string tag = "Target";
    for (auto _ : state) benchmark::DoNotOptimize(GameObject::FindWithTag(tag));
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_FindWithTag)->Arg(1000)->Arg(10000);

// The yardstick: a walk of every object, which is what a look-up without an index costs.
static void BM_FindByWalk(benchmark::State& state) {
    Log::SetQuiet(true);
    const int count = static_cast<int>(state.range(0));
    MakeNamedObjects(count);
    const std::string name = "obj" + std::to_string(count / 2);
    // A std::function because the lambda has to call itself. It goes depth first, testing an
    // object before its children, and an inactive object ends its whole branch. Null means no
    // match in this subtree.
    std::function<GameObject*(GameObject*)> walk = [&](GameObject* g) -> GameObject* {
        if (!g->activeInHierarchy()) return nullptr;
        if (g->name == name) return g;
        for (int i = 0; i < g->transform()->childCount(); ++i)
            if (GameObject* f = walk(g->transform()->GetChild(i)->gameObject())) return f;
        return nullptr;
    };
    for (auto _ : state) {
        GameObject* found = nullptr;
        for (GameObject* root : Runtime::Get().RootObjects())
            if ((found = walk(root))) break;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_FindByWalk)->Arg(1000)->Arg(10000);

// ---------------------------------------------------------------- transforms

static Transform* MakeChain(int depth) {
    Runtime::Get().Reset();
    // Null for the first link, which makes it the root; each later link is parented to the one
    // before, and the last is returned. The depth must be at least 1, or there is no link to
    // return.
    GameObject* go = nullptr;
    for (int i = 0; i < depth; ++i) {
        go = GameObject::Create("link", go);
        // The offset and the turn are both non-zero, so every level changes the leaf's world
        // position.
        go->transform()->SetLocalPosition({1, 0.5f, 0});
        go->transform()->SetLocalRotation(Euler(0, 15, 3));
    }
    return go->transform();
}

// World position of a transform 8 deep that has not moved since the last read.
static void BM_WorldPositionDepth8(benchmark::State& state) {
    Log::SetQuiet(true);
    Transform* leaf = MakeChain(8);
    for (auto _ : state) benchmark::DoNotOptimize(leaf->position());
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_WorldPositionDepth8);

// The same after the root moved: the whole chain is recomputed once.
static void BM_WorldPositionDepth8AfterRootMove(benchmark::State& state) {
    Log::SetQuiet(true);
    Transform* leaf = MakeChain(8);
    Transform* root = leaf->root();
    float x = 0;
    for (auto _ : state) {
        // x creeps forward on each pass so that the root is given a new position and not the one
        // it already holds.
        root->SetLocalPosition({x += 0.001f, 0, 0});
        benchmark::DoNotOptimize(leaf->position());
    }
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_WorldPositionDepth8AfterRootMove);

// The yardstick: the position composed from the local poses on every read.
static void BM_WorldPositionDepth8Uncached(benchmark::State& state) {
    Log::SetQuiet(true);
    Transform* leaf = MakeChain(8);
    for (auto _ : state) {
        // Starts in the space of the leaf's parent; the leaf's own rotation and scale don't affect
        // where it is. Each ancestor then applies its scale, rotation and offset, in that order,
        // up to the root: seven steps for a chain of eight.
        Vector3 p = leaf->localPosition();
        for (Transform* t = leaf->parent(); t; t = t->parent())
            p = t->localRotation() * (t->localScale() * p) + t->localPosition();
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
    Runtime::Get().Reset();
}
BENCHMARK(BM_WorldPositionDepth8Uncached);

// ---------------------------------------------------------------- events

// One raise reaching 100 listeners, each owned by a component.
static void BM_EventRaise100(benchmark::State& state) {
    Log::SetQuiet(true);
    auto tickers = MakeTickers(100);
    Event<int> e;
    // The second argument names the ticker as the listener's owner. The lambda holds only a bare
    // pointer to it, so it must not be called once the ticker is gone.
    for (auto* t : tickers) e.AddListener([t](int v) { t->n += v; }, t);
    for (auto _ : state) e.Invoke(1);
    state.SetItemsProcessed(state.iterations() * 100);
    Runtime::Get().Reset();
}
BENCHMARK(BM_EventRaise100);

// The yardstick: 100 plain std::function calls.
static void BM_FunctionCalls100(benchmark::State& state) {
    Log::SetQuiet(true);
    auto tickers = MakeTickers(100);
    std::vector<std::function<void(int)>> calls;
    // The same body as the event's listeners but with no owner, so the gap between the two figures
    // is what the event itself adds.
    for (auto* t : tickers) calls.emplace_back([t](int v) { t->n += v; });
    for (auto _ : state)
        for (auto& f : calls) f(1);
    state.SetItemsProcessed(state.iterations() * 100);
    Runtime::Get().Reset();
}
BENCHMARK(BM_FunctionCalls100);

BENCHMARK_MAIN();
