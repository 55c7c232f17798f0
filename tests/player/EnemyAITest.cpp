// The fighting enemy on a real Bullet ground beside the player template: distance bands, its
// combo order, the airborne rule, hit reactions, knock-down and stand-up, shots while down,
// the stealth finish and its reuse, the jitter on reuse and an empty combo list.
#include "OnFootTestSupport.hpp"
#include "player/EnemyAI.hpp"
#include "player/EnemyManager.hpp"
#include "engine/Layers.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "population/AIAdvanceController.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace onfoot;

namespace {

class EnemyAITest : public OnFootTest {
protected:
    engine::GameObject* enemyObject = nullptr;
    EnemyAI* enemy = nullptr;

    void SetUp() override {
        OnFootTest::SetUp();
        EnemyManager::Clear();
        engine::Runtime::Get().CreateObject("Time")->AddComponent<TimeManager>();
        SpawnPlayer();
    }
    void TearDown() override {
        EnemyManager::Clear();
        OnFootTest::TearDown();
    }
    // A fighting enemy `z` metres in front of the player, facing it, set up as a brain would.
    void SpawnEnemy(float z, bool randomize = false) {
        enemyObject = SpawnAt("CombatEnemy", {0, 0, z}, 180);
        ASSERT_NE(enemyObject, nullptr);
        enemy = enemyObject->GetComponent<EnemyAI>();
        enemy->randomizeValues = randomize;
        // The enemy alone: its brain, which would turn it on the player at start, stays off.
        enemyObject->GetComponent<AIAdvanceController>()->SetEnabled(false);
        // A target far beyond sight: the decisions leave the reactions under test alone.
        engine::GameObject* far = engine::Runtime::Get().CreateObject("FarMark");
        far->transform()->SetPosition({0, 0, 60});
        enemy->target = far;
        enemy->enableAI = true;
        Frames(2);
        enemy->Init();
    }
    HealthSystem* EnemyHealth() const { return enemyObject->GetComponent<HealthSystem>(); }
};

}  // namespace

TEST_F(EnemyAITest, DistanceBandsFollowTheDesignersDistances) {
    SpawnEnemy(20);
    // Without jitter, as the designer set them.
    enemy->attackRangeDistance = 1.4f;
    enemy->closeRangeDistance = 2.f;
    enemy->midRangeDistance = 3.f;
    enemy->farRangeDistance = 4.5f;
    struct Case {
        float z;
        RANGE band;
    } cases[] = {{1.0f, RANGE::ATTACKRANGE}, {1.4f, RANGE::ATTACKRANGE}, {2.5f, RANGE::CLOSERANGE},
                 {3.5f, RANGE::MIDRANGE},    {4.6f, RANGE::FARRANGE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        engine::GameObject* t = engine::Runtime::Get().CreateObject("Mark");
        t->transform()->SetPosition(enemyObject->transform()->position() + engine::Vector3(0, 5, -c.z));
        EXPECT_EQ(enemy->GetDistanceToTarget(t), c.band);
        EXPECT_NEAR(enemy->distance, c.z, 1e-3);
    }
    EXPECT_EQ(enemy->GetDistanceToTarget(nullptr), RANGE::FARRANGE);
}

TEST_F(EnemyAITest, CombosPlayInOrderAndWrapAndAJumpingTargetIsNotAttacked) {
    SpawnEnemy(1.2f);
    Combo* combo = enemy->currentCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->hitsList.size(), 3u);
    const char* expected[] = {"EnemyPunch1_DC", "EnemyPunch2_DC", "EnemyPunch3_DC", "EnemyPunch1_DC"};
    for (const char* name : expected) {
        SCOPED_TRACE(name);
        enemy->ATTACK();
        EXPECT_EQ(enemy->enemyState, UNITSTATE::ATTACK);
        EXPECT_EQ(enemy->lastAttack.damageObject_DC.name, name);
        EXPECT_EQ(enemy->lastAttack.inflictor.get(), enemyObject);
        // Ready follows after the played hit's duration.
        const float duration = enemy->lastAttack.duration();
        Seconds(duration - 0.1f);
        EXPECT_EQ(enemy->enemyState, UNITSTATE::ATTACK);
        Seconds(0.15f);
        EXPECT_EQ(enemy->enemyState, UNITSTATE::IDLE);
    }
    // The target in the middle of a jump gets no attack; the state stays as it was.
    enemy->target = player;
    move->jumpInProgress = true;
    enemy->enemyState = UNITSTATE::WALK;
    enemy->ATTACK();
    EXPECT_EQ(enemy->enemyState, UNITSTATE::WALK);
    EXPECT_EQ(combo->currentHitIndex, 1);
}

TEST_F(EnemyAITest, AnEmptyComboListIsRefusedWithOneLogLine) {
    SpawnEnemy(1.2f);
    enemy->PunchCombos.clear();
    const int errors = engine::Log::ErrorCount();
    enemy->ATTACK();
    Seconds(0.5f);  // the decisions keep asking
    EXPECT_NE(enemy->enemyState, UNITSTATE::ATTACK);
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 1);
    enemy->PunchCombos.push_back(Combo{});
    enemy->ATTACK();
    EXPECT_NE(enemy->enemyState, UNITSTATE::ATTACK);
}

TEST_F(EnemyAITest, KnockedDownEnemyStandsUpAfterItsStandUpTime) {
    SpawnEnemy(1.2f);
    enemy->KnockdownTimeout = 0.5f;
    enemy->Hit(Blow("TestKnockDown_DC", player), true);
    EXPECT_EQ(enemy->enemyState, UNITSTATE::KNOCKDOWN);
    ASSERT_TRUE(Until([&] { return enemy->enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 4.f));
    const float landed = engine::Time::time();
    ASSERT_TRUE(Until([&] { return enemy->enemyState == UNITSTATE::STANDUP; }, 4.f));
    // Half a second of sliding out, then the time on the ground.
    EXPECT_NEAR(engine::Time::time() - landed, 0.5f + 0.5f, 0.1f);
    const float up = engine::Time::time();
    ASSERT_TRUE(Until([&] { return enemy->enemyState == UNITSTATE::IDLE; }, 4.f));
    EXPECT_NEAR(engine::Time::time() - up, enemy->standUpTime, 0.05f);
}

TEST_F(EnemyAITest, AShotDuringTheKnockDownLeavesItRunningToTheEnd) {
    SpawnEnemy(1.2f);
    enemy->Hit(Blow("TestKnockDown_DC", player), true);
    Frames(3);
    ASSERT_EQ(enemy->enemyState, UNITSTATE::KNOCKDOWN);
    const int hp = EnemyHealth()->CurrentHp;
    enemyObject->GetComponent<AIAdvanceController>()->Hit(3.f, true, player, {0, 1, 0});
    EXPECT_EQ(EnemyHealth()->CurrentHp, hp - 3);
    // Not frozen: the fall, the landing and the stand-up still come.
    EXPECT_TRUE(Until([&] { return enemy->enemyState == UNITSTATE::IDLE; }, 6.f));

    // Lying, a shot is a ground hit (and the missing reaction is logged); it ends standing.
    enemy->Hit(Blow("TestKnockDown_DC", player), true);
    ASSERT_TRUE(Until([&] { return enemy->enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 4.f));
    const int errors = engine::Log::ErrorCount();
    enemyObject->GetComponent<AIAdvanceController>()->Hit(1.f, true, player, {0, 1, 0});
    EXPECT_EQ(enemy->enemyState, UNITSTATE::GROUNDHIT);
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 1);
    EXPECT_TRUE(Until([&] { return enemy->enemyState == UNITSTATE::IDLE; }, 0.8f + enemy->standUpTime + 0.2f));
}

TEST_F(EnemyAITest, BlowsOnALyingEnemyNeedAGroundAttack) {
    SpawnEnemy(1.2f);
    enemy->enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
    const int hp = EnemyHealth()->CurrentHp;
    enemy->Hit(Blow("TestJab_DC", player), true);
    EXPECT_EQ(EnemyHealth()->CurrentHp, hp);
    EXPECT_EQ(enemy->enemyState, UNITSTATE::KNOCKDOWNGROUNDED);
    // A standing enemy takes the same blow as an ordinary hit reaction.
    enemy->enemyState = UNITSTATE::IDLE;
    enemy->Hit(Blow("TestJab_DC", player), true);
    EXPECT_EQ(EnemyHealth()->CurrentHp, hp - 5);
    EXPECT_EQ(enemy->enemyState, UNITSTATE::HIT);
    Seconds(enemy->hitRecoveryTime + 0.1f);
    EXPECT_EQ(enemy->enemyState, UNITSTATE::IDLE);
}

TEST_F(EnemyAITest, StealthFinishPlacesTheEnemyInFrontAndAReusedEnemyIsFinishedAgain) {
    // Within reach: the finish places it at once.
    SpawnEnemy(1.5f);
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life);
        enemy->StealthHit(Blow("TestJab_DC", player), true);
        EXPECT_LT(engine::Time::timeScale(), 1.f);
        EXPECT_EQ(enemy->enemyState, UNITSTATE::DEATH);
        Frames(2);
        const engine::Vector3 expected = Position() + player->transform()->forward() * 1.6f;
        EXPECT_NEAR(engine::Distance(enemyObject->transform()->position(), expected), 0.f, 1e-3);
        // Finished once the hub's callback comes (here, straight away); the hold then ends.
        enemy->StealthDeathCallBack();
        Frames(2);
        EXPECT_TRUE(enemy->isDead);
        EXPECT_EQ(EnemyHealth()->CurrentHp, 0);
        // Reused: health refilled, the enemy set up again; the next finish needs a new callback.
        EnemyHealth()->Init();
        enemy->Init();
        EXPECT_FALSE(enemy->isDead);
        EXPECT_FALSE(enemy->isStealthCallBackReceived);
        EXPECT_EQ(enemy->enemyState, UNITSTATE::IDLE);
            engine::Runtime::Get().RunFrames(1);
    }
}

TEST_F(EnemyAITest, JitterIsDrawnFromTheDesignersValuesOnEveryReuse) {
    SpawnEnemy(5.f, true);
    for (int i = 0; i < 30; ++i) {
        enemy->Init();
        EXPECT_GE(enemy->walkSpeed, 1.95f * 0.8f - 1e-4f);
        EXPECT_LE(enemy->walkSpeed, 1.95f * 1.2f + 1e-4f);
        EXPECT_GE(enemy->KnockbackForce, 4.f * 0.7f - 1e-4f);
        EXPECT_LE(enemy->KnockbackForce, 4.f * 1.5f + 1e-4f);
        EXPECT_FLOAT_EQ(enemy->attackRangeDistance, 1.4f);
        EXPECT_GE(enemy->closeRangeDistance, 2.f);
        EXPECT_LE(enemy->closeRangeDistance, 2.f + 1.3f + 1e-4f);
        // The bands move together.
        EXPECT_NEAR(enemy->farRangeDistance - enemy->closeRangeDistance, 2.5f, 1e-4f);
    }
}

// The wall and drop probes of a walking step answer from the ground probe's colliders where
// they can; whatever the scene, their answers are those of their own searches at the same place.
TEST_F(EnemyAITest, WalkingProbesAnswerAsTheirOwnSearches) {
    struct Block {
        engine::Vector3 at, scale;
        float yaw;
        bool late;  // added after the enemy settled, as a wall that has just come up
    };
    struct Case {
        const char* name;
        float floor;  // height the enemy stands at
        std::vector<Block> blocks;
        bool ownCollider;  // a collider of the enemy's own on a ground layer, inside its probes
        bool stops;        // a wall or a drop ahead: it stands and backs off
    };
    std::vector<Block> tiles;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            tiles.push_back({{4.55f + 0.3f * i, 0.1f, -0.45f + 0.3f * j}, {0.3f, 0.2f, 0.3f}, 0, false});
    const Case cases[] = {
        {"open ground", 0, {}, false, false},
        {"wall touching the sphere", 0, {{{4.6f, 1, 0}, {0.3f, 2, 2}, 0, true}}, false, true},
        {"wall just clear of it", 0, {{{4.525f, 1, 0}, {0.15f, 2, 2}, 0, true}}, false, false},
        {"drop at the platform's edge", 2, {{{9.9f, 1.5f, 0}, {10.2f, 1, 4}, 0, false}}, false, true},
        {"turned platform", 2, {{{5, 1.5f, 0}, {4, 1, 4}, 30, false}}, false, false},
        {"floor of many tiles", 0.2f, tiles, false, false},
        {"own collider on a ground layer", 0, {}, true, true},
    };
    struct Placed {
        EnemyAI* ai;
        const Case* c;
        float z;
    };
    std::vector<Placed> placed;
    for (const Case& c : cases) {
        const float z = 12.f * static_cast<float>(placed.size());
        for (const Block& b : c.blocks)
            if (!b.late) Box("Block", b.at + engine::Vector3(0, 0, z), b.scale)
                             ->transform()
                             ->SetRotation(engine::Quaternion(glm::radians(engine::Vector3(0, b.yaw, 0))));
        engine::GameObject* e = SpawnAt("CombatEnemy", {5, c.floor, z}, 270);
        e->GetComponent<AIAdvanceController>()->SetEnabled(false);
        auto* ai = e->GetComponent<EnemyAI>();
        ai->randomizeValues = false;
        ai->Init();
        engine::GameObject* mark = engine::Runtime::Get().CreateObject("Mark");
        mark->transform()->SetPosition({0, c.floor, z});
        ai->target = mark;
        ai->enableAI = true;
        ai->targetSpotted = true;
        ai->enemyTactic = ENEMYTACTIC::ENGAGE;
        // Its steps are taken below, one at a time.
        ai->SetEnabled(false);
        placed.push_back({ai, &c, z});
    }
    Frames(3);
    for (const Placed& p : placed) {
        for (const Block& b : p.c->blocks)
            if (b.late) Box("Wall", b.at + engine::Vector3(0, 0, p.z), b.scale);
        if (p.c->ownCollider) {
            engine::GameObject* part = engine::Runtime::Get().CreateObject("Pad");
            part->transform()->SetParent(p.ai->transform(), false);
            part->transform()->SetLocalPosition({0, 0.9f, 0});
            part->transform()->SetLocalScale(engine::Vector3(0.2f));
            part->AddComponent<engine::BoxCollider>();
        }
    }
    // A wall beside the first enemy, switched on only after its step.
    engine::GameObject* late = Box("Wall", placed[0].ai->transform()->position() + engine::Vector3(0, 0.9f, 0),
                                   {0.2f, 0.2f, 0.2f});
    late->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    std::array<engine::Collider*, 10> found{};
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.c->name);
        EnemyAI* ai = p.ai;
        ai->Update();
        EXPECT_TRUE(ai->isGrounded);
        EXPECT_EQ(ai->enemyState, UNITSTATE::WALK);
        EXPECT_EQ(ai->isWanderingBeforeNextAttack, p.c->stops);
        // The last probe's place, searched afresh.
        const bool wall = engine::Physics::OverlapSphereNonAlloc(ai->boxPosition, 0.35f, found, ai->CollisionLayer,
                                                                 engine::QueryTriggerInteraction::Ignore) > 0;
        EXPECT_EQ(ai->wallspotted, wall);
        if (!wall) {
            const engine::Vector3 from = ai->transform()->position() + engine::Vec3::up * 0.3f +
                                         engine::Vec3::right * (0.35f * engine::SafeNormalize(ai->moveDirection).x);
            EXPECT_EQ(ai->cliffSpotted, !engine::Physics::Raycast(from, -engine::Vec3::up, 1.f, ai->CollisionLayer,
                                                                  engine::QueryTriggerInteraction::Ignore));
        }
    }
    // Outside its step the enemy searches: a wall that comes up since is seen at once.
    placed[0].ai->Update();
    late->GetComponent<engine::BoxCollider>()->SetEnabled(true);
    placed[0].ai->MoveLeft();
    EXPECT_TRUE(placed[0].ai->wallspotted);
}

// Whether the enemy's own colliders count as ground is walked once and kept: every kind of
// change to its hierarchy since gives the answer a fresh walk gives.
TEST_F(EnemyAITest, TheKeptOwnColliderAnswerFollowsEveryChangeToTheHierarchy) {
    struct Case {
        const char* what;
        bool handCollider;  // the enemy's hand starts with a collider on the ground layer
        std::function<void(engine::GameObject* hand, engine::GameObject* loose)> change;
        bool before, after;
    };
    auto rt = [] { return &engine::Runtime::Get(); };
    const Case cases[] = {
        {"collider disabled", true,
         [](engine::GameObject* h, engine::GameObject*) { h->GetComponent<engine::BoxCollider>()->SetEnabled(false); },
         true, false},
        {"layer changed", true, [](engine::GameObject* h, engine::GameObject*) { h->layer = 2; }, true, false},
        {"child reparented away", true,
         [](engine::GameObject* h, engine::GameObject*) { h->transform()->SetParent(nullptr); }, true, false},
        {"child deactivated", true, [](engine::GameObject* h, engine::GameObject*) { h->SetActive(false); }, true,
         false},
        {"object destroyed", true,
         [&](engine::GameObject* h, engine::GameObject*) {
             rt()->Destroy(h);
             Frames(1);
         },
         true, false},
        {"collider added", false,
         [](engine::GameObject* h, engine::GameObject*) { h->AddComponent<engine::BoxCollider>(); }, false, true},
        {"child with a collider reparented in", false,
         [](engine::GameObject* h, engine::GameObject* l) { l->transform()->SetParent(h->transform()); }, false, true},
        {"child made under it", false,
         [](engine::GameObject* h, engine::GameObject*) {
             engine::GameObject::Create("Finger", h)->AddComponent<engine::BoxCollider>();
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A bare enemy on its own layer, a hand below it and a loose part elsewhere, 50 m up.
        engine::GameObject* body = rt()->CreateObject("Enemy");
        body->layer = engine::Layers::NameToLayer("TransparentFX");
        body->transform()->SetPosition({0, 50, 0});
        auto* actions = body->AddComponent<EnemyActions>();
        actions->CollisionLayer = engine::Layers::GetMask({"Default"});
        engine::GameObject* hand = engine::GameObject::Create("Hand", body);
        if (c.handCollider) hand->AddComponent<engine::BoxCollider>();
        engine::GameObject* loose = rt()->CreateObject("Loose");
        loose->AddComponent<engine::BoxCollider>();
        EXPECT_EQ(actions->OwnCollidersOnGround(), c.before);
        EXPECT_EQ(actions->OwnCollidersOnGround(), c.before);  // kept
        c.change(hand, loose);
        EXPECT_EQ(actions->OwnCollidersOnGround(), c.after);
        // Another mask is another question.
        actions->CollisionLayer = engine::Layers::GetMask({"Water"});
        EXPECT_FALSE(actions->OwnCollidersOnGround());
        rt()->Destroy(body);
        rt()->Destroy(loose);
        Frames(1);
    }
}

// The floor box's bounds are kept from one step to the next: a floor that rises into the wall
// probe's sphere, whichever way, is searched for and seen as the wall a fresh search finds.
TEST_F(EnemyAITest, AKeptFloorBoxFollowsItsPoseAndSize) {
    struct Case {
        const char* what;
        std::function<void(engine::GameObject* ground, engine::BoxCollider* floor)> change;
    };
    const Case cases[] = {
        {"floor raised", [](engine::GameObject*, engine::BoxCollider* f) {
             f->transform()->SetLocalPosition(f->transform()->localPosition() + engine::Vector3(0, 0.8f, 0));
         }},
        {"its parent raised", [](engine::GameObject* g, engine::BoxCollider*) {
             g->transform()->SetPosition(g->transform()->position() + engine::Vector3(0, 0.8f, 0));
         }},
        {"floor grown", [](engine::GameObject*, engine::BoxCollider* f) { f->size = {4, 2.6f, 4}; }},
    };
    const float height = 20.f;
    std::array<engine::Collider*, 10> found{};
    float z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z += 12.f;
        engine::GameObject* ground = engine::Runtime::Get().CreateObject("Ground");
        ground->transform()->SetPosition({5, height, z});
        engine::GameObject* floorObject = engine::GameObject::Create("Floor", ground);
        floorObject->transform()->SetLocalPosition({0, -0.5f, 0});
        auto* floor = floorObject->AddComponent<engine::BoxCollider>();
        floor->size = {4, 1, 4};
        engine::GameObject* e = SpawnAt("CombatEnemy", {5, height, z}, 270);
        e->GetComponent<AIAdvanceController>()->SetEnabled(false);
        auto* ai = e->GetComponent<EnemyAI>();
        ai->randomizeValues = false;
        ai->Init();
        engine::GameObject* mark = engine::Runtime::Get().CreateObject("Mark");
        mark->transform()->SetPosition({0, height, z});
        ai->target = mark;
        ai->enableAI = true;
        ai->targetSpotted = true;
        ai->enemyTactic = ENEMYTACTIC::ENGAGE;
        ai->SetEnabled(false);
        Frames(3);
        // Held where it stands: the floor coming up does not lift it.
        ai->rb()->isKinematic = true;
        ai->Update();
        ASSERT_TRUE(ai->isGrounded);
        EXPECT_FALSE(ai->wallspotted) << "open floor";
        c.change(ground, floor);
        Frames(1);
        ai->Update();
        const bool wall = engine::Physics::OverlapSphereNonAlloc(ai->boxPosition, 0.35f, found, ai->CollisionLayer,
                                                                 engine::QueryTriggerInteraction::Ignore) > 0;
        EXPECT_TRUE(wall) << "the floor now reaches the probe";
        EXPECT_EQ(ai->wallspotted, wall);
    }
}
