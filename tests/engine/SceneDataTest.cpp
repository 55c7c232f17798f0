/*
 * Checks how JSON assets become live objects: field values, references, nested templates, scenes,
 * and the reports for bad data. Tunable and Stats register their fields by name, and the loader
 * fills in just the fields the data names, so their constructor defaults are what the tests expect
 * wherever data is absent or bad. The first tests instantiate named assets such as Tuned, Holder
 * and Broken; LoadPlaceTest writes its own files to a temporary folder and compares the messages.
 * The scene tests step frames to see when a load takes effect.
 */
#include "EngineTestSupport.hpp"
#include "SceneDataFiles.hpp"

#include "engine/Reflect.hpp"
#include "engine/SceneManager.hpp"

using namespace engine;

enum class Mood { Calm, Angry };

// Serves both as a record nested in a component and as a data asset of its own, loaded through
// AssetRef and LoadAll.
struct Stats {
    SKY_RECORD(Stats)
public:
    int hp = 20;
    float speed = 1.5f;
    std::vector<std::string> tags;
};
SKY_DEFINE_RECORD(Stats) {
    r.Field("hp", &Stats::hp);
    r.Field("speed", &Stats::speed);
    r.Field("tags", &Stats::tags);
}

class Tunable : public Component {
    SKY_COMPONENT(Tunable, Component)
public:
    // The defaults 7, 0.25 and "default" are not empty values, so a field left alone can be told
    // from one that was cleared.
    int count = 7;
    float ratio = 0.25f;
    bool flag = false;
    std::string label = "default";
    Vector3 offset{1, 2, 3};
    Quaternion turn{1, 0, 0, 0};
    Color tint = Color::white();
    Mood mood = Mood::Calm;
    Mood type = Mood::Calm;  // a field named like the node's own "type" key
    std::vector<int> numbers;
    Stats stats;
    Ref<GameObject> target;
    Ref<Tunable> buddy;
    std::vector<Ref<Transform>> points;
    AssetRef<Stats> preset;
    Event<int> changed;
    int received = 0;
    // Adds up rather than overwrites, so a listener called twice would show: 3 would become 6.
    void Receive(int v) { received += v; }
    // The check has to be made inside Awake; read later, buddy would be set even if it had been
    // resolved too late.
    void Awake() override { awakeSawBuddy = buddy.get() != nullptr; }
    bool awakeSawBuddy = false;
};
SKY_DEFINE_COMPONENT(Tunable) {
    // Data spells the values by these names: "Angry" is read as Mood::Angry, and a name not
    // listed, such as "Sad", is reported and leaves the field as it was.
    RegisterEnum<Mood>({{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    r.Field("count", &Tunable::count);
    r.Field("ratio", &Tunable::ratio);
    r.Field("flag", &Tunable::flag);
    r.Field("label", &Tunable::label);
    r.Field("offset", &Tunable::offset);
    r.Field("turn", &Tunable::turn);
    r.Field("tint", &Tunable::tint);
    r.Field("mood", &Tunable::mood);
    // The node's own "type" key names the component, so data reaches this field through the
    // "fields" object instead.
    r.Field("type", &Tunable::type);
    r.Field("numbers", &Tunable::numbers);
    r.Field("stats", &Tunable::stats);
    r.Field("target", &Tunable::target);
    r.Field("buddy", &Tunable::buddy);
    r.Field("points", &Tunable::points);
    r.Field("preset", &Tunable::preset);
    r.Field("changed", &Tunable::changed);
    r.Method("Receive", &Tunable::Receive);
}

class SceneDataTest : public EngineTest {};

TEST_F(SceneDataTest, DataSetsOnlyTheFieldsItNames) {
    GameObject* go = Assets::Instantiate("Tuned");
    ASSERT_NE(go, nullptr);
    auto* t = go->GetComponent<Tunable>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 42);
    EXPECT_FLOAT_EQ(t->ratio, 0.25f);  // constructor default stands
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->label, "tuned");
    EXPECT_EQ(t->offset, Vector3(0, 5, 0));
    // Compared with a tolerance because the angle goes through a quaternion and back.
    EXPECT_NEAR(EulerAngles(t->turn).y, 90.f, 1e-3f);
    EXPECT_EQ(t->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(t->mood, Mood::Angry);
    EXPECT_EQ(t->type, Mood::Angry);  // set through "fields"
    EXPECT_EQ(t->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t->stats.hp, 50);
    // Defaults hold inside a nested record too: the data sets hp and tags, and speed stays 1.5.
    EXPECT_FLOAT_EQ(t->stats.speed, 1.5f);
    EXPECT_EQ(t->stats.tags, (std::vector<std::string>{"x"}));
    ASSERT_TRUE(t->preset);
    EXPECT_EQ(t->preset->hp, 99);
    EXPECT_EQ(go->tag, "Player");
    EXPECT_EQ(Log::WarningCount(), 0);
}

TEST_F(SceneDataTest, ReferencesResolveInsideTheTemplateBeforeAwake) {
    GameObject* go = Assets::Instantiate("Tuned");
    ASSERT_NE(go, nullptr);
    auto* t = go->GetComponent<Tunable>();
    GameObject* arm = go->transform()->Find("Arm")->gameObject();
    EXPECT_EQ(t->target.get(), arm);
    EXPECT_EQ(t->buddy.get(), arm->GetComponent<Tunable>());
    EXPECT_TRUE(t->awakeSawBuddy);
    ASSERT_EQ(t->points.size(), 2u);
    EXPECT_EQ(t->points[0].get(), arm->transform());
    EXPECT_EQ(t->points[1].get(), go->transform()->Find("Arm/Hand"));
    // Persistent listener wired in data reaches the method by name.
    t->changed.Invoke(3);
    // The call lands on Arm's component, not on t, whose event was raised.
    EXPECT_EQ(arm->GetComponent<Tunable>()->received, 3);
}

TEST_F(SceneDataTest, NestedTemplatesTakeOverrides) {
    GameObject* go = Assets::Instantiate("Holder");
    ASSERT_NE(go, nullptr);
    Transform* inner = go->transform()->Find("Inner");
    ASSERT_NE(inner, nullptr);
    auto* t = inner->GetComponent<Tunable>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 5);      // overridden
    EXPECT_EQ(t->label, "tuned");  // from the inner template
    EXPECT_EQ(inner->localPosition(), Vector3(0, 0, 9));
    // The old name is gone, so the override renamed the existing Hand and did not add a second
    // child.
    EXPECT_EQ(inner->Find("Arm/Hand"), nullptr);
    EXPECT_NE(inner->Find("Arm/RenamedHand"), nullptr);
}

TEST_F(SceneDataTest, BadDataIsReportedOnceAndDefaultsStand) {
    GameObject* go = Assets::Instantiate("Broken");
    ASSERT_NE(go, nullptr);
    auto* t = go->GetComponent<Tunable>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 7);             // wrong type
    EXPECT_EQ(t->mood, Mood::Calm);     // unknown enum name
    EXPECT_FALSE(t->target);            // broken reference
    EXPECT_EQ(t->offset, Vector3(1, 2, 3));
    int warnings = Log::WarningCount();
    EXPECT_EQ(warnings, 6);  // count, mood, target, offset, unknown field, unknown component
    // Building the same template again meets the same six problems but adds no warnings.
    Assets::Instantiate("Broken");
    EXPECT_EQ(Log::WarningCount(), warnings);  // once per file and path
}

TEST_F(SceneDataTest, MissingAssetsAreClearErrors) {
    EXPECT_EQ(Assets::Instantiate("NoSuchTemplate"), nullptr);
    EXPECT_EQ(Assets::LoadData<Stats>("NoSuchData"), nullptr);
    EXPECT_FALSE(SceneManager::LoadScene("NoSuchScene"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("NoSuchScene"), nullptr);
    // One error for each of the four failed calls, the async one included, which returns null at
    // once.
    EXPECT_EQ(Log::ErrorCount(), 4);
    EXPECT_EQ(Runtime::Get().ObjectCount(), 0u);
}

TEST_F(SceneDataTest, InstantiateAtAPoseAndUnderAParent) {
    GameObject* parent = GameObject::Create("parent");
    // The parent stands away from the origin so that world and local poses differ: taken as local,
    // (1, 2, 3) would end at (11, 2, 3).
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* go = Assets::Instantiate("Tuned", Vector3(1, 2, 3), Euler(0, 90, 0), parent->transform());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->parent(), parent->transform());
    EXPECT_NEAR(glm::distance(go->transform()->position(), Vector3(1, 2, 3)), 0.f, 1e-5f);
}

TEST_F(SceneDataTest, AsyncTemplateLoadsCompleteAtTheNextFrame) {
    auto a = Assets::LoadTemplateAsync("Tuned");
    auto b = Assets::LoadTemplateAsync("Holder");
    EXPECT_FALSE(a->isDone);
    Frames(1);
    EXPECT_TRUE(a->isDone && b->isDone && a->found);
    EXPECT_NE(Assets::Instantiate(a->name), nullptr);
}

TEST_F(SceneDataTest, DataAssetsOfAFolder) {
    auto all = Assets::LoadAll<Stats>("Presets");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->hp, 99);
    EXPECT_EQ(all[1]->hp, 10);
}

class AsyncSceneTest : public EngineTest {};

TEST_F(AsyncSceneTest, ActivationIsHeldAtNinetyPercent) {
    ASSERT_TRUE(SceneManager::LoadScene("ThreeRecorders"));
    // Captured by reference in the listener, which would outlive this local without the
    // RemoveAllListeners at the end.
    Scene changedTo;
    SceneManager::activeSceneChanged().AddListener([&](Scene, Scene now) { changedTo = now; });
    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_NE(op, nullptr);
    // Must be set before the first frame; the load could otherwise switch scenes at once.
    op->allowSceneActivation = false;
    Frames(5);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(GameObject::Find("a"), nullptr);  // the old scene still runs
    op->allowSceneActivation = true;
    // One frame after the release is enough for the whole switch: the new scene is active, the old
    // objects are gone and the event has been raised.
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_EQ(changedTo.name(), "Second");
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_NE(GameObject::Find("only"), nullptr);
    SceneManager::activeSceneChanged().RemoveAllListeners();
}

TEST_F(AsyncSceneTest, AdditiveLoadKeepsTheActiveScene) {
    ASSERT_TRUE(SceneManager::LoadScene("ThreeRecorders"));
    auto op = SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive);
    Frames(2);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "ThreeRecorders");
    EXPECT_NE(GameObject::Find("a"), nullptr);
    EXPECT_NE(GameObject::Find("only"), nullptr);
    // Unloading the added scene returns true at once, and its objects are gone after the next
    // frame.
    EXPECT_TRUE(SceneManager::UnloadScene(SceneManager::GetSceneByName("Second")));
    Frames(1);
    EXPECT_EQ(GameObject::Find("only"), nullptr);
}

class LoadPlaceTest : public SceneFileTest {};

// Each row is one bad value somewhere in a template; the report names the whole place, every
// part with its dot or bracket, at every depth (a field, a record's field, a list element, a
// reference resolved after the build, a component after another's fields).
TEST_F(LoadPlaceTest, EveryReportNamesTheWholePlace) {
    struct Case {
        const char* components;
        const char* says;
    };
    const Case cases[] = {
        {R"([{"type": "Tunable", "count": "many"}])", ": components[0].count: expected a number, found a string"},
        {R"([{"type": "Tunable", "ratio": 1}, {"type": "Tunable", "flag": "yes"}])",
         ": components[1].flag: expected a bool, found a string"},
        {R"([{"type": "Tunable", "stats": {"hp": 1, "speed": "fast"}}])",
         ": components[0].stats.speed: expected a number, found a string"},
        {R"([{"type": "Tunable", "stats": {"tags": ["a", 2]}}])",
         ": components[0].stats.tags[1]: expected a string, found a number"},
        {R"([{"type": "Tunable", "stats": {"power": 1}}])", ": components[0].stats.power: unknown field of Stats"},
        {R"([{"type": "Tunable", "numbers": [1, 2, "x"]}])",
         ": components[0].numbers[2]: expected a number, found a string"},
        {R"([{"type": "Tunable", "target": "@Nobody"}])", ": components[0].target: broken reference Nobody"},
        {R"([{"type": "Tunable", "points": ["@Place", "@Nobody"]}])",
         ": components[0].points[1]: broken reference Nobody"},
        {R"([{"type": "Tunable", "changed": [{"target": "@Nobody", "method": "Receive"}]}])",
         ": components[0].changed[0].target: broken reference Nobody"},
        {R"([{"type": "Tunable", "fields": {"count": true}}])",
         ": components[0].fields.count: expected a number, found a bool"},
        {R"([{"type": "Tunable", "id": 5, "count": []}])", ": components[0].count: expected a number, found a list"},
        {R"([{"type": "Tunable", "mood": "Sad"}])", ": components[0].mood: unknown name Sad"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        said.clear();
        // A problem is reported once per file and path, so each row gets a file of its own;
        // otherwise the second row to fail at components[0].count might stay silent.
        const std::string name = "Place" + std::to_string(row++);
        files.Write("templates/" + name + ".json",
                    R"({"name": ")" + name + R"(", "components": )" + c.components + "}");
        GameObject* go = Assets::Instantiate(name);
        ASSERT_NE(go, nullptr);
        // The file's own name and what follows it, exactly.
        const std::string says = "/" + name + ".json" + c.says;
        // The leading slash pins the start of the file name, and the comparison runs to the end of
        // the message, so nothing may follow the expected text.
        const bool found = std::any_of(said.begin(), said.end(), [&](const std::string& m) {
            // The size check goes first: with a message shorter than says, the unsigned
            // subtraction would wrap round.
            return m.size() >= says.size() && m.compare(m.size() - says.size(), says.size(), says) == 0;
        });
        EXPECT_TRUE(found) << says << "\n" << AllSaid();
        Destroy(go);
        Frames(1);
    }
}

// Two files of one name: the first in the order of their paths compared folder by folder wins,
// whatever bytes the folder names hold ("x-y" sorts before "x/" as text, after "x" as a folder).
TEST_F(LoadPlaceTest, OfTwoFilesOfOneNameTheFirstByFolderWins) {
    struct Case {
        std::vector<const char*> folders;  // each holds a Twin.json naming its folder
        const char* wins;
    };
    // The two rows with x and x-y show that the order of writing does not matter. Comparing whole
    // text would pick a.b over a, since '.' sorts before '/'; folder by folder, a is a prefix of
    // a.b and comes first. In the last row y/Twin.json beats y/z/Twin.json because "Twin.json"
    // sorts before "z".
    const Case cases[] = {
        {{"x", "x-y"}, "x"},
        {{"x-y", "x"}, "x"},
        {{"a.b", "a"}, "a"},
        {{"a-b", "a/b"}, "a/b"},
        {{"A", "a"}, "A"},
        {{"deep/er/still", "deep/er-still", "deep0"}, "deep/er/still"},
        {{"z", "y/z", "y"}, "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wins);
        // A new folder for each row, removed at the end of the loop body, so twins of earlier rows
        // cannot win.
        TempAssets rowFiles;
        for (const char* f : c.folders)
            rowFiles.Write(std::string("templates/") + f + "/Twin.json", std::string(R"({"name": ")") + f + "\"}");
        said.clear();
        GameObject* go = Assets::Instantiate("Twin");
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->name, c.wins);
        // The choice must also be announced: the clash and the file in use have to appear in one
        // message.
        EXPECT_TRUE(Said({"two files in templates are named Twin; using ", std::string("/") + c.wins + "/Twin.json"}))
            << AllSaid();
        Destroy(go);
        Frames(1);
    }
}
