// The player's close combat on the real template: the combo window, running to a target and
// dashing at it, blocking by facing, blows taken and the knock-down with its timing.
#include "OnFootTestSupport.hpp"

#include "engine/Report.hpp"
#include "player/EnemyAI.hpp"

#include <cmath>

using namespace onfoot;

namespace {

// Time of the nth event with this name, counting from 0, or -1 when there are too few. The name is
// compared first, so nth drops only on a match: with nth = 1 the first match is passed over and
// the second returned.
double EventTime(const std::string& what, int nth = 0) {
    const engine::Json report = engine::Report::Build();
    for (const engine::Json& e : report["events"])
        if (e["what"] == what && nth-- == 0) return e["time"].get<double>();
    return -1;
}

}  // namespace

class PlayerCombatTest : public OnFootTest {
protected:
    engine::GameObject* enemy = nullptr;

    // The practice enemy `distance` ahead of the player (+z), facing it.
    void SpawnEnemy(float distance) {
        enemy = SpawnAt("TestEnemy", {0, 0, distance}, 180);
        ASSERT_NE(enemy, nullptr);
        Frames(2);
    }
    float DistanceToEnemy() const {
        // Height is left out, so a body that sinks or hops a little does not change the measured
        // distance.
        engine::Vector3 d = enemy->transform()->position() - Position();
        d.y = 0;
        return engine::Magnitude(d);
    }
};

// The two cases sit on either side of the window's end: a second press 1.4 s after the first punch
// started gives blow 1, one at 1.6 s starts again at blow 0.
TEST_F(PlayerCombatTest, APressWithinDurationAndResetTimeContinuesTheChain) {
    SpawnPlayer();
    Combo chain;
    for (int i = 0; i < 3; ++i) chain.hitsList.push_back(Blow("TestWindow_DC"));
    combat->PunchCombos = {chain, chain};
    // Misses do not close the window here: the window alone is under test.
    combat->comboContinueOnHit = false;
    struct Case {
        float after;  // seconds after the first punch started
        int attackNum;
    } cases[] = {{1.4f, 1}, {1.6f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // Forgets the previous case's chain, so the next press has to start at blow 0.
        combat->attackNum = -1;
        combat->hasLastAttack = false;
        registry->unitState->SetState(UNITSTATE::IDLE);
        Press("Punch");
        Frames(1);
        ASSERT_EQ(combat->attackNum, 0);
        const float started = combat->lastAttackTime;
        // The clip sends Ready well before the window ends.
        ASSERT_TRUE(Until([&] { return State() == UNITSTATE::IDLE; }, 1));
        // The condition is never true, so this is a plain wait. It is counted from the start of
        // the punch: if that began at 2.0 s and it is now 2.5 s, the 1.4 s case waits another 0.9
        // s.
        Until([] { return false; }, started + c.after - engine::Time::time());
        Press("Punch");
        Frames(1);
        EXPECT_EQ(combat->attackNum, c.attackNum);
        Until([&] { return State() == UNITSTATE::IDLE; }, 1);
        Seconds(2.1f);
    }
}

TEST_F(PlayerCombatTest, FarTargetsAreRunToNearOnesDashedAtWhenAllowed) {
    struct Case {
        const char* name;
        float distance;
        bool canSlash;
        bool moves;
        UNITSTATE attack;
        float endDistance;
    } cases[] = {
        {"8 m: run, then the running attack", 8, false, true, UNITSTATE::ATTACK, 1.8f},
        {"3 m with the dash: dash, then a punch", 3, true, true, UNITSTATE::PUNCH, 1.8f},
        {"3 m without the dash: a punch in place", 3, false, false, UNITSTATE::PUNCH, 3.f},
        {"1 m: a punch in place", 1.2f, true, false, UNITSTATE::PUNCH, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest calls SetUp once per test, so each case tears the world down and builds it again;
        // otherwise the enemy and the combat state of the case before would remain.
        TearDown();
        SetUp();
        SpawnPlayer();
        SpawnEnemy(c.distance);
        combat->canSlashToAttack = c.canSlash;
        Press("Punch");
        Frames(1);
        // Checked one frame after the press, while the approach is still under way; a punch in
        // place never sets the flag.
        EXPECT_EQ(move->isMovingTowardsTarget, c.moves);
        EXPECT_EQ(combat->currentTarget.get(), enemy->transform());
        ASSERT_TRUE(Until([&] { return State() == c.attack; }, 3));
        // A run stops within two physics steps at run speed (0.12 m each) of the distance.
        EXPECT_NEAR(DistanceToEnemy(), c.endDistance, c.moves && c.attack == UNITSTATE::ATTACK ? 0.25f : 0.05f);
        EXPECT_FALSE(move->isMovingTowardsTarget);
        EXPECT_FALSE(move->isSlashingTowardsTarget);
    }
}

TEST_F(PlayerCombatTest, AHeldBlockStopsBlowsFromWithinTenDegreesOfTheFacing) {
    struct Case {
        const char* name;
        float turn;  // degrees the player looks away from the enemy
        bool fromBehind;
        const char* blow;
        bool blocked;
    } cases[] = {
        {"facing within 10 degrees", 5, false, "EnemyJab_DC", true},
        {"15 degrees off", 15, false, "EnemyJab_DC", false},
        {"15 degrees off, blocking from behind", 15, true, "EnemyJab_DC", true},
        {"an unblockable blow", 5, false, "TestOverride_DC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SpawnPlayer();
        SpawnEnemy(1.2f);
        combat->blockAttacksFromBehind = c.fromBehind;
        // The enemy stands straight ahead on +z, so the yaw given to the player is exactly the
        // angle between the facing and the enemy.
        player->transform()->SetRotation(engine::Quaternion(glm::radians(engine::Vector3(0, c.turn, 0))));
        Hold("Defend", true);
        Frames(2);
        ASSERT_EQ(State(), UNITSTATE::DEFEND);
        EXPECT_EQ(combat->isFacingTarget(enemy), c.turn < 10);
        auto* brain = enemy->GetComponent<EnemyAI>();
        // The blow is planted and its hit check called by hand, so the result does not depend on
        // when the enemy would choose to attack.
        brain->lastAttack = Blow(c.blow);
        brain->CheckForHit();
        // An unblocked blow costs 5 of the 100 points; a blocked one costs nothing and leaves the
        // player defending.
        EXPECT_EQ(Health()->CurrentHp, c.blocked ? 100 : 95);
        EXPECT_EQ(State(), c.blocked ? UNITSTATE::DEFEND : UNITSTATE::HIT);
        Hold("Defend", false);
    }
}

// Each counted jab takes 5 points. Three at 0.7 s gaps leave 85 and knock down. With 2.1 s before
// the third, all three still hurt but the count has restarted. With 0.1 s before the second, that
// one is ignored, so only two count and 90 points remain.
TEST_F(PlayerCombatTest, ThreeBlowsWithinTwoSecondsKnockDownAndTheGapRestartsTheCount) {
    struct Case {
        const char* name;
        float gaps[2];
        bool knockedDown;
        int health;  // after the three blows
    } cases[] = {
        {"0.7 s apart", {0.7f, 0.7f}, true, 85},
        {"a gap of 2.1 s before the third", {0.7f, 2.1f}, false, 85},
        {"0.1 s apart: the second is inside the grace time", {0.1f, 0.7f}, false, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SpawnPlayer();
        SpawnEnemy(1.2f);
        const DamageObject jab = Blow("TestJab_DC", enemy);
        combat->Hit(jab, false);
        for (float gap : c.gaps) {
            Seconds(gap);
            combat->Hit(jab, false);
        }
        Frames(1);
        EXPECT_EQ(Health()->CurrentHp, c.health);
        EXPECT_EQ(State() == UNITSTATE::KNOCKDOWN, c.knockedDown);
    }
}

// The times come from the report's events, not from frame counting: standing up is expected 0.5 s
// after the landing and full recovery 1.3 s after it, which leaves about 0.8 s between the two.
TEST_F(PlayerCombatTest, KnockedDownThePlayerRisesFallsAndIsUpAboutOnePointThreeSecondsAfterLanding) {
    SpawnPlayer();
    SpawnEnemy(1.2f);
    combat->Hit(Blow("TestKnockDown_DC", enemy), false);
    Frames(1);
    ASSERT_EQ(State(), UNITSTATE::KNOCKDOWN);
    Seconds(0.15f);
    // Up and away from the attacker.
    EXPECT_GT(Body()->velocity().y, 0.f);
    // The attacker is on +z, so being thrown away from it means a negative z velocity.
    EXPECT_LT(Body()->velocity().z, 0.f);
    ASSERT_TRUE(Until([&] { return State() == UNITSTATE::IDLE; }, 5));
    const double landed = EventTime("player fell");
    const double up = EventTime("player recovered");
    // EventTime gives -1 for a missing event, so this also catches a landing that was never
    // reported.
    ASSERT_GT(landed, 0);
    EXPECT_NEAR(up - landed, 1.3, 0.08);
    EXPECT_NEAR(EventTime("player stood up") - landed, 0.5, 0.05);
}

// On the ground a single jab gives only a hit reaction, so the knock-down in the first case comes
// from being airborne. The shot meets the same conditions and must still end in HIT.
TEST_F(PlayerCombatTest, BlowsInTheAirKnockDownButShootingDamageNever) {
    struct Case {
        const char* blow;
        UNITSTATE state;
    } cases[] = {{"TestJab_DC", UNITSTATE::KNOCKDOWN}, {"TestShot_DC", UNITSTATE::HIT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blow);
        TearDown();
        SetUp();
        SpawnPlayer({0, 3, 0});
        Frames(1);
        ASSERT_FALSE(move->IsGrounded());
        combat->Hit(Blow(c.blow), false);
        Frames(1);
        EXPECT_EQ(State(), c.state);
    }
}

TEST_F(PlayerCombatTest, ALethalBlowShowsNoReaction) {
    SpawnPlayer();
    // Exactly the damage of one jab, so the blow brings health to 0 with nothing to spare.
    Health()->CurrentHp = 5;
    combat->Hit(Blow("TestJab_DC", nullptr), false);
    EXPECT_EQ(Health()->CurrentHp, 0);
    EXPECT_EQ(State(), UNITSTATE::IDLE);
}

TEST_F(PlayerCombatTest, KnockDownWaitsGiveUpWhenTheBodyNeverComesDown) {
    // Floating without gravity, the rise never turns into a fall and the ground never comes:
    // both waits end after their time-out and the player gets up.
    SpawnPlayer({0, 6, 0});
    Body()->useGravity = false;
    Body()->SetVelocity({0, 0, 0});
    Frames(2);
    combat->Hit(Blow("TestKnockDown_DC", nullptr), false);
    Frames(1);
    ASSERT_EQ(State(), UNITSTATE::KNOCKDOWN);
    // Each of the two waits may last the full time-out, so half a second before twice that time
    // the player must still be down. The next check allows 3 s more for the rest of the second
    // wait and for getting up.
    EXPECT_FALSE(Until([&] { return State() == UNITSTATE::IDLE; }, 2.f * combat->knockdownWaitTimeOut - 0.5f));
    EXPECT_TRUE(Until([&] { return State() == UNITSTATE::IDLE; }, 3));
}

TEST_F(PlayerCombatTest, AKnockDownWithoutAnAttackerRisesStraightUp) {
    SpawnPlayer();
    combat->Hit(Blow("TestKnockDown_DC", nullptr), false);
    Seconds(0.1f);
    ASSERT_EQ(State(), UNITSTATE::KNOCKDOWN);
    EXPECT_GT(Body()->velocity().y, 0.f);
    // Without an attacker there is no direction to be thrown in, so the body gets no sideways
    // speed.
    EXPECT_NEAR(HorizontalSpeed(), 0.f, 1e-3f);
}

TEST_F(PlayerCombatTest, APressOnTheLastBlowOfTheChainQueuesNothing) {
    SpawnPlayer();
    SpawnEnemy(1.2f);
    // Puts the player in the middle of a chain, as if the second blow (index 1) had just landed.
    // The hit flag and the fresh attack time keep the window open, so the next press gives index
    // 2, the last blow.
    combat->attackNum = 1;
    combat->hasLastAttack = true;
    combat->lastAttack = Blow("PlayerPunch1_DC");
    combat->lastAttackTime = engine::Time::time();
    combat->targetHit = true;
    combat->stopUpdatingAttackNumberInCaseOfReady = false;
    Press("Punch");  // within the window: the third blow
    Frames(1);
    ASSERT_EQ(combat->attackNum, 2);
    ASSERT_EQ(State(), UNITSTATE::PUNCH);
    Press("Punch");
    Frames(1);
    // A press during a blow would normally be remembered for the next one; after the last blow
    // there is none, so the flag has to stay false.
    EXPECT_FALSE(combat->continuePunchCombo);
}

TEST_F(PlayerCombatTest, ARunningAttackFromTheStickWaitsFourSecondsForTheNext) {
    SpawnPlayer();
    // The wait counts from game time 0 as well.
    Until([] { return engine::Time::time() > 4.1f; }, 5);
    Stick(0, 1);
    Hold("Sprint", true);
    Seconds(0.3f);
    ASSERT_EQ(State(), UNITSTATE::RUN);
    Press("Punch");
    Frames(1);
    EXPECT_EQ(State(), UNITSTATE::ATTACK);
    // Kept to show later that the second press started no running attack: the stored time must
    // still be this one.
    const float first = combat->lastRunningAttakTime;
    ASSERT_TRUE(Until([&] { return State() == UNITSTATE::IDLE || State() == UNITSTATE::RUN; }, 2));
    // The press paused the stick and the sprint for a second.
    Seconds(1.1f);
    // Within 4 s the press goes through the target choice instead: a punch in place.
    ASSERT_EQ(State(), UNITSTATE::RUN);
    Press("Punch");
    Frames(1);
    EXPECT_EQ(State(), UNITSTATE::PUNCH);
    EXPECT_EQ(combat->lastRunningAttakTime, first);
    Hold("Sprint", false);
    Stick(0, 0);
}

TEST_F(PlayerCombatTest, DeathStopsTheKnockDownAndEveryPendingReady) {
    SpawnPlayer();
    combat->Hit(Blow("TestJab_DC"), false);
    ASSERT_EQ(State(), UNITSTATE::HIT);
    combat->Death();
    // Much longer than a hit reaction lasts, so a Ready that was still pending would have changed
    // the state by now.
    Seconds(1);
    EXPECT_EQ(State(), UNITSTATE::HIT);  // the "Ready" after the reaction never came
    EXPECT_TRUE(combat->isDead);
    Press("Punch");
    Frames(1);
    EXPECT_EQ(State(), UNITSTATE::HIT);
}
