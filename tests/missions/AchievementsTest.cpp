// Achievements on a real preference file: progress to the target, unlocks with their pop-up,
// the list's rows with their state and claim button, and what a new launch keeps.
#include "core/CoreTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "missions/Achievements.hpp"

namespace {

using engine::GameObject;
using namespace Varnoth;

// Counts what the control tells its observers.
struct Recorder : IAchievementsObserver {
    // Ids are kept in call order with repeats, so a test can check both how often and in what
    // order the control reported.
    std::vector<int> unlocked, progressed;
    std::vector<GameObject*> templates;
    // The pointer is stored as it comes; the pop-up test compares it with the object found under
    // the grid.
    void OnUpdate(GameObject* t, int id) override {
        unlocked.push_back(id);
        templates.push_back(t);
    }
    void OnProgressUpdate(GameObject*, int id) override { progressed.push_back(id); }
};

// Each test starts with a launched screen and may launch again after resetting the runtime. The
// raw pointers below belong to the latest launch, so they must not be used between a reset and the
// next Launch().
class AchievementsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The root is set and the cache emptied before Launch(), so that the control reads this
        // fixture folder and not assets cached by an earlier test.
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/achievements"));
        engine::Assets::ClearCache();
        Launch();
    }
    // A new control as a launch makes it, with the screen's grid and list.
    void Launch(bool resetAtStart = false) {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        popups = GameObject::Create("Popups");
        popups->AddComponent<engine::RectTransform>();
        popups->transform()->SetParent(canvas->transform(), false);
        GameObject* rows = GameObject::Create("Rows");
        rows->AddComponent<engine::RectTransform>();
        rows->transform()->SetParent(canvas->transform(), false);
        GameObject* o = GameObject::Create("Achievements");
        // The object stays inactive while its components are added and their fields filled in, so
        // that the reset flag, prefab names and grids are in place when activation starts them.
        o->SetActive(false);
        control = o->AddComponent<AchievementsControl>();
        control->resetAllProgressAchievementsInStart = resetAtStart;
        control->prefabAchievement.name = "Popup";
        control->achievementsGrid = popups->transform();
        manager = o->AddComponent<AchievementsManager>();
        manager->achievementsGrid = rows->transform();
        list = o->AddComponent<AchievementsList>();
        list->prefabAchievementElement.name = "Row";
        o->SetActive(true);
        // The recorder joins after activation, so it hears nothing the control reports while being
        // activated.
        control->AddObserver(&recorder);
        Frames(1);  // Start: the list registers and builds its rows
    }
    AchievementElement* Row(int id) {
        // Empty slots are skipped, and an id without a row gives null, which callers use unchecked
        // except where a test asserts it first.
        for (const auto& r : list->achievementInstances)
            if (r.get() && r->GetAchievementID() == id) return r.get();
        return nullptr;
    }
    static std::string State(AchievementElement* row) { return row->state->text; }
    static bool Claimable(AchievementElement* row) { return row->claimButton->activeSelf(); }
    static size_t Noted(const std::string& what) {
        size_t n = 0;
        // The callback returns false for every event, so the search never stops at a match and the
        // whole report from position 0 is counted.
        engine::Report::FindSince(0, [&](const engine::Json& e) {
            n += e["what"] == what;
            return false;
        });
        return n;
    }
    // A key never written reads as 0, the same as a stored 0, so an expected 0 means "not set or
    // cleared".
    static int Saved(const std::string& key) { return engine::PrefStore::Global().GetInt(key, 0); }

    Recorder recorder;
    GameObject* popups = nullptr;
    AchievementsControl* control = nullptr;
    AchievementsManager* manager = nullptr;
    AchievementsList* list = nullptr;
};

TEST_F(AchievementsTest, TheFolderLoadsEveryKindAndTheListHasARowPerAchievementKeyedById) {
    ASSERT_EQ(control->GetAchievements().size(), 3u);  // the one outside the folder is not one
    EXPECT_EQ(AchievementsControl::Instance, control);
    ASSERT_EQ(list->achievementInstances.size(), 3u);
    ASSERT_NE(Row(2), nullptr);
    ASSERT_NE(Row(5), nullptr);
    ASSERT_NE(Row(7), nullptr);
    EXPECT_EQ(Row(2)->header->text, "Collector");
    EXPECT_EQ(Row(2)->rewardText->text, "250");
    // An achievement with a target shows its progress after the state; a plain one, like id 5
    // below, shows the state alone.
    EXPECT_EQ(State(Row(2)), "locked 0/10");
    EXPECT_EQ(State(Row(5)), "locked");
    EXPECT_FALSE(Claimable(Row(5)));
    const engine::Color red = Row(5)->state->color;
    // The tolerance is far below one 8-bit colour step (1/255, about 0.004), so a neighbouring
    // shade would fail.
    EXPECT_NEAR(red.r, 0xE8 / 255.f, 1e-4);
    EXPECT_NEAR(red.g, 0x38 / 255.f, 1e-4);
    EXPECT_EQ(control->FindAchievementByHeader("Driver")->GetID(), 5);
    EXPECT_EQ(control->FindAchievementByID(4), nullptr);
}

TEST_F(AchievementsTest, ProgressUnlocksAtTheTargetAlsoWhenAStepWouldPassIt) {
    control->AddProgressAchievementByID(2, 9);
    EXPECT_EQ(State(Row(2)), "locked 9/10");
    EXPECT_FLOAT_EQ(Row(2)->progressBar->value, 0.9f);
    EXPECT_TRUE(recorder.unlocked.empty());
    // 9 + 2 with a target of 10: reached, so unlocked, and the bar stops full.
    control->AddProgressAchievementByID(2, 2);
    EXPECT_TRUE(control->FindAchievementByID(2)->GetState());
    EXPECT_EQ(State(Row(2)), "unlocked 10/10");
    EXPECT_FLOAT_EQ(Row(2)->progressBar->value, 1.f);
    EXPECT_TRUE(Claimable(Row(2)));
    const engine::Color green = Row(2)->state->color;
    EXPECT_NEAR(green.g, 0xC0 / 255.f, 1e-4);
    // The step that reaches the target is reported as progress as well as an unlock, hence two
    // progress entries and one unlock.
    EXPECT_EQ(recorder.progressed, (std::vector<int>{2, 2}));
    EXPECT_EQ(recorder.unlocked, (std::vector<int>{2}));
    // Once unlocked, more progress changes nothing and tells nobody.
    control->AddProgressAchievementByID(2, 5);
    // The saved value stays at the target of 10, neither 11 from the earlier overshoot nor 16 with
    // this step added.
    EXPECT_EQ(Saved("Progress2"), 10);
    EXPECT_EQ(recorder.progressed.size(), 2u);
    EXPECT_EQ(Noted("achievement unlocked"), 1u);
}

TEST_F(AchievementsTest, AnUnlockShowsItsPopUpForFiveSecondsOnceAndTheRowCanBeClaimedOnce) {
    // Despite its name this call unlocks the achievement, and it puts a pop-up under the grid.
    control->GetAchievementInPrefabByID(5);
    ASSERT_EQ(popups->transform()->childCount(), 1);
    GameObject* popup = popups->transform()->GetChild(0)->gameObject();
    auto* element = popup->GetComponent<AchievementElement>();
    EXPECT_EQ(element->header->text, "Driver");
    EXPECT_EQ(element->GetAchievementID(), 5);
    EXPECT_TRUE(element->playAnimationInStart);
    ASSERT_EQ(recorder.templates.size(), 1u);
    EXPECT_EQ(recorder.templates[0], popup);
    EXPECT_EQ(Saved("isUnlocked5"), 1);
    EXPECT_EQ(State(Row(5)), "unlocked");
    EXPECT_TRUE(Claimable(Row(5)));

    control->GetAchievementInPrefabByID(5);  // already unlocked: no second pop-up
    EXPECT_EQ(popups->transform()->childCount(), 1);
    // At 60 frames a second this is 240 frames, short of the five seconds (300). The next wait
    // brings it to 305, a few frames past the end.
    Frames(60 * 4);
    EXPECT_EQ(popups->transform()->childCount(), 1);
    Frames(60 * 1 + 5);
    EXPECT_EQ(popups->transform()->childCount(), 0);

    // Pressing the button checks that it is wired to the claim. The later claims call the row
    // directly, since its button is hidden by then.
    Row(5)->claimButton->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Saved("isAchievementClaimed5"), 1);
    EXPECT_FALSE(Claimable(Row(5)));
    Row(5)->OnAchivementClaimed();  // a second claim calls the wallet's hook no more
    EXPECT_EQ(Noted("achievement claimed"), 1u);
    // A locked row cannot be claimed.
    Row(7)->OnAchivementClaimed();
    EXPECT_EQ(Saved("isAchievementClaimed7"), 0);
    EXPECT_EQ(Noted("achievement claimed"), 1u);
}

TEST_F(AchievementsTest, UnlockingAProgressAchievementOutrightFillsItsBar) {
    // This also unlocks, and it raises the saved progress from 0 to the target of 3, so the bar
    // and the state agree.
    control->GetAchievementByID(7);
    EXPECT_EQ(Saved("Progress7"), 3);
    EXPECT_EQ(State(Row(7)), "unlocked 3/3");
}

TEST_F(AchievementsTest, NamesThatMatchNothingOrTheWrongKindChangeNothing) {
    control->AddProgressAchievementByID(5, 3);  // a plain achievement takes no progress
    control->AddProgressAchievementByID(4, 3);
    control->AddProgressAchievementByHeader("Nobody", 3);
    control->GetAchievementByHeader("Nobody");
    control->GetAchievementInPrefabByID(99);
    EXPECT_EQ(popups->transform()->childCount(), 0);
    EXPECT_TRUE(recorder.unlocked.empty());
    EXPECT_TRUE(recorder.progressed.empty());
    for (const Achievement* a : control->GetAchievements()) EXPECT_FALSE(a->GetState()) << a->header;
    // By header, through a scene's progress handle.
    auto* handle = control->gameObject()->AddComponent<ProgressAchievementHandle>();
    // By header the handle adds this amount: 0 + 2 gives 2/3.
    handle->countProgress = 2;
    handle->AddProgressByHeader("Regular");
    EXPECT_EQ(State(Row(7)), "locked 2/3");
    handle->AddProgressByID(7);  // by id: one step
    // The call by id sets the amount back to 1, so 2 + 1 reaches 3. The row alone would not prove
    // it, because 2 + 2 would also stop at 3/3.
    EXPECT_EQ(handle->countProgress, 1);
    EXPECT_EQ(State(Row(7)), "unlocked 3/3");
}

TEST_F(AchievementsTest, ANewLaunchKeepsUnlocksProgressAndClaimsUnlessAskedToReset) {
    control->AddProgressAchievementByID(2, 4);
    control->GetAchievementByID(5);
    Row(5)->OnAchivementClaimed();
    // The values are written out before the store is restarted, so that the second launch reads
    // what was saved and not what was in memory.
    engine::PrefStore::Global().Flush();

    engine::Runtime::Get().Reset();
    RestartStore();
    Launch();
    EXPECT_EQ(State(Row(2)), "locked 4/10");
    EXPECT_EQ(State(Row(5)), "unlocked");
    EXPECT_FALSE(Claimable(Row(5)));  // claimed last time

    // Asked to start over: all locked with no progress, claims kept.
    engine::Runtime::Get().Reset();
    // The store is not restarted here; the flag alone clears unlocks and progress, while the claim
    // keys stay.
    Launch(true);
    EXPECT_EQ(State(Row(2)), "locked 0/10");
    EXPECT_EQ(State(Row(5)), "locked");
    EXPECT_EQ(Saved("isAchievementClaimed5"), 1);
    control->GetAchievementByID(5);
    EXPECT_FALSE(Claimable(Row(5)));  // unlocked again, but it was claimed before
}

TEST_F(AchievementsTest, StateColoursParseAsHtmlAndABadOneKeepsTheLast) {
    // Failing rows leave the colour empty because the loop expects the starting colour for them.
    const struct {
        const char* text;
        bool ok;
        engine::Color want;
    } cases[] = {
        {"#1CC046", true, {0x1C / 255.f, 0xC0 / 255.f, 0x46 / 255.f, 1.f}},
        {"#ff000080", true, {1.f, 0.f, 0.f, 0x80 / 255.f}},
        {"1CC046", false, {}},
        {"#1CC04", false, {}},
        {"#GG0000", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The half-grey start differs from every colour in the table, so a failed parse that wrote
        // to its output would show. Even the alpha 0x80 / 255, about 0.502, lies outside the
        // tolerance of 0.5.
        engine::Color got{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(ParseHtmlColor(c.text, got), c.ok);
        const engine::Color want = c.ok ? c.want : engine::Color{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_NEAR(got.r, want.r, 1e-4);
        EXPECT_NEAR(got.g, want.g, 1e-4);
        EXPECT_NEAR(got.b, want.b, 1e-4);
        EXPECT_NEAR(got.a, want.a, 1e-4);
    }
    // Row 2 is still locked, so the update takes this text, fails to parse it and falls back on
    // the colour parsed before.
    list->lockColor = "not a colour";
    list->OnUpdate(nullptr, 2);  // the last parsed colour was the red of the build
    EXPECT_NEAR(Row(2)->state->color.r, 0xE8 / 255.f, 1e-4);
}

}  // namespace
