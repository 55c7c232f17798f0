// Enemy waves, the wave trigger, the kill box and the player spawn point, with the game's
// arena template and the player template on a real Bullet ground.
#include "OnFootTestSupport.hpp"

#include "core/base/Extensions.hpp"
#include "core/settings/GlobalGameSettings.hpp"
#include "engine/SceneManager.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "player/AreaColliderTrigger.hpp"
#include "player/EnemyAI.hpp"
#include "player/EnemyActions.hpp"
#include "player/EnemyManager.hpp"
#include "player/EnemyWaveSystem.hpp"
#include "player/KillBox.hpp"
#include "player/PlayerSpawnPoint.hpp"

using namespace onfoot;

namespace {

class EnemyWavesTest : public OnFootTest {
protected:
    engine::GameObject* arena = nullptr;
    EnemyWaveSystem* waves = nullptr;

    void SpawnArena(engine::Vector3 at = {0, 0, 0}) {
        arena = SpawnAt("WaveArena", at);
        ASSERT_NE(arena, nullptr);
        waves = arena->GetComponent<EnemyWaveSystem>();
        ASSERT_NE(waves, nullptr);
        Frames(1);
    }
    engine::GameObject* Child(const std::string& name) const {
        engine::Transform* t = arena->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    }
    // Killed the way a fight kills: its health runs out and its fighting body dies.
    void Kill(const std::string& name) {
        engine::GameObject* e = Child(name);
        ASSERT_NE(e, nullptr) << name;
        ASSERT_TRUE(e->activeInHierarchy()) << name;
        e->GetComponent<EnemyAI>()->Init();
        e->GetComponent<HealthSystem>()->SubstractHealth(1000, true);
        Frames(1);
    }
    int ErrorsLogged(const std::string& text) const {
        int n = 0;
        for (const std::string& m : errors)
            if (m == text) ++n;
        return n;
    }
    void SetUp() override {
        OnFootTest::SetUp();
        engine::Log::SetSink([this](bool error, std::string_view m) {
            if (error) errors.emplace_back(m);
        });
    }
    void TearDown() override {
        engine::Log::SetSink({});
        OnFootTest::TearDown();
    }
    std::vector<std::string> errors;
};

TEST_F(EnemyWavesTest, WavesRunInTurnAndTheClearedWavesGateStartsTheNext) {
    SpawnPlayer({0, 0, 0});
    SpawnArena();
    // Only the first wave and its gate are on; the gate is no trigger yet.
    EXPECT_TRUE(Child("Wave1Enemy1")->activeSelf());
    EXPECT_TRUE(Child("Wave1Enemy2")->activeSelf());
    EXPECT_FALSE(Child("Wave2Enemy1")->activeSelf());
    EXPECT_FALSE(Child("Wave2Enemy2")->activeSelf());
    EXPECT_TRUE(Child("Wave1Gate")->activeSelf());
    EXPECT_FALSE(Child("Wave2Gate")->activeSelf());
    EXPECT_FALSE(Child("Wave1Gate")->GetComponent<engine::BoxCollider>()->enabled());

    // A death outside the current wave does not count.
    Kill("Wave1Enemy1");
    EXPECT_EQ(waves->currentWave, 0);
    EXPECT_EQ(waves->EnemyWaves[0].EnemyList.size(), 1u);
    Kill("Wave1Enemy2");
    EXPECT_EQ(waves->currentWave, 1);
    // The cleared wave's gate is now the trigger of the next; the next gate shows; its
    // enemies wait for the player.
    engine::GameObject* gate = Child("Wave1Gate");
    auto* box = gate->GetComponent<engine::BoxCollider>();
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(box->isTrigger);
    ASSERT_NE(gate->GetComponent<AreaColliderTrigger>(), nullptr);
    EXPECT_EQ(gate->GetComponent<AreaColliderTrigger>()->EnemyWaveSystem.get(), waves);
    EXPECT_TRUE(Child("Wave2Gate")->activeSelf());
    EXPECT_FALSE(Child("Wave2Enemy1")->activeSelf());

    // The player walks into the gate: wave 2 comes on and the gate goes.
    TransformExtensions::PlacePlayer(player->transform(), {0, 0.1f, 10});
    Frames(3);
    EXPECT_TRUE(Child("Wave2Enemy1")->activeSelf());
    EXPECT_TRUE(Child("Wave2Enemy2")->activeSelf());
    EXPECT_EQ(Child("Wave1Gate"), nullptr);

    // The last wave makes no trigger; the completion is logged 0.1 s later, once.
    Kill("Wave2Enemy1");
    Kill("Wave2Enemy2");
    EXPECT_EQ(waves->currentWave, 2);
    EXPECT_TRUE(waves->allWavesCompleted());
    EXPECT_EQ(Child("Wave2Gate")->GetComponent<AreaColliderTrigger>(), nullptr);
    EXPECT_EQ(ErrorsLogged("allWavesCompleted"), 0);
    Seconds(0.15f);
    EXPECT_EQ(ErrorsLogged("allWavesCompleted"), 1);
    // Later deaths change nothing.
    EnemyActions::OnUnitDestroy().Invoke(player);
    Seconds(0.2f);
    EXPECT_EQ(ErrorsLogged("allWavesCompleted"), 1);
}

TEST_F(EnemyWavesTest, OnlyThePlayerOpensAGateAndTheAttackSlotsFollowTheSystem) {
    SpawnPlayer({0, 0, -20});
    EXPECT_EQ(EnemyManager::MaxEnemyAttacking(), 3);
    SpawnArena();
    waves->MaxAttackers = 5;
    EXPECT_EQ(EnemyManager::MaxEnemyAttacking(), 5);
    Kill("Wave1Enemy1");
    Kill("Wave1Enemy2");
    // A body without the player's tag walks through the gate: nothing starts, the gate stays.
    engine::GameObject* crate = Box("Crate", {0, 1, 10}, {0.5f, 0.5f, 0.5f});
    crate->AddComponent<engine::Rigidbody>();
    Frames(5);
    EXPECT_NE(Child("Wave1Gate"), nullptr);
    EXPECT_FALSE(Child("Wave2Enemy1")->activeSelf());
    engine::Destroy(arena);
    Frames(1);
    EXPECT_EQ(EnemyManager::MaxEnemyAttacking(), 3);
}

TEST_F(EnemyWavesTest, ASystemWithoutWavesDoesNothingAndAMissingEntryStillCompletes) {
    // Without waves: nothing at start, and a death starts no completion (the current wave,
    // 0, is not below the number of waves, 0).
    engine::GameObject* empty = engine::Runtime::Get().CreateObject("EmptyWaves");
    auto* none = empty->AddComponent<EnemyWaveSystem>();
    Frames(1);
    EXPECT_TRUE(none->allWavesCompleted());
    EnemyActions::OnUnitDestroy().Invoke(empty);
    Seconds(0.3f);
    EXPECT_EQ(ErrorsLogged("allWavesCompleted"), 0);
    EXPECT_EQ(none->currentWave, 0);

    // A wave whose list names an enemy that is gone: it is dropped at start-up.
    engine::GameObject* gone = engine::Runtime::Get().CreateObject("Gone");
    engine::GameObject* real = SpawnAt("CombatEnemy", {0, 0, 5});
    engine::GameObject* holder = engine::Runtime::Get().CreateObject("Waves");
    holder->SetActive(false);
    auto* one = holder->AddComponent<EnemyWaveSystem>();
    EnemyWave wave;
    wave.EnemyList = {gone, real};
    one->EnemyWaves = {wave};
    engine::Destroy(gone);
    Frames(1);
    holder->SetActive(true);
    Frames(1);
    EXPECT_EQ(one->EnemyWaves[0].EnemyList.size(), 1u);
    EXPECT_TRUE(real->activeSelf());
    real->GetComponent<EnemyAI>()->Init();
    real->GetComponent<HealthSystem>()->SubstractHealth(1000, true);
    Seconds(0.15f);
    EXPECT_EQ(one->currentWave, 1);
    EXPECT_EQ(ErrorsLogged("allWavesCompleted"), 1);
}

TEST_F(EnemyWavesTest, KillBoxDestroysWhatFallsInButNeverThePlayer) {
    SpawnPlayer({0, 0, 0});
    struct Case {
        bool restartOnPlayer;
        bool spawnPoint;
        bool expectRestart;
    } cases[] = {
        {false, true, false},  // put back at the spawn point
        {false, false, true},  // no spawn point: the scene restarts
        {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.restartOnPlayer << c.spawnPoint);
        engine::GameObject* volume = engine::Runtime::Get().CreateObject("KillVolume");
        volume->transform()->SetPosition({30, 1, 0});
        auto* trigger = volume->AddComponent<engine::BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = {4, 2, 4};
        auto* box = volume->AddComponent<KillBox>();
        box->RestartOnPlayerKill = c.restartOnPlayer;
        engine::GameObject* spawn = nullptr;
        if (c.spawnPoint) {
            spawn = engine::Runtime::Get().CreateObject("Spawn");
            spawn->transform()->SetPosition({-5, 0.1f, 3});
            spawn->AddComponent<PlayerSpawnPoint>();
        }
        engine::Report::Clear();
        TransformExtensions::PlacePlayer(player->transform(), {30, 0.5f, 0});
        Frames(3);
        ASSERT_FALSE(player->IsDestroying());
        const engine::Json report = engine::Report::Build();
        bool restarted = false;
        for (const auto& e : report["events"]) restarted = restarted || e["what"] == "level restarted";
        EXPECT_EQ(restarted, c.expectRestart);
        if (c.spawnPoint && !c.expectRestart) {
            EXPECT_NEAR(player->transform()->position().x, -5, 0.5f);
        }
        engine::Destroy(volume);
        if (spawn) engine::Destroy(spawn);
        TransformExtensions::PlacePlayer(player->transform(), {0, 0, 0});
        Frames(2);
    }

    // Both flags off: an enemy (or anything else) that enters is destroyed, nothing reloads.
    engine::GameObject* volume = engine::Runtime::Get().CreateObject("KillVolume");
    volume->transform()->SetPosition({-30, 1, 0});
    auto* trigger = volume->AddComponent<engine::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {4, 2, 4};
    volume->AddComponent<KillBox>();
    engine::GameObject* enemy = SpawnAt("CombatEnemy", {-30, 0.2f, 0});
    engine::Ref<engine::GameObject> watch(enemy);
    engine::Report::Clear();
    Frames(3);
    EXPECT_FALSE(watch);
    const engine::Json report = engine::Report::Build();
    for (const auto& e : report["events"]) EXPECT_NE(e["what"], "level restarted");
}

TEST_F(EnemyWavesTest, SpawnPointPrefersTheGloballyChosenTemplate) {
    struct Case {
        const char* global;
        const char* own;
        const char* expected;  // template name of the object made, or null
    } cases[] = {{"CombatEnemy", "TestEnemy", "CombatEnemy"}, {"", "TestEnemy", "TestEnemy"}, {"", "", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none");
        GlobalGameSettings::Player1Prefab.name = c.global;
        engine::Report::Clear();
        engine::GameObject* holder = engine::Runtime::Get().CreateObject("SpawnHolder");
        holder->SetActive(false);
        holder->transform()->SetPosition({7, 0, 7});
        holder->AddComponent<PlayerSpawnPoint>()->defaultPlayerPrefab.name = c.own;
        holder->SetActive(true);
        const engine::Json events = engine::Report::Build()["events"];
        std::string made;
        for (const auto& e : events)
            if (e["what"] == "player spawned") made = e["detail"]["template"];
        EXPECT_EQ(made, c.expected ? c.expected : "");
        if (c.expected) {
            engine::GameObject* spawned = engine::GameObject::Find(c.expected);
            ASSERT_NE(spawned, nullptr);
            EXPECT_NEAR(spawned->transform()->position().x, 7, 1e-4);
            engine::Destroy(spawned);
        }
        engine::Destroy(holder);
        Frames(1);
    }
    GlobalGameSettings::Player1Prefab.name.clear();
}

}  // namespace
