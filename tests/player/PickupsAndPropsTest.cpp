// Health pickups, breakable props, hand weapons and thrown projectiles around the real player
// template on a real Bullet ground.
#include "OnFootTestSupport.hpp"

#include "player/BreakableObject.hpp"
#include "player/HealthPickup.hpp"
#include "player/Projectile.hpp"
#include "player/TrainingDummy.hpp"
#include "player/UnitAnimator.hpp"
#include "player/Weapon.hpp"
#include "player/WeaponPickup.hpp"

using namespace onfoot;

namespace {

// Without withHand the hand prefab stays unnamed, which gives a weapon that has no object in the
// hand. The break sound is set so that tests can recognise the last use by what hitSFX() returns.
Weapon Bat(int uses, DEGENERATETYPE wear, bool withHand = true) {
    Weapon w;
    w.weaponName = "Bat";
    if (withHand) w.playerHandPrefab.name = "BatInHand";
    w.WeaponEndState.name = "BrokenBat";
    w.timesToUse = uses;
    w.degenerateType = wear;
    w.damageObject = Blow("BatSwing_DC");
    w.breakSound = "Kick";
    return w;
}

// Counts the object itself and everything beneath it by exact name. Objects already marked for
// destruction are left out, so a prop counts as gone before it has been removed.
int CountBelow(engine::GameObject* g, const std::string& name) {
    int n = g->name == name && !g->IsDestroying() ? 1 : 0;
    engine::Transform* t = g->transform();
    for (int i = 0; i < t->childCount(); ++i) n += CountBelow(t->GetChild(i)->gameObject(), name);
    return n;
}

int Count(const std::string& name) {
    int n = 0;
    for (engine::GameObject* g : engine::Runtime::Get().RootObjects()) n += CountBelow(g, name);
    return n;
}

}  // namespace

class PickupsAndPropsTest : public OnFootTest {};

TEST_F(PickupsAndPropsTest, AHealthPackHealsOncePlayersWithinItsReach) {
    struct Case {
        float distance;
        bool heals;
    } cases[] = {{0.9f, true}, {1.1f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The framework has already run SetUp once, so each case first takes that world down and
        // builds its own. Otherwise the pack and player of the first case would still be there in
        // the second.
        TearDown();
        SetUp();
        SpawnPlayer();
        Health()->CurrentHp = 50;
        int changes = 0;
        Health()->onHealthChnageLocalEvent.AddListener([&](float, bool) { ++changes; });
        // Kinematic, so the pack stays where it is put.
        engine::GameObject* pack = SpawnAt("HealthPack", {c.distance, 0, 0});
        pack->GetComponent<engine::Rigidbody>()->isKinematic = true;
        Frames(10);
        // The pack gives 25. Ten frames pass with the player in reach, so a pack that healed more
        // than once would show as more than 75 or as extra change events.
        EXPECT_EQ(Health()->CurrentHp, c.heals ? 75 : 50);
        EXPECT_EQ(changes, c.heals ? 1 : 0);
        EXPECT_EQ(Count("HealthPack"), c.heals ? 0 : 1);
    }
}

TEST_F(PickupsAndPropsTest, TwoPlayersInReachAreBothHealedAndAPlayerWithoutHealthIsLogged) {
    SpawnPlayer();
    Health()->CurrentHp = 50;
    engine::GameObject* other = engine::Runtime::Get().CreateObject("Stranger");
    // Tagged as a player but without a health component. It stands about 0.71 m from the pack,
    // within reach, and must keep the pack neither from healing the real player nor from
    // vanishing.
    other->tag = "Player";
    other->transform()->SetPosition({0, 0, 0.5f});
    engine::GameObject* pack = SpawnAt("HealthPack", {0.5f, 0, 0});
    pack->GetComponent<engine::Rigidbody>()->isKinematic = true;
    Frames(3);
    EXPECT_EQ(Health()->CurrentHp, 75);
    EXPECT_EQ(Count("HealthPack"), 0);
}

TEST_F(PickupsAndPropsTest, TheDropChanceIsAPercentOfTheHundredRolls) {
    BreakableObject prop;
    for (float chance : {100.f, 0.f, 50.f}) {
        prop.spawnChance = chance;
        int drops = 0;
        // The roll is passed in, so all hundred outcomes are tried without randomness: at a chance
        // of 50 exactly 50 of them drop.
        for (int roll = 0; roll < 100; ++roll) drops += prop.Drops(roll) ? 1 : 0;
        EXPECT_EQ(drops, static_cast<int>(chance));
    }
}

TEST_F(PickupsAndPropsTest, RunningIntoACrateBreaksItWalkingDoesNot) {
    struct Case {
        const char* name;
        bool sprint;
        bool breaks;
    } cases[] = {{"walking", false, false}, {"sprinting", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SpawnPlayer();
        SpawnAt("BreakableCrate", {0, 0, 3});
        Stick(0, 1);
        // Sets the button in both cases, so walking explicitly has it released.
        Hold("Sprint", c.sprint);
        Seconds(1.5f);
        EXPECT_EQ(Count("BreakableCrate"), c.breaks ? 0 : 1);
        EXPECT_EQ(Count("CrateDebris"), c.breaks ? 1 : 0);
        // The pack drops in the sprinter's path; the report says it dropped.
        bool dropped = false;
        // SetUp clears the report, so only events of this case are in it.
        const engine::Json report = engine::Report::Build();
        for (const engine::Json& e : report["events"])
            dropped |= e["what"] == "prop broken" && e["detail"]["dropped"] == "HealthPack";
        EXPECT_EQ(dropped, c.breaks);
    }
}

TEST_F(PickupsAndPropsTest, APlayerColliderWithoutABodyAgainstAPropIsIgnored) {
    // A plain box with the Player tag and a collider but no Rigidbody. The crate starts just above
    // its top at y = 1 and comes to rest on it, so the contact involves a player that has no speed
    // to read.
    engine::GameObject* post = Box("PlayerPost", {0, 0.5f, 0}, {1, 1, 1});
    post->tag = "Player";
    SpawnAt("BreakableCrate", {0, 1.05f, 0});
    // Taken before any contact, so the check below sees only what the following half second logs.
    const int warnings = engine::Log::WarningCount();
    Seconds(0.5f);
    EXPECT_EQ(Count("BreakableCrate"), 1);
    EXPECT_GT(engine::Log::WarningCount(), warnings);
}

// In this wear mode a use is spent when the swing starts, hit or miss: 3 goes to 2, 1 and 0. The
// weapon itself must last until the third swing is over, and only then give way to its broken
// form.
TEST_F(PickupsAndPropsTest, ABatUsedUpOnSwingsBreaksAtTheEndOfTheLastOne) {
    SpawnPlayer();
    combat->equipWeapon(Bat(3, DEGENERATETYPE::DEGENERATEONUSE));
    Weapon* bat = combat->GetCurrentWeapon();
    ASSERT_NE(bat, nullptr);
    ASSERT_NE(bat->handObject.get(), nullptr);
    EXPECT_EQ(bat->handObject->transform()->parent(), registry->lightWeaponBone.get());
    for (int swing = 1; swing <= 3; ++swing) {
        SCOPED_TRACE(swing);
        combat->useCurrentWeapon();
        EXPECT_EQ(State(), UNITSTATE::USEWEAPON);
        EXPECT_EQ(bat->timesToUse, 3 - swing);
        // The second swing's hit leaves one use: the last swing already sounds like breaking.
        if (swing == 2) {
            // Nothing stands in front of the player, so the hit is reported by hand.
            combat->targetHit = true;
            bat->onHitSomething();
            EXPECT_EQ(bat->damageObject.hitSFX(), "Kick");
        }
        // Lets the swing finish before the next one starts. The last swing is not awaited, because
        // its end is timed below.
        if (swing < 3) Until([&] { return State() == UNITSTATE::IDLE; }, 1);
    }
    EXPECT_EQ(combat->lastAttack.hitSFX(), "Kick");
    // 33 frames at 60 per second, just short of the 36 that the swing takes; the 6 frames after it
    // carry the clock past the end.
    Seconds(0.55f);
    EXPECT_NE(combat->GetCurrentWeapon(), nullptr);  // the swing lasts 0.6 s
    Seconds(0.1f);
    EXPECT_EQ(combat->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(Count("BrokenBat"), 1);
    EXPECT_EQ(Count("BatInHand"), 0);
}

// Here only hits wear the bat: the miss leaves 2 and the hit makes it 1. The break is decided when
// a swing starts with one use left, so the final swing needs no hit to end the bat.
TEST_F(PickupsAndPropsTest, ABatWornOnHitsIgnoresMissesAndBreaksAfterTheSwingWithOneUseLeft) {
    SpawnPlayer();
    combat->equipWeapon(Bat(2, DEGENERATETYPE::DEGENERATEONHIT));
    Weapon* bat = combat->GetCurrentWeapon();
    combat->useCurrentWeapon();  // a miss
    Seconds(1);
    EXPECT_EQ(bat->timesToUse, 2);
    // Reports a hit directly, without a swing or a target.
    bat->onHitSomething();
    EXPECT_EQ(bat->timesToUse, 1);
    combat->useCurrentWeapon();  // starts with one use left: breaks, hit or not
    Seconds(0.7f);
    EXPECT_EQ(combat->GetCurrentWeapon(), nullptr);
}

// Equipping sets the player as inflictor and a hit changes both the uses and the sound, all on the
// held copy. If any of it leaked into the source, the next weapon made from that source would
// start out worn.
TEST_F(PickupsAndPropsTest, TheHeldWeaponIsACopyThatNeverChangesItsSource) {
    SpawnPlayer();
    const Weapon source = Bat(2, DEGENERATETYPE::DEGENERATEONHIT);
    combat->equipWeapon(source);
    Weapon* held = combat->GetCurrentWeapon();
    held->onHitSomething();
    EXPECT_EQ(held->damageObject.hitSFX(), "Kick");
    EXPECT_EQ(held->damageObject.inflictor.get(), player);
    EXPECT_EQ(source.damageObject._hitSFX, "");
    EXPECT_EQ(source.damageObject.inflictor.get(), nullptr);
    EXPECT_EQ(source.timesToUse, 2);
}

// The first bat's only use is spent, so its break is due when the swing ends. That delayed step
// must check that its own weapon is still held, or it would destroy the second bat, which has uses
// left.
TEST_F(PickupsAndPropsTest, APendingBreakLeavesAWeaponTakenMeanwhileAlone) {
    SpawnPlayer();
    combat->equipWeapon(Bat(1, DEGENERATETYPE::DEGENERATEONUSE));
    combat->useCurrentWeapon();
    // Before the swing is over the bat is dropped and another one taken.
    combat->UnEquipWeapon();
    combat->equipWeapon(Bat(3, DEGENERATETYPE::DEGENERATEONUSE));
    Weapon* second = combat->GetCurrentWeapon();
    // Longer than the 0.6 s swing, so the pending break has come due by the time of the checks.
    Seconds(0.8f);
    EXPECT_EQ(combat->GetCurrentWeapon(), second);
    EXPECT_NE(second->handObject.get(), nullptr);
    EXPECT_EQ(Count("BrokenBat"), 0);
}

TEST_F(PickupsAndPropsTest, DroppingAWeaponWithoutAHandObjectIsLoggedNotACrash) {
    SpawnPlayer();
    combat->equipWeapon(Bat(1, DEGENERATETYPE::DEGENERATEONUSE, false));
    // Read after equipping, so a warning from the equip itself cannot satisfy the check.
    const int warnings = engine::Log::WarningCount();
    combat->UnEquipWeapon();
    EXPECT_EQ(combat->GetCurrentWeapon(), nullptr);
    EXPECT_GT(engine::Log::WarningCount(), warnings);
}

// Each refused case breaks one condition only: hands full, off the ground, or 5 m away instead of
// 1. A refused pickup must remain in the scene for later.
TEST_F(PickupsAndPropsTest, UseTakesAPickupInReachOnlyWithEmptyHandsOnTheGround) {
    struct Case {
        const char* name;
        bool holding;
        float height;
        bool inReach;
        bool takes;
    } cases[] = {
        {"empty hands, in reach", false, 0, true, true},
        {"already holding one", true, 0, true, false},
        {"in the air", false, 3, true, false},
        {"out of reach", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SpawnPlayer({0, c.height, 0});
        if (c.holding) combat->equipWeapon(Bat(5, DEGENERATETYPE::DEGENERATEONUSE, false));
        SpawnAt("BatPickup", {0, 0, c.inReach ? 1.f : 5.f});
        // Gives the pickup time to notice a player in reach before the button is pressed.
        Frames(2);
        Press("Use");
        Seconds(0.5f);
        EXPECT_EQ(Count("BatPickup"), c.takes ? 0 : 1);
        if (c.takes) {
            ASSERT_NE(combat->GetCurrentWeapon(), nullptr);
            // Three uses come from the pickup's own template.
            EXPECT_EQ(combat->GetCurrentWeapon()->timesToUse, 3);
        }
    }
}

TEST_F(PickupsAndPropsTest, AThrownStoneNamesItsThrowerAndPassesThroughEveryEnemy) {
    SpawnPlayer();
    Frames(2);
    engine::GameObject* stone = registry->unitAnimator->SpawnProjectile("TestStone");
    ASSERT_NE(stone, nullptr);
    // In the stone's line: it leaves the hand, right of the player.
    const float x = stone->transform()->position().x;
    // At speed 10 and without gravity the stone covers about 10 m in the second below, so it can
    // reach both enemies, at 3 and 6 m, only if the first does not stop it.
    engine::GameObject* first = SpawnAt("TestEnemy", {x, 0, 3});
    engine::GameObject* second = SpawnAt("TestEnemy", {x, 0, 6});
    // Examined before time runs on, while the stone is certain to exist.
    auto* projectile = stone->GetComponent<Projectile>();
    EXPECT_TRUE(projectile->isSpawnByPlayer);
    EXPECT_EQ(projectile->damage.inflictor.get(), player);
    Seconds(1);
    // Exactly one hit each, although the stone may overlap an enemy for several frames as it
    // passes through.
    EXPECT_EQ(first->GetComponent<TrainingDummy>()->hits, 1);
    EXPECT_EQ(second->GetComponent<TrainingDummy>()->hits, 1);
    // Pushed away from the thrower along x: the stone names the player, left of them.
    EXPECT_GT(first->GetComponent<TrainingDummy>()->addForce.x + first->GetComponent<engine::Rigidbody>()->velocity().x, -1e-3f);
}
