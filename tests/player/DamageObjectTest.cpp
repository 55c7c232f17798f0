// Damage records from designer data, their overrides, and blows that reach a target
// through the hit interface after a real physics box test.
#include "UnitAnimatorTestSupport.hpp"

#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "player/UnitState.hpp"

using namespace unittest;
using engine::GameObject;

// Adds no state to UnitTest: each test loads or instantiates what it uses. The blow test strikes
// with the same combos[0] records whose damage and sound the override test checks.
class DamageObjectTest : public UnitTest {};

TEST_F(DamageObjectTest, TheAssetReadsFromDataWithDefaultsForWhatItDoesNotName) {
    const auto* jab = engine::Assets::LoadData<DamageObject_DC>("Jab_DC");
    ASSERT_NE(jab, nullptr);
    EXPECT_EQ(jab->animTrigger, "Jab");
    EXPECT_EQ(jab->damage, 4);
    EXPECT_EQ(jab->hitType, DamageObject_DC::LeftMed);
    EXPECT_EQ(jab->stateToAssign, UNITSTATE::PUNCH);
    EXPECT_TRUE(jab->knockDown);
    EXPECT_FLOAT_EQ(jab->hitRecoveryTime, 0.5f);
    EXPECT_EQ(jab->hitReactionFrameDelay, -1);  // not named: the default stands
    EXPECT_FLOAT_EQ(jab->animationSpeed, 1.f);

    const auto* feint = engine::Assets::LoadData<DamageObject_DC>("Feint_DC");
    ASSERT_NE(feint, nullptr);
    EXPECT_TRUE(feint->animTrigger.empty());
    EXPECT_EQ(static_cast<int>(feint->hitType), 0);
    EXPECT_FLOAT_EQ(feint->duration, 1.f);
    EXPECT_FLOAT_EQ(feint->comboResetTime, 0.5f);
    // Fields left out of the data fall back quietly; a logged error here would mean the loader
    // treats a gap as a failure.
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(DamageObjectTest, ARecordsOverridesWinUnlessTheyAreUnset) {
    GameObject* brawler = engine::Assets::Instantiate("TestBrawler");
    ASSERT_NE(brawler, nullptr);
    auto* attacker = brawler->GetComponent<TestAttacker>();
    ASSERT_EQ(attacker->combos.size(), 2u);
    const Combo& jabs = attacker->combos[0];
    EXPECT_EQ(jabs.comboName, "Jabs");
    // Must stay fatal: the cases below index hitsList up to 3.
    ASSERT_EQ(jabs.hitsList.size(), 4u);

    struct Case {
        int index;
        int damage;
        const char* sfx;
    };
    // Entries 0 and 2 show the asset's damage of 4, entry 1 overrides both damage and sound, and
    // entry 3 overrides damage alone. Its -2 has to come through as a real value, so a negative
    // number as such does not mean unset.
    const Case cases[] = {{0, 4, "PunchHit"}, {1, 7, "Crunch"}, {2, 4, "PunchHit"}, {3, -2, "PunchHit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const DamageObject& d = jabs.hitsList[c.index];
        EXPECT_EQ(d.damage(), c.damage);
        EXPECT_EQ(d.hitSFX(), c.sfx);
        EXPECT_FLOAT_EQ(d.animTriggerIndex(), 2.f);
        // Trigger and hit type match Jab_DC in all four cases, so overriding one field leaves the
        // others reading from the asset.
        EXPECT_EQ(d.animTrigger(), "Jab");
        EXPECT_EQ(d.hitType(), DamageObject_DC::LeftMed);
    }

    const Combo& feints = attacker->combos[1];
    EXPECT_EQ(feints.currentHitIndex, 1);
    // A record without an asset reads the asset defaults instead of failing.
    const DamageObject& bare = feints.hitsList[1];
    EXPECT_FALSE(bare.damageObject_DC);
    EXPECT_EQ(bare.damage(), 0);
    EXPECT_TRUE(bare.animTrigger().empty());
    EXPECT_FLOAT_EQ(bare.hitRecoveryTime(), 0.4f);
    EXPECT_EQ(brawler->GetComponent<UnitState>()->currentState, UNITSTATE::KNOCKDOWNGROUNDED);

    // The code-made record carries its damage and inflictor, no asset and no sound.
    DamageObject made(9, true, brawler);
    EXPECT_EQ(made.damage(), 9);
    EXPECT_EQ(made.inflictor.get(), brawler);
    EXPECT_TRUE(made.hitSFX().empty());
    made.SetHitSFX("Slap");
    // -1 is the unset mark: the 9 is gone and, with no asset to fall back on, damage() gives the
    // default 0, as for the bare record above.
    made.SetDamage(-1);
    EXPECT_EQ(made.hitSFX(), "Slap");
    EXPECT_EQ(made.damage(), 0);
}

TEST_F(DamageObjectTest, ABlowReachesTheTargetInFrontThroughTheHitInterface) {
    GameObject* brawler = engine::Assets::Instantiate("TestBrawler");
    // One target stands 1 m along +z, the way the brawler faces at first, and the other 3 m behind
    // it.
    GameObject* fighter = engine::Assets::Instantiate("TestFighter", engine::Vector3(0, 0, 1), engine::Quaternion(1, 0, 0, 0));
    GameObject* behind = engine::Assets::Instantiate("TestFighter", engine::Vector3(0, 0, -3), engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(brawler && fighter && behind);
    Frames(1);  // bodies enter the world
    auto* attacker = brawler->GetComponent<TestAttacker>();
    auto* target = fighter->GetComponent<TrainingTarget>();
    auto* health = fighter->GetComponent<HealthSystem>();

    DamageObject& crunch = attacker->combos[0].hitsList[1];
    // Strike returns how many targets the blow reached.
    EXPECT_EQ(attacker->Strike(crunch), 1);
    EXPECT_EQ(target->hits, 1);
    EXPECT_EQ(target->lastDamage, 7);
    EXPECT_EQ(target->lastSfx, "Crunch");
    EXPECT_EQ(target->lastInflictor.get(), brawler);
    // 30 - 7 = 23, so the fighter started with 30 health.
    EXPECT_EQ(health->CurrentHp, 23);
    EXPECT_EQ(behind->GetComponent<TrainingTarget>()->hits, 0);

    // A negative override heals through the same road.
    EXPECT_EQ(attacker->Strike(attacker->combos[0].hitsList[3]), 1);
    // Subtracting -2 gives 23 + 2 = 25.
    EXPECT_EQ(health->CurrentHp, 25);

    // Turned away, the box finds the other one.
    brawler->transform()->SetRotation(engine::Euler(0, 180, 0));
    Frames(1);
    // 40 replaces the asset's 4 and exceeds the 30 health of the untouched second fighter, so a
    // single blow must kill.
    attacker->combos[0].hitsList[0].SetDamage(40);
    EXPECT_EQ(attacker->Strike(attacker->combos[0].hitsList[0]), 0);  // 3 m away, out of reach
    behind->GetComponent<engine::Rigidbody>()->SetPosition(engine::Vector3(0, 0, -1));
    Frames(1);
    EXPECT_EQ(attacker->Strike(attacker->combos[0].hitsList[0]), 1);
    EXPECT_TRUE(behind->GetComponent<HealthSystem>()->isDead());
    // The blow overshoots the remaining health by 10, yet the death is reported just once.
    EXPECT_EQ(behind->GetComponent<DeathCounter>()->deaths, 1);
}
