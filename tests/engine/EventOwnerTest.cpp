// Listeners bound to the component or object that added them.
#include "EngineTestSupport.hpp"

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"

#include <memory>

using namespace engine;

namespace {

// Passes itself as the owner when it subscribes; capturing this in the lambda alone would not tie
// the listener to the component's life.
class Hearer : public Component {
    SKY_COMPONENT(Hearer, Component)
public:
    std::vector<int> heard;
    void Listen(Event<int>& e) {
        e.AddListener([this](int v) { heard.push_back(v); }, this);
    }
};

// An interface first, so the component's Object part does not start at its address.
struct Noisy {
    virtual ~Noisy() = default;
    int noise = 0;
};
// Converting a MixedHearer pointer to Component shifts the address, so an owner compared by raw
// address would not match.
class MixedHearer : public Noisy, public Component {
    SKY_COMPONENT(MixedHearer, Component)
public:
    int heard = 0;
};

}  // namespace

SKY_DEFINE_COMPONENT(Hearer) {}
SKY_DEFINE_COMPONENT(MixedHearer) {}

namespace {

class EventOwnerTest : public EngineTest {};

TEST_F(EventOwnerTest, AListenerEndsWithTheComponentThatAddedIt) {
    Event<int> e;
    GameObject* go = GameObject::Create("go");
    auto* hearer = go->AddComponent<Hearer>();
    hearer->Listen(e);
    // Once held is reset, the listener's capture is the only strong reference, so watch expires
    // only when the listener itself is freed.
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    // The owner is whatever is passed as the second argument, even when the lambda never uses it.
    e.AddListener([held](int) { ++*held; }, hearer);
    held.reset();
    int others = 0;
    e.AddListener([&](int) { ++others; });

    e.Invoke(1);
    EXPECT_EQ(hearer->heard, std::vector<int>{1});
    EXPECT_EQ(e.ListenerCount(), 3u);

    // Being destroyed: still there until the end of the frame, but it hears nothing more.
    Destroy(hearer);
    e.Invoke(2);
    EXPECT_EQ(hearer->heard, std::vector<int>{1});

    // Freed: the raise never reaches it (a sanitized run would catch the use after free),
    // and what it captured is let go.
    Frames(1);
    EXPECT_EQ(e.ListenerCount(), 1u);
    e.Invoke(3);
    EXPECT_TRUE(watch.expired());
    // The listener without an owner heard all three raises, so dropping its neighbours did not
    // disturb it.
    EXPECT_EQ(others, 3);
}

TEST_F(EventOwnerTest, OwnersOfEveryKind) {
    struct Case {
        const char* what;
        // Adds one listener that counts into `calls`; returns what to destroy, if anything.
        std::function<Object*(Event<>&, int& calls)> setUp;
        // The event is raised three times: before Destroy, after it in the same frame, and after
        // the frame ends. A bound listener hears only the first, so 1 is expected; an unbound one
        // hears all 3.
        int callsAfterTheOwnerIsGone;
    };
    int plainOwner = 0;
    const Case cases[] = {
        {"an object",
         [](Event<>& e, int& calls) -> Object* {
             GameObject* go = GameObject::Create("owner");
             e.AddListener([&calls] { ++calls; }, go);
             return go;
         },
         1},
        {"a component destroyed with its object",
         [](Event<>& e, int& calls) -> Object* {
             GameObject* go = GameObject::Create("owner");
             e.AddListener([&calls] { ++calls; }, go->AddComponent<Hearer>());
             return go;
         },
         1},
        {"a component whose Object part is not at its address",
         [](Event<>& e, int& calls) -> Object* {
             auto* mixed = GameObject::Create("owner")->AddComponent<MixedHearer>();
             e.AddListener([&calls, mixed] { ++calls, ++mixed->heard; }, mixed);
             return mixed;
         },
         1},
        {"a plain pointer: kept until removed by hand",
         [&plainOwner](Event<>& e, int& calls) -> Object* {
             // An int's address has no engine lifetime behind it, so it serves only as a key for
             // removal.
             e.AddListener([&calls] { ++calls; }, &plainOwner);
             return nullptr;
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Event<> e;
        int calls = 0;
        Object* owner = c.setUp(e, calls);
        e.Invoke();
        // A null owner means there is nothing to destroy, and the same three raises still run.
        if (owner) Destroy(owner);
        e.Invoke();
        Frames(1);
        e.Invoke();
        EXPECT_EQ(calls, c.callsAfterTheOwnerIsGone);
    }
}

TEST_F(EventOwnerTest, RemovedByOwnerWhicheverPointerNamesIt) {
    Event<> e;
    auto* mixed = GameObject::Create("owner")->AddComponent<MixedHearer>();
    e.AddListener([mixed] { ++mixed->heard; }, mixed);
    e.AddListener([mixed] { ++mixed->heard; }, static_cast<Component*>(mixed));
    e.Invoke();
    EXPECT_EQ(mixed->heard, 2);
    // The two listeners were added through pointers with different addresses, yet one call by
    // either name must remove both.
    e.RemoveListeners(mixed);
    e.Invoke();
    EXPECT_EQ(mixed->heard, 2);
    EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST_F(EventOwnerTest, AnOwnerDestroyedByAnEarlierListenerIsSkippedInTheSameRaise) {
    Event<> e;
    GameObject* victim = GameObject::Create("victim");
    auto* hearer = victim->AddComponent<Hearer>();
    std::vector<std::string> calls;
    e.AddListener([&] {
        calls.push_back("killer");
        // The object is destroyed, but the next listener belongs to its component, so the mark has
        // to reach the components at once. No frame runs in this test, so nothing has been freed
        // yet when the raise goes on.
        Destroy(victim);
    });
    e.AddListener([&] { calls.push_back("victim"); }, hearer);
    // Deactivated is not destroyed: it still hears.
    GameObject* sleeper = GameObject::Create("sleeper");
    sleeper->SetActive(false);
    e.AddListener([&] { calls.push_back("sleeper"); }, sleeper);
    e.Invoke();
    // Listeners run in the order they were added, and the raise carries on past the skipped one.
    EXPECT_EQ(calls, (std::vector<std::string>{"killer", "sleeper"}));
}

}  // namespace
