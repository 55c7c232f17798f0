// Templates are parsed and compiled once, then built from the kept form: each build must make the
// same objects, fields, references and hook calls as the first, and a bad file must build nothing.
#include "SceneDataFiles.hpp"

#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"

using namespace engine;

namespace {
class Sight final : public Component {
    SKY_COMPONENT(Sight, Component)
public:
    std::string label = "?";
    float range = 1;
    Ref<GameObject> target;
    Ref<Transform> muzzle;
    std::vector<Ref<GameObject>> marks;
    void Awake() override { Journal().push_back("awake " + label); }
    void OnEnable() override { Journal().push_back("enable " + label); }
};
}  // namespace
SKY_DEFINE_COMPONENT(Sight) {
    r.Field("label", &Sight::label);
    r.Field("range", &Sight::range);
    r.Field("target", &Sight::target);
    r.Field("muzzle", &Sight::muzzle);
    r.Field("marks", &Sight::marks);
}

namespace {
// A gun used twice by a holder, each copy renamed and tuned over the template.
constexpr const char* kGun = R"({"format": 1, "name": "Gun", "id": "gun", "tag": "Weapon", "active": false,
  "components": [{"type": "Sight", "label": "gun", "range": 40, "target": "@gun", "muzzle": "@tip",
                  "marks": ["@tip", "@Gun/Barrel"]}],
  "children": [{"name": "Barrel", "position": [0, 0.1, 0.3], "rotation": [0, 90, 0], "scale": [1, 1, 2],
                "children": [{"name": "Tip", "id": "tip", "components": [{"type": "Sight", "label": "tip"}]}]}]})";
constexpr const char* kHolder = R"({"format": 1, "name": "Holder", "id": "holder",
  "components": [{"type": "Sight", "label": "holder", "target": "@left", "marks": ["@left", "@right"]}],
  "children": [
    {"template": "Gun", "id": "left", "name": "LeftGun", "position": [-1, 0, 0],
     "components": [{"type": "Sight", "label": "left", "target": "@holder"}]},
    {"template": "Gun", "id": "right", "name": "RightGun", "active": true,
     "overrides": [{"path": "Barrel/Tip", "components": [{"type": "Sight", "range": 7}]}]}]})";

class TemplateCacheTest : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        Journal().clear();
        files.Write("templates/Gun.json", kGun);
        files.Write("templates/Holder.json", kHolder);
    }
    // The built tree as data (every field of every component, references as paths) and the hook calls.
    static std::string Built(GameObject* go) {
        Json tree;
        Assets::WriteTree(go, tree);
        std::string hooks;
        for (auto& h : Journal()) hooks += h + ";";
        Journal().clear();
        return tree.dump() + "\n" + hooks;
    }
};

TEST_F(TemplateCacheTest, ATemplateUsedTwiceIsParsedOnce) {
    const size_t before = Assets::ParseCount();
    for (int i = 0; i < 3; ++i) ASSERT_NE(Assets::Instantiate("Holder"), nullptr);
    // Holder once, Gun once, though Gun is built six times.
    EXPECT_EQ(Assets::ParseCount() - before, 2u);
    ASSERT_NE(Assets::Instantiate("Gun"), nullptr);
    EXPECT_EQ(Assets::ParseCount() - before, 2u);
}

TEST_F(TemplateCacheTest, EveryBuildEqualsTheFirstAndTheUncachedOne) {
    GameObject* first = Assets::Instantiate("Holder");
    ASSERT_NE(first, nullptr);
    const std::string fresh = Built(first);
    GameObject* second = Assets::Instantiate("Holder");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Built(second), fresh);
    Assets::ClearCache();
    GameObject* third = Assets::Instantiate("Holder");
    EXPECT_EQ(Built(third), fresh);
    // The same node met in a scene builds the same tree.
    auto roots = Assets::BuildObjects(Json::parse(R"([{"template": "Holder"}])"), "scene", 0);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(Built(roots[0]), fresh);
    EXPECT_TRUE(said.empty()) << AllSaid();

    // Each build's references point into its own objects, not the first build's.
    auto* holder = second->GetComponent<Sight>();
    GameObject* left = second->transform()->Find("LeftGun")->gameObject();
    GameObject* right = second->transform()->Find("RightGun")->gameObject();
    EXPECT_EQ(holder->target.get(), left);
    ASSERT_EQ(holder->marks.size(), 2u);
    EXPECT_EQ(holder->marks[1].get(), right);
    EXPECT_EQ(left->GetComponent<Sight>()->target.get(), second);
    auto* rightSight = right->GetComponent<Sight>();
    EXPECT_EQ(rightSight->target.get(), right);
    EXPECT_EQ(rightSight->muzzle.get(), right->transform()->Find("Barrel/Tip"));
    EXPECT_EQ(rightSight->marks[1].get(), right->transform()->Find("Barrel")->gameObject());
    EXPECT_FLOAT_EQ(right->transform()->Find("Barrel/Tip")->gameObject()->GetComponent<Sight>()->range, 7);
    EXPECT_FLOAT_EQ(left->transform()->Find("Barrel/Tip")->gameObject()->GetComponent<Sight>()->range, 1);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
}

TEST_F(TemplateCacheTest, AFileChangedOnDiskIsSeenOnlyAfterTheCacheIsCleared) {
    ASSERT_NE(Assets::Instantiate("Gun"), nullptr);
    // The game reads its data once a run: a later edit does not reach builds already cached.
    std::ofstream(files.Root() / "templates/Gun.json") << R"({"name": "NewGun"})";
    EXPECT_EQ(Assets::Instantiate("Gun")->name, "Gun");
    Assets::ClearCache();
    EXPECT_EQ(Assets::Instantiate("Gun")->name, "NewGun");
}

TEST_F(TemplateCacheTest, TheSameDataFolderKeepsItsIndexAndAnotherIsIndexedAfresh) {
    ASSERT_NE(Assets::Instantiate("Gun"), nullptr);
    std::ofstream(files.Root() / "templates/Scope.json") << R"({"name": "Scope"})";
    // Named again (as the start-up does after static set-up read it): the index stays.
    Assets::SetRoot(files.Root().string());
    EXPECT_EQ(Assets::Instantiate("Scope"), nullptr);
    EXPECT_TRUE(Said({"Scope"})) << AllSaid();
    Assets::Rescan();
    ASSERT_NE(Assets::Instantiate("Scope"), nullptr);
    // Another folder, and back: each is indexed afresh, with the caches cleared.
    TempAssets other;
    other.Write("templates/Gun.json", R"({"name": "OtherGun"})");
    EXPECT_EQ(Assets::Instantiate("Gun")->name, "OtherGun");
    EXPECT_EQ(Assets::Instantiate("Holder"), nullptr);
    Assets::SetRoot(files.Root().string());
    EXPECT_EQ(Assets::Instantiate("Gun")->name, "Gun");
    ASSERT_NE(Assets::Instantiate("Holder"), nullptr);
}

TEST_F(TemplateCacheTest, ABadTemplateBuildsNothingAndSaysWhy) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {R"({"name": "Broken", "children": [)", "not valid JSON"},
        {R"({"format": 9, "name": "Broken"})", "format 9 is newer"},
        {R"({"format": "one", "name": "Broken"})", "\"format\" must be a whole number"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        files.Write("templates/Broken.json", c.text);
        said.clear();
        const size_t objects = Runtime::Get().ObjectCount();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Assets::Instantiate("Broken"), nullptr);
            // Nothing of it is kept, so the second use says it again.
            EXPECT_TRUE(Said({"Broken.json", c.why})) << AllSaid();
            said.clear();
        }
        EXPECT_EQ(Runtime::Get().ObjectCount(), objects);
    }
}
}  // namespace
