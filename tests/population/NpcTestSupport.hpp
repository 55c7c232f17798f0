/*
 * Each test gets a fresh world: SetUp empties the runtime, reseeds the random numbers, points the
 * assets at their folder and builds managers, ground and player, and TearDown empties it again. A
 * test then spawns characters from templates, reaches their components through Brain and Parts,
 * and moves time on by hand with Frames or Seconds. Nothing advances between those calls, so a
 * state set by a test is seen by the next frame it runs. Count reads back what the code under test
 * reported.
 */
#pragma once
// City characters from the game's own templates on a real Bullet ground, with the managers
// they read; the player is a plain marker the characters measure against.
#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "player/EnemyAI.hpp"
#include "player/EnemyManager.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/AIContoller.hpp"
#include "population/PoliceChaseController.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace npc {

class NpcTest : public ::testing::Test {
protected:
    engine::GameObject* managers = nullptr;
    engine::GameObject* player = nullptr;

    void SetUp() override {
        // Logging stays quiet unless the environment variable NPC_LOG is set, to any value.
        engine::Log::SetQuiet(std::getenv("NPC_LOG") == nullptr);
        engine::Runtime::Get().Reset();
        engine::Log::ResetCounts();
        engine::Report::Clear();
        // The enemy list is static and outlives the fixture, so it is emptied apart from the
        // runtime.
        EnemyManager::Clear();
        // A fixed seed makes the random draws repeat from run to run.
        engine::Random::InitState(5);
        engine::Assets::SetRoot((std::filesystem::path(SKYLINE_FIXTURES_DIR) / ".." / ".." / "assets").string());
        managers = engine::Runtime::Get().CreateObject("GameManagers");
        managers->AddComponent<GameStateController>();
        managers->AddComponent<GameObjectsContainer>();
        managers->AddComponent<AIContoller>();
        managers->AddComponent<PoliceChaseController>();
        managers->AddComponent<TimeManager>();
        // Centred at -0.5 and 1 high, its top face lies at y = 0; it reaches 100 m from the origin
        // along x and z.
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        // The player the characters measure against and turn on.
        player = engine::Runtime::Get().CreateObject("Player");
        player->transform()->SetPosition({0, 0, -20});
        // The player has no HealthSystem here: a test that needs one adds it and links it in this
        // container.
        player->AddComponent<PlayerCharacterScriptsContainer>();
    }
    void TearDown() override {
        EnemyManager::Clear();
        engine::Runtime::Get().Reset();
        engine::Assets::ClearCache();
    }

    static engine::GameObject* Box(const std::string& name, engine::Vector3 position, engine::Vector3 scale) {
        engine::GameObject* box = engine::Runtime::Get().CreateObject(name);
        box->transform()->SetPosition(position);
        box->transform()->SetLocalScale(scale);
        box->AddComponent<engine::BoxCollider>();
        return box;
    }
    // The yaw is in degrees: 180 turns the character to face -z.
    static engine::GameObject* Spawn(const std::string& templ, engine::Vector3 at, float yaw = 0) {
        return engine::Assets::Instantiate(templ, at, engine::Euler(0, yaw, 0));
    }
    static AIAdvanceController* Brain(engine::GameObject* go) { return go->GetComponent<AIAdvanceController>(); }
    static AICharacterScriptsContainer* Parts(engine::GameObject* go) {
        return go->GetComponent<AICharacterScriptsContainer>();
    }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }
    // Counts 60 frames to a second and rounds to the nearest: 1.2 s gives 72.5, cut to 72 frames.
    // Without the half, a product just under a whole number would lose a frame.
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    // Report events of that name (and object, when given) since the last clear.
    static int Count(const std::string& what, const std::string& who = "") {
        int n = 0;
        const engine::Json report = engine::Report::Build();
        // With a name given, an event whose detail is absent or not an object is passed over
        // before its name is read.
        for (const auto& e : report["events"])
            if (e["what"] == what && (who.empty() || (e.contains("detail") && e["detail"].is_object() &&
                                                      e["detail"].value("name", std::string()) == who)))
                ++n;
        return n;
    }
};

}  // namespace npc
