// The character brain on the game's own templates: which parts each behaviour runs, a behaviour
// set while inactive, the senses by identity and with the attack slots full, the throttle of
// wake-ups, a lethal hit that must not revive the body, the death's kill report and removal, the
// gadget roll, the bump reaction and turning that keeps a whole rotation.
#include "NpcTestSupport.hpp"

#include "engine/Time.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/UnitAnimator.hpp"
#include "population/AIShootingController.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/PoliceChaseController.hpp"

#include <cmath>

using namespace npc;

namespace {
using NpcBrainTest = NpcTest;
// Both characters are woken into the same Shooting state, so what sets them apart when the star
// falls is that only the officer stands in the chase's list of police. The gangster is the
// control: a stand-down that reached anyone who is shooting would fail on it.
TEST_F(NpcBrainTest, WhenTheLastStarFallsChasingOfficersGiveUpAndOthersKeepFighting) {
    auto* chase = managers->GetComponent<PoliceChaseController>();
    chase->OnKillCallBack(3);  // one star
    ASSERT_EQ(chase->currentStars, 1);
    engine::GameObject* officer = Spawn("PoliceOfficer", {4, 0, 0});
    engine::GameObject* gangster = Spawn("Gangster", {8, 0, 0});
    Frames(2);
    for (engine::GameObject* go : {officer, gangster}) {
        // Randomising is turned off before the wake-up, so both bodies start the fight with fixed
        // values.
        Parts(go)->enemyAI->randomizeValues = false;
        Brain(go)->AwakeSenses(false, player);
        ASSERT_EQ(Brain(go)->currentAIBehavior, AIBehavior::Shooting);
    }
    // The test spawned this officer itself, so it enters him in the chase's list by hand.
    chase->policeMenInstancedList.emplace_back(officer);

    // The star is checked twice against the same kill: after 30 seconds it must stay, and after 30
    // + 31 = 61 seconds it must be gone. The clock running on is not enough; CheckToRemoveStar is
    // called by hand to make the decision at each point.
    Seconds(30.f);
    chase->CheckToRemoveStar();
    EXPECT_EQ(Brain(officer)->currentAIBehavior, AIBehavior::Shooting) << "the star still stands";
    Seconds(31.f);
    chase->CheckToRemoveStar();
    ASSERT_EQ(chase->currentStars, 0);
    EXPECT_EQ(Brain(officer)->currentAIBehavior, AIBehavior::Wandering);
    // Going back to Wandering is only half of standing down. The body must also let go of the
    // player as its target.
    EXPECT_EQ(Parts(officer)->enemyAI->target.get(), nullptr);
    EXPECT_EQ(Brain(gangster)->currentAIBehavior, AIBehavior::Shooting) << "only the police stand down";
    EXPECT_EQ(Count("police stood down"), 1);
}

}  // namespace

// One gangster goes through all six rows in turn, so a row also proves that the switches of the
// row before were undone. Driving, for example, makes the body kinematic and turns its capsule
// off, and Wandering right after it must bring back a moving body with its capsule on.
TEST_F(NpcBrainTest, EachBehaviourRunsItsOwnParts) {
    engine::GameObject* go = Spawn("Gangster", {0, 0, 0});
    Frames(2);
    AIAdvanceController* brain = Brain(go);
    AICharacterScriptsContainer* parts = Parts(go);
    struct Case {
        AIBehavior behaviour;
        bool walks, fights, guns, culled, kinematic, capsule, rootMotion, keptFar;
    } cases[] = {
        {AIBehavior::Fighting, false, true, false, true, false, true, true, false},
        {AIBehavior::Shooting, false, true, true, true, false, true, false, false},
        {AIBehavior::Idle, false, true, true, true, false, true, false, false},
        {AIBehavior::Driving, false, false, false, false, true, false, false, false},
        {AIBehavior::Wandering, true, false, false, true, false, true, false, false},
        {AIBehavior::Petrolling, false, true, true, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.behaviour));
        brain->SetCurrentAIBehavior(c.behaviour);
        EXPECT_EQ(parts->aICharacterMovementController->enabled(), c.walks);
        EXPECT_EQ(parts->enemyAI->enabled(), c.fights);
        // One column covers both the visible guns and the shooting component: they have to go on
        // and off together.
        EXPECT_EQ(parts->gunsParentTransform->gameObject()->activeSelf(), c.guns);
        EXPECT_EQ(parts->aIShootingController->enabled(), c.guns);
        EXPECT_EQ(parts->distanceFromPlayerController->enabled(), c.culled);
        EXPECT_EQ(parts->_rigidBody->isKinematic, c.kinematic);
        EXPECT_EQ(parts->capsuleCollider->enabled(), c.capsule);
        EXPECT_EQ(parts->animator->applyRootMotion, c.rootMotion);
        // Patrolling is the one row that sets this flag, and its distance component stays enabled
        // as well: the component still runs but is told not to disable the character for being far
        // off.
        EXPECT_EQ(parts->distanceFromPlayerController->dontDisableWhenOutOfDistance, c.keptFar);
    }
    // A pedestrian cannot shoot: patrolling keeps its hands empty.
    engine::GameObject* walker = Spawn("Pedestrian", {5, 0, 0});
    // Two frames pass before the behaviour is set, so that the new character has run its own
    // start.
    Frames(2);
    Brain(walker)->SetCurrentAIBehavior(AIBehavior::Petrolling);
    EXPECT_FALSE(Parts(walker)->enemyAI->combatWeaponAttackFlag);
    // The pedestrian has no shooting component at all, so code that switches behaviours must check
    // for it before use. Its fighting part is still enabled by patrolling.
    EXPECT_EQ(Parts(walker)->aIShootingController.get(), nullptr);
    EXPECT_TRUE(Parts(walker)->enemyAI->enabled());
}

// A behaviour chosen while the object is inactive is stored and flagged as pending. The test
// follows that flag from the request, through the activation that leaves the old parts running, to
// the frame that applies it and clears it.
TEST_F(NpcBrainTest, ABehaviourSetWhileInactiveWaitsForTheFirstFrameAfterActivation) {
    engine::GameObject* go = Spawn("Pedestrian", {0, 0, 0});
    // Near enough that the fight is not given up at once.
    player->transform()->SetPosition({0, 0, -3});
    Frames(2);
    AIAdvanceController* brain = Brain(go);
    go->SetActive(false);
    brain->SetCurrentAIBehavior(AIBehavior::Fighting);
    EXPECT_TRUE(brain->applyCurrentAIBehaviorTemp);
    go->SetActive(true);
    // Enabling alone does not apply it...
    EXPECT_FALSE(Parts(go)->enemyAI->enabled());
    // Until that frame the character still runs the walking part of its former behaviour, so code
    // that activates it cannot count on the new parts in the same frame.
    EXPECT_TRUE(Parts(go)->aICharacterMovementController->enabled());
    // ... the first frame does.
    Frames(1);
    EXPECT_FALSE(brain->applyCurrentAIBehaviorTemp);
    EXPECT_TRUE(Parts(go)->enemyAI->enabled());
    EXPECT_FALSE(Parts(go)->aICharacterMovementController->enabled());
}

// The first argument of AwakeSenses tells a hit on the character itself from a mere alert, and for
// a pedestrian it decides everything: hit, it fights back and sees 40 m; alerted, it keeps
// Wandering but runs, with a sight of 10 m. Gangster and officer start shooting on an alert alone,
// with 40 m and 200 m.
TEST_F(NpcBrainTest, SensesWakeByIdentity) {
    struct Case {
        const char* templ;
        bool hitItself;
        AIBehavior then;
        bool runs;
        float sight;
    } cases[] = {
        {"Pedestrian", true, AIBehavior::Fighting, false, 40.f},
        {"Pedestrian", false, AIBehavior::Wandering, true, 10.f},
        {"Gangster", false, AIBehavior::Shooting, false, 40.f},
        {"PoliceOfficer", false, AIBehavior::Shooting, false, 200.f},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + (c.hitItself ? " hit" : " alerted"));
        engine::GameObject* go = Spawn(c.templ, {x += 4.f, 0, 0});
        Frames(2);
        AIAdvanceController* brain = Brain(go);
        EnemyAI* body = Parts(go)->enemyAI.get();
        body->randomizeValues = false;
        brain->AwakeSenses(c.hitItself, player);
        EXPECT_EQ(brain->currentAIBehavior, c.then);
        EXPECT_EQ(Parts(go)->aICharacterMovementController->isInDanger, c.runs);
        EXPECT_NEAR(body->sightDistance, c.sight, 1e-4);
        // The target is held in two places: the fighting part keeps the player's object and the
        // shooting part his transform. Both must be set by the one wake-up, or the character would
        // fight and aim at different things.
        if (c.then != AIBehavior::Wandering) EXPECT_EQ(body->target.get(), player);
        if (c.then == AIBehavior::Shooting) EXPECT_EQ(Parts(go)->aIShootingController->target.get(), player->transform());
    }
}

TEST_F(NpcBrainTest, WithTheSlotsFullAnAlertOnlyMakesPedestriansRun) {
    engine::GameObject* victim = Spawn("Pedestrian", {0, 0, 0});
    engine::GameObject* walker = Spawn("Pedestrian", {3, 0, 0});
    engine::GameObject* gangster = Spawn("Gangster", {-3, 0, 0});
    Frames(2);
    // Four fighters already hold or wait for the slots.
    for (int i = 0; i < 4; ++i) {
        // The fighters are empty objects: i = 0, 1 and 2 go on the attacking list and i = 3 on the
        // waiting list. These lists are static and shared by all characters, so entries left in
        // them would affect any later alert.
        engine::GameObject* busy = engine::Runtime::Get().CreateObject("Busy" + std::to_string(i));
        (i < 3 ? EnemyManager::enemiesAttackingPlayer : EnemyManager::enemiesWaitingToAttackPlayer).emplace_back(busy);
    }
    Brain(victim)->AlertNearbyEnemies(40.f, 1u << 9);
    EXPECT_EQ(Brain(gangster)->currentAIBehavior, AIBehavior::Wandering);
    EXPECT_TRUE(Parts(walker)->aICharacterMovementController->isInDanger);
    // The alerting character does not alert itself.
    EXPECT_FALSE(Parts(victim)->aICharacterMovementController->isInDanger);
    // With room in the slots the gangster is woken.
    EnemyManager::Clear();
    // The call is the same as before and only the lists have changed, which shows that the full
    // slots held the gangster back and not distance or layer.
    Brain(victim)->AlertNearbyEnemies(40.f, 1u << 9);
    EXPECT_EQ(Brain(gangster)->currentAIBehavior, AIBehavior::Shooting);
}

TEST_F(NpcBrainTest, HitsWithinTheSenseIntervalWakeOnce) {
    engine::GameObject* go = Spawn("PoliceOfficer", {0, 0, 0});
    // The clock runs for forty frames first, so the first wake-up gets a time stamp above zero
    // that the later ones can be compared with.
    Frames(40);
    AIAdvanceController* brain = Brain(go);
    brain->Hit(1.f, false, player, {0, 1, 0});
    const float first = brain->lastAISensesAwake;
    EXPECT_GT(first, 0.f);
    Seconds(0.2f);
    // This hit comes 0.2 seconds after the first and must leave the stamp alone.
    brain->Hit(1.f, false, player, {0, 1, 0});
    EXPECT_FLOAT_EQ(brain->lastAISensesAwake, first);
    Seconds(0.3f);
    // Now 0.2 + 0.3 = 0.5 seconds have passed since the first hit, but only 0.3 since the second.
    // A hit that is held back does not restart the interval, so steady fire cannot keep a
    // character from waking.
    brain->Hit(1.f, false, player, {0, 1, 0});
    EXPECT_GT(brain->lastAISensesAwake, first);
}

TEST_F(NpcBrainTest, ALethalHitCannotUndoTheDeath) {
    engine::GameObject* go = Spawn("Pedestrian", {0, 0, 0});
    Frames(40);
    AIAdvanceController* brain = Brain(go);
    AICharacterScriptsContainer* parts = Parts(go);
    // With 1 health left, the 5 damage below kills, and the same call then goes on to its wake-up,
    // which for a hit pedestrian would mean Fighting.
    parts->healthSystem->CurrentHp = 1;
    // The shot's own wake-up (a hit pedestrian fights back) comes after the death.
    brain->Hit(5.f, true, player, {0, 1, 0});
    auto expectDead = [&] {
        EXPECT_TRUE(brain->isDead);
        // A dead body reads Wandering like a living walker, but with its movement part off. Code
        // that asks whether a character lives must look at isDead, not at the behaviour.
        EXPECT_EQ(brain->currentAIBehavior, AIBehavior::Wandering);
        EXPECT_TRUE(parts->_rigidBody->isKinematic);
        EXPECT_FALSE(parts->capsuleCollider->enabled());
        EXPECT_FALSE(parts->enemyAI->enabled());
        EXPECT_FALSE(parts->aICharacterMovementController->enabled());
        EXPECT_FALSE(parts->animator->enabled());
    };
    expectDead();
    // Nothing else brings it back either: senses, behaviour changes, a second death.
    brain->AwakeSenses(true, player);
    brain->SetCurrentAIBehavior(AIBehavior::Fighting);
    brain->Death(true);
    Frames(3);
    expectDead();
    // Death was called once more above, yet the report holds a single entry: a repeated death must
    // not count again.
    EXPECT_EQ(Count("character died"), 1);
    // Only the spawner's set-up revives it.
    brain->isInitialized = false;
    // Init is run with isInitialized cleared, as for a character used anew. It has to undo each
    // part of the death, the kinematic body and the disabled capsule included, and fill the health
    // up again.
    brain->Init();
    EXPECT_FALSE(brain->isDead);
    EXPECT_FALSE(parts->_rigidBody->isKinematic);
    EXPECT_TRUE(parts->capsuleCollider->enabled());
    EXPECT_EQ(parts->healthSystem->CurrentHp, parts->healthSystem->MaxHp);
}

TEST_F(NpcBrainTest, KillsAreReportedOnceAndOnlyWhenThePlayerKilled) {
    struct Case {
        const char* templ;
        bool byPlayer;
        int kills;
    } cases[] = {{"Pedestrian", true, 1}, {"PoliceOfficer", true, 2}, {"Gangster", false, 0}};
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        PoliceChaseController* chase = PoliceChaseController::Instance();
        // The count lives in the shared chase controller and adds up. Without this reset the
        // officer's case would read 1 + 2 = 3 instead of 2.
        chase->totalKills = 0;
        engine::GameObject* go = Spawn(c.templ, {x += 50.f, 0, 0});
        Frames(2);
        Parts(go)->healthSystem->SubstractHealth(1000, c.byPlayer);
        // The second blow lands on a body that is already dead and must add nothing, so a
        // pedestrian stays at 1 and an officer at 2.
        Parts(go)->healthSystem->SubstractHealth(1000, c.byPlayer);
        EXPECT_EQ(chase->totalKills, c.kills);
    }
}

TEST_F(NpcBrainTest, TheBodyGoesTenSecondsAfterDeathAndARemovalBeforeThatIsHarmless) {
    AIContoller* population = AIContoller::Instance();
    population->currentHumans = 3;
    engine::GameObject* plain = Spawn("Pedestrian", {0, 0, 0});
    engine::GameObject* pooled = Spawn("Pedestrian", {4, 0, 0});
    Frames(2);
    DistanceFromPlayerController* culling = Parts(pooled)->distanceFromPlayerController.get();
    // This flag marks the character as one the population made, so that putting it away lowers the
    // population's count.
    culling->isAIGeneratedByCreateAI = true;
    // A Ref can be asked whether its object still exists; the plain pointer would dangle once the
    // body is destroyed.
    engine::Ref<engine::GameObject> body(plain);
    Parts(plain)->healthSystem->SubstractHealth(1000, false);
    Parts(pooled)->healthSystem->SubstractHealth(1000, false);
    // Ten seconds of game time, which the death's slow motion stretches.
    const float died = engine::Time::time();
    auto until = [](float t) {
        // The limit of 5000 frames ends the loop even if game time never gets to the wanted
        // moment, so the test fails on its checks and does not hang.
        for (int i = 0; i < 5000 && engine::Time::time() < t; ++i) Frames(1);
    };
    until(died + 9.8f);
    EXPECT_TRUE(body.IsAlive());
    // The pooled one goes back to the pool meanwhile: counted once, however often asked.
    culling->DisableAICharacter(false);
    culling->DisableAICharacter(true);
    // The count goes from 3 to 2 for the two calls together. Counting the second one too would
    // give 1, and the spawner would believe it had room for a character more than it has.
    EXPECT_EQ(population->currentHumans, 2);
    EXPECT_FALSE(pooled->activeSelf());
    until(died + 10.1f);
    EXPECT_FALSE(body.IsAlive());
    EXPECT_EQ(Count("character removed", "Pedestrian"), 1);
    // Whatever becomes of the pooled body, it was counted back once.
    EXPECT_EQ(population->currentHumans, 2);
}

TEST_F(NpcBrainTest, DeathDropsLootFromThePoolAtTheBody) {
    Spawn("WeaponEffects", {0, -50, 0});
    int dropped = 0, deaths = 0;
    for (int seed = 1; seed <= 8; ++seed) {
        // The generator is seeded anew for each death, so the rolls repeat from run to run and the
        // totals below do not change by chance.
        engine::Random::InitState(static_cast<uint64_t>(seed));
        engine::GameObject* go = Spawn("Pedestrian", {seed * 6.f, 0, 0});
        Frames(2);
        const int before = Count("loot dropped");
        Parts(go)->healthSystem->SubstractHealth(1000, true);
        ++deaths;
        // Count runs over the whole test, so it is compared with its value just before the death.
        // A death adds at most 1 here, however many pieces it drops.
        dropped += Count("loot dropped") > before;
    }
    // 69 rolls in 100 drop 0 to 3 pieces of cash: over eight deaths some drop and some do not.
    EXPECT_GT(dropped, 0);
    EXPECT_LT(dropped, deaths);
    const engine::Json report = engine::Report::Build();
    for (const auto& e : report["events"])
        if (e["what"] == "loot dropped") {
            EXPECT_EQ(e["detail"]["index"], 63);
            // Finding the text at position 0 makes this a test of the prefix, so any of the cash
            // pieces will do, whatever follows in its name.
            EXPECT_EQ(e["detail"]["loot"].get<std::string>().rfind("LootCash", 0), 0u);
        }
}

// The expected values fit a roll that divides evenly by 100 / chance in whole numbers: a chance of
// 50 gives 2, so 4 hits and 5 misses. A chance of 0 has no such divisor and must give false even
// for roll 0.
TEST_F(NpcBrainTest, GadgetRoll) {
    struct Roll {
        int chance, roll;
        bool gadget;
    } rolls[] = {{0, 0, false}, {0, 50, false}, {100, 7, true}, {100, 99, true}, {50, 4, true},
                 {50, 5, false}, {30, 3, true}, {30, 4, false}, {30, 99, true}};
    for (const Roll& r : rolls)
        EXPECT_EQ(AIAdvanceController::RollsGadget(r.chance, r.roll), r.gadget) << r.chance << " " << r.roll;
    int every30 = 0;
    for (int roll = 0; roll < 100; ++roll) every30 += AIAdvanceController::RollsGadget(30, roll);
    // For a chance of 30 the divisor is 100 / 30 = 3 in whole numbers, and 0, 3, 6 up to 99 make
    // 34 hits, not 30. The true odds are therefore a little above the number given.
    EXPECT_EQ(every30, 34);
}

TEST_F(NpcBrainTest, ABumpTurnsTheCharacterTowardItsSide) {
    engine::GameObject* go = Spawn("Pedestrian", {0, 0, 0});
    engine::GameObject* other = engine::Runtime::Get().CreateObject("Other");
    // Seen from the character at the origin, the other stands 2 m along x and 1 m along z, so more
    // to the side than ahead.
    other->transform()->SetPosition({2, 0, 1});
    Frames(2);
    AIAdvanceController* brain = Brain(go);
    engine::Animator* animator = Parts(go)->animator.get();
    // A bump is only answered from certain states. WALK is one of them and HIT, tried further
    // down, is not.
    brain->SetEnemyState(UNITSTATE::WALK);
    brain->BumpedIntoCharacter(other->transform(), 1);
    EXPECT_EQ(brain->EnemyState(), UNITSTATE::BumpedIntoCharacter);
    EXPECT_FLOAT_EQ(animator->GetFloat("HitIndex"), 12.f);
    // This is the second argument of the call, passed on to the animator unchanged.
    EXPECT_FLOAT_EQ(animator->GetFloat("HitIndexBumped"), 1.f);
    // Outside the bump states nothing happens; without a target an error line is all.
    brain->SetEnemyState(UNITSTATE::HIT);
    brain->BumpedIntoCharacter(other->transform(), 0);
    EXPECT_EQ(brain->EnemyState(), UNITSTATE::HIT);
    // The state is moved out of HIT again, so that the missing target is what stops the next bump,
    // as the added error line confirms.
    brain->SetEnemyState(UNITSTATE::IDLE);
    const int errors = engine::Log::ErrorCount();
    brain->BumpedIntoCharacter(nullptr, 0);
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 1);
    EXPECT_EQ(brain->EnemyState(), UNITSTATE::IDLE);
}

TEST_F(NpcBrainTest, TurningKeepsOnlyTheYawAsAWholeRotation) {
    engine::GameObject* go = Spawn("Pedestrian", {0, 0, 0});
    Frames(1);
    AIAdvanceController* brain = Brain(go);
    engine::Transform* t = go->transform();
    struct Case {
        engine::Quaternion start;
        engine::Vector3 direction;
        bool forced;
    } cases[] = {{engine::Euler(40, 30, 20), {1, 0, 1}, false},
                 {engine::Euler(0, 90, 0), {0, 0.5f, 1}, true},
                 {engine::Euler(70, -120, 35), {-1, 0.2f, 0}, false}};
    // The starts are mostly tilted and two directions have a height, yet the result must be a pure
    // turn about the vertical, with x and z at 0. The length matters as well: just zeroing x and z
    // of a 90 degree pitch would leave a length of about 0.71, which is no rotation.
    for (const Case& c : cases) {
        t->SetRotation(c.start);
        brain->TurnToTargetDirection(c.direction, c.forced, 3.f);
        const engine::Quaternion q = t->rotation();
        EXPECT_NEAR(glm::length(q), 1.f, 1e-5);
        EXPECT_NEAR(q.x, 0.f, 1e-5);
        EXPECT_NEAR(q.z, 0.f, 1e-5);
    }
    // Forced toward a direction, the character faces it flat.
    brain->TurnToTargetDirection(engine::Vector3(0, 3, -2), true, 3.f);
    const engine::Vector3 f = t->forward();
    EXPECT_NEAR(f.x, 0.f, 1e-4);
    EXPECT_NEAR(f.z, -1.f, 1e-4);
    // No direction: the facing stays.
    const engine::Quaternion before = t->rotation();
    // A zero vector has no heading and cannot be normalised. The rotation must stay exactly as it
    // was, which is why it is compared for equality and not within a tolerance.
    brain->TurnToTargetDirection(engine::Vector3(0, 0, 0), true, 3.f);
    EXPECT_EQ(t->rotation(), before);
}
