// Health through the real runtime: clamping, the change event, the once-only death and
// its re-arming, the player's death going to the mode controller, regeneration, and
// arithmetic that stays defined for a zero maximum, wild integers and non-finite damage.
#include "UnitAnimatorTestSupport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "player/HealthRegenerator.hpp"
#include "player/HealthSystem.hpp"
#include "player/VehicleHealthSystem.hpp"

#include <cmath>
#include <limits>
#include <utility>

using namespace unittest;
using engine::GameObject;

namespace {

// Filled through the listeners that MakeHealth installs. They hold it by reference, so it has to
// outlive every event that health can still raise.
struct Heard {
    // Amount and player flag of each change event. The amount is positive for damage and negative
    // for healing.
    std::vector<std::pair<float, bool>> changes;
    // The flag of the blow that killed, one entry per death report.
    std::vector<bool> deaths;
};

// A health of the given kind on a fresh object, with its events recorded.
template <class H = HealthSystem>
H* MakeHealth(Heard& heard, int max, int current) {
    auto* h = GameObject::Create("unit")->AddComponent<H>();
    // Both values are written straight to the fields, so a test can start from a state no blow or
    // heal would leave behind, such as 5 of 0 or 2 of -4.
    h->MaxHp = max;
    h->CurrentHp = current;
    h->onHealthChnageLocalEvent.AddListener([&heard](float a, bool p) { heard.changes.emplace_back(a, p); });
    h->onDeath.AddListener([&heard](bool p) { heard.deaths.push_back(p); });
    return h;
}

// Its negation does not fit in an int, so code that turns a blow into a heal by flipping the sign
// would overflow on it.
constexpr int kMin = std::numeric_limits<int32_t>::min();
constexpr int kMax = std::numeric_limits<int32_t>::max();

}  // namespace

class HealthSystemTest : public UnitTest {};

// The event carries the amount asked for, not the change in health: a blow of 50 on 3 health
// leaves 0 but reports 50, and a heal of 5 on 18 of 20 adds 2 but reports -5. Only the damage path
// reports a death; a negative heal may reach 0 without one.
TEST_F(HealthSystemTest, DamageAndAdditionsClampAndReportTheRequestedAmount) {
    struct Case {
        const char* what;
        int max, current;
        bool add;  // AddHealth instead of SubstractHealth
        int amount;
        int expectHp;
        float expectEvent;
        int expectDeaths;
    };
    const Case cases[] = {
        {"plain blow", 20, 20, false, 5, 15, 5.f, 0},
        {"zero blow", 20, 20, false, 0, 20, 0.f, 0},
        {"negative blow heals, capped", 20, 15, false, -9, 20, -9.f, 0},
        {"overkill gives exactly 0", 20, 3, false, 50, 0, 50.f, 1},
        {"exact kill", 20, 4, false, 4, 0, 4.f, 1},
        {"heal capped at max", 20, 18, true, 5, 20, -5.f, 0},
        {"negative heal floors at 0, no death", 20, 2, true, -5, 0, 5.f, 0},
        {"blow of INT32_MIN heals, no wrap", 20, 10, false, kMin, 20, static_cast<float>(kMin), 0},
        {"blow of INT32_MAX kills, no wrap", 20, 10, false, kMax, 0, static_cast<float>(kMax), 1},
        {"heal of INT32_MAX on a big health", kMax, kMax - 1, true, kMax, kMax, -static_cast<float>(kMax), 0},
        {"heal of INT32_MIN floors at 0", 20, 10, true, kMin, 0, -static_cast<float>(kMin), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Heard heard;
        HealthSystem* h = MakeHealth(heard, c.max, c.current);
        if (c.add)
            h->AddHealth(c.amount, true);
        else
            h->SubstractHealth(c.amount, true);
        EXPECT_EQ(h->CurrentHp, c.expectHp);
        // Has to stop the test on a mismatch, because the next lines read the first entry.
        ASSERT_EQ(heard.changes.size(), 1u);
        // The extreme expectations are converted to float before they are negated, so the table
        // itself never overflows: kMin becomes -2147483648.f, and its negation is a valid float.
        EXPECT_FLOAT_EQ(heard.changes[0].first, c.expectEvent);
        EXPECT_TRUE(heard.changes[0].second);
        EXPECT_EQ(static_cast<int>(heard.deaths.size()), c.expectDeaths);
    }
}

// The fraction is dropped before the blow is applied: 2.9 takes 2 and leaves 8, -2.9 gives 2 and
// makes 12. A damage of 0.99 becomes 0 and still raises its event, whereas NaN and the infinities
// change nothing and raise none.
TEST_F(HealthSystemTest, FloatDamageTruncatesTowardZeroAndRefusesNonFiniteValues) {
    struct Case {
        float damage;
        int expectHp;  // from 10 of 20
        int expectEvents;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {2.9f, 8, 1},
        {-2.9f, 12, 1},
        {0.99f, 10, 1},
        {1e20f, 0, 1},    // saturates to the largest blow
        {-1e20f, 20, 1},  // and the largest heal
        {std::nanf(""), 10, 0},
        {inf, 10, 0},
        {-inf, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        Heard heard;
        HealthSystem* h = MakeHealth(heard, 20, 10);
        h->SubstractHealth(c.damage, false);
        EXPECT_EQ(h->CurrentHp, c.expectHp);
        EXPECT_EQ(static_cast<int>(heard.changes.size()), c.expectEvents);
        // Fails only when a unit with health left is marked as reported dead; the row that ends at
        // 0 passes either way.
        EXPECT_FALSE(h->isDeathMessageSent && c.expectHp > 0);
    }
}

TEST_F(HealthSystemTest, DeathIsReportedOnceUntilInitRearmsIt) {
    Heard heard;
    HealthSystem* h = MakeHealth(heard, 20, 5);
    // 5 minus 10 is held at 0. The two blows that follow hit a dead unit: each still raises a
    // change event, but neither reports a death.
    h->SubstractHealth(10, true);
    EXPECT_TRUE(h->isDead());
    h->SubstractHealth(3, false);
    h->SubstractHealth(3, false);
    EXPECT_EQ(h->CurrentHp, 0);
    EXPECT_EQ(heard.changes.size(), 3u);  // one change event per blow
    ASSERT_EQ(heard.deaths.size(), 1u);
    EXPECT_TRUE(heard.deaths[0]);

    // A heal brings it up but does not re-arm the report.
    h->AddHealth(10, false);
    // isDead follows the current health while the report stays spent, so the two answer different
    // questions after a heal.
    EXPECT_FALSE(h->isDead());
    h->SubstractHealth(50, false);
    EXPECT_EQ(heard.deaths.size(), 1u);

    // Refills to MaxHp and clears the sent flag, so the exact kill of 20 below is reported again,
    // this time with its own false flag.
    h->Init();
    EXPECT_EQ(h->CurrentHp, 20);
    EXPECT_FALSE(h->isDeathMessageSent);
    h->SubstractHealth(20, false);
    ASSERT_EQ(heard.deaths.size(), 2u);
    EXPECT_FALSE(heard.deaths[1]);
}

// The listener strikes from inside the death event. The sent flag must therefore be set before
// onDeath is raised; otherwise each nested blow would report again and recurse without end. The
// nested blow still counts as a change, hence two changes for one death.
TEST_F(HealthSystemTest, ADeathListenerThatStrikesAgainCannotReportASecondDeath) {
    Heard heard;
    HealthSystem* h = MakeHealth(heard, 20, 1);
    h->onDeath.AddListener([h](bool) { h->SubstractHealth(5, false); });
    h->SubstractHealth(1, false);
    EXPECT_EQ(heard.deaths.size(), 1u);
    EXPECT_EQ(heard.changes.size(), 2u);
}

TEST_F(HealthSystemTest, InvulnerableIgnoresDamageButNotAdditions) {
    Heard heard;
    HealthSystem* h = MakeHealth(heard, 20, 10);
    h->invulnerable = true;
    h->SubstractHealth(15, true);
    // The float literal selects the other overload, so both damage paths are checked for the early
    // exit that raises no event.
    h->SubstractHealth(99.5f, true);
    EXPECT_EQ(h->CurrentHp, 10);
    EXPECT_TRUE(heard.changes.empty());
    EXPECT_FALSE(h->isDeathMessageSent);
    h->AddHealth(4, false);
    EXPECT_EQ(h->CurrentHp, 14);
    EXPECT_EQ(heard.changes.size(), 1u);
}

// The percentage is a whole number and the bar is not derived from it: 1 of 3 gives 33 and a bar
// of 1/3, not 0.33. A maximum of zero or less gives 0 for both instead of a division.
TEST_F(HealthSystemTest, PercentagesAndBarsStayDefinedForAnyMaximum) {
    struct Case {
        int max, current;
        int percent;
        float bar;
    };
    const Case cases[] = {
        {20, 7, 35, 0.35f}, {3, 1, 33, 1.f / 3.f}, {20, 20, 100, 1.f}, {20, 0, 0, 0.f},
        {0, 0, 0, 0.f},     {0, 5, 0, 0.f},        {-4, 2, 0, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.max);
        Heard heard;
        HealthSystem* h = MakeHealth(heard, c.max, c.current);
        EXPECT_EQ(h->CurrentHpPercentage(), c.percent);
        EXPECT_FLOAT_EQ(h->CurrentHpFillerBarValue(), c.bar);
    }
}

TEST_F(HealthSystemTest, AZeroMaximumHoldsHealthAtZeroAndStillReportsDeathOnce) {
    Heard heard;
    HealthSystem* h = MakeHealth(heard, 0, 0);
    h->AddHealth(10, false);
    EXPECT_EQ(h->CurrentHp, 0);
    // Health is already 0 here, so the report depends on the blow and the sent flag, not on health
    // having dropped.
    h->SubstractHealth(1, false);
    h->SubstractHealth(1, false);
    EXPECT_EQ(h->CurrentHp, 0);
    EXPECT_EQ(heard.deaths.size(), 1u);
    // Init must not copy a negative maximum into the health: it ends at 0, not -3.
    h->MaxHp = -3;
    h->Init();
    EXPECT_EQ(h->CurrentHp, 0);
    EXPECT_EQ(h->CurrentHpPercentage(), 0);
}

TEST_F(HealthSystemTest, ThePlayersDeathGoesToTheCurrentPlayersModeControllerAndOnDeathStaysSilent) {
    GameObject* hero = engine::Assets::Instantiate("TestHero");
    ASSERT_NE(hero, nullptr);
    auto* registry = hero->GetComponent<PlayerCharacterScriptsContainer>();
    ASSERT_NE(registry, nullptr);
    // Makes this hero's registry the current one; the death reports below are looked up through
    // it.
    PlayerCharacterScriptsContainer::UpdatePlayerCharacterScriptContainer(registry);
    auto* h = hero->GetComponent<HealthSystem>();
    int silent = 0;
    h->onDeath.AddListener([&silent](bool) { ++silent; });

    h->SubstractHealth(50, true);
    h->SubstractHealth(5, false);
    // Two blows, one entry. The suffix reflects the flag of the killing blow: "player" for true,
    // and "other" for the Double's false further down.
    EXPECT_EQ(Only("Hero.Death"), (std::vector<std::string>{"Hero.Death:player"}));
    EXPECT_EQ(silent, 0);

    // The report goes to the registry's controller, even when the dying body carries another.
    auto* other = GameObject::Create("Double");
    other->AddComponent<ProbeMode>();
    auto* h2 = other->AddComponent<HealthSystem>();
    h2->SubstractHealth(100, false);
    EXPECT_EQ(Only("Hero.Death"), (std::vector<std::string>{"Hero.Death:player", "Hero.Death:other"}));
    EXPECT_TRUE(Only("Double.Death").empty());
}

TEST_F(HealthSystemTest, AFighterTemplatesDeathReachesItsWiredListenerOnce) {
    GameObject* fighter = engine::Assets::Instantiate("TestFighter");
    ASSERT_NE(fighter, nullptr);
    auto* h = fighter->GetComponent<HealthSystem>();
    ASSERT_NE(h, nullptr);
    // With 30 health the first blow of 29 leaves 1, the second kills, and the third lands on a
    // dead unit.
    EXPECT_EQ(h->MaxHp, 30);
    EXPECT_EQ(h->PlayerName, "Thug");
    auto* counter = fighter->GetComponent<DeathCounter>();
    h->SubstractHealth(29, false);
    EXPECT_EQ(counter->deaths, 0);
    h->SubstractHealth(29, false);
    h->SubstractHealth(29, false);
    EXPECT_EQ(counter->deaths, 1);
}

TEST_F(HealthSystemTest, TheVehicleFormBehavesAsTheBase) {
    Heard heard;
    auto* v = MakeHealth<VehicleHealthSystem>(heard, 20, 20);
    // A lookup by the base type must find the derived component, since other code asks for
    // HealthSystem.
    EXPECT_EQ(v->gameObject()->GetComponent<HealthSystem>(), v);
    // 12.7 truncates to 12, which leaves 8 for the exact kill below.
    v->SubstractHealth(12.7f, true);
    EXPECT_EQ(v->CurrentHp, 8);
    Frames(2);  // its own start and frame hooks change nothing
    v->SubstractHealth(8, true);
    EXPECT_EQ(heard.deaths, (std::vector<bool>{true}));
}

TEST_F(HealthSystemTest, RegenerationAddsItsStepToLivingHurtUnitsOnly) {
    struct Case {
        int current, step;
        std::vector<int> afterFrames;  // health after frames 1, 2, 3
    };
    const Case cases[] = {
        {19, 5, {24, 24, 24}},  // may overshoot by less than a step, then stops
        {17, 1, {18, 19, 20}},
        {0, 5, {0, 0, 0}},  // the dead stay dead
        {20, 1, {20, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " step " << c.step);
        Heard heard;
        HealthSystem* h = MakeHealth(heard, 20, c.current);
        auto* regen = h->gameObject()->AddComponent<HealthRegenerator>();
        regen->valueToRegenerate = c.step;
        regen->Reset();  // picks the health beside it
        ASSERT_EQ(regen->healthSystem.get(), h);
        // The maximum is tested before the step is added: 19 is below 20, so it becomes 24, and 24
        // then gets no more.
        for (int expect : c.afterFrames) {
            Frames(1);
            EXPECT_EQ(h->CurrentHp, expect);
        }
        // Regeneration raises no change event, so a listener on that event does not learn of it.
        EXPECT_TRUE(heard.changes.empty());
        // The next case runs frames in the same runtime, where this unit would otherwise go on
        // regenerating.
        engine::Destroy(h->gameObject());
    }
}
