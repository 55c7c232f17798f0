#pragma once
// The player character template of assets/ on a real Bullet ground, with the managers its
// movement and combat read, driven through the input hub as the touch kit would. The asset
// root is a scratch folder that links the game's assets and adds a few test blows.
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerMovement.hpp"
#include "player/UnitState.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace onfoot {

// A blow of a data asset, struck by `inflictor`.
DamageObject Blow(const char* asset, engine::GameObject* inflictor = nullptr);

class OnFootTest : public ::testing::Test {
protected:
    std::filesystem::path root;
    engine::GameObject* player = nullptr;
    PlayerCharacterScriptsContainer* registry = nullptr;
    PlayerMovement* move = nullptr;
    PlayerCombat* combat = nullptr;

    void SetUp() override;
    void TearDown() override;

    // A static box (a floor, a roof, a wall) on the Default layer.
    engine::GameObject* Box(const std::string& name, engine::Vector3 position, engine::Vector3 scale);
    // The player template at `at`, facing +z; the first second's input pause is skipped.
    void SpawnPlayer(engine::Vector3 at = {0, 0, 0});
    engine::GameObject* SpawnAt(const std::string& templ, engine::Vector3 at, float yaw = 0);

    engine::Rigidbody* Body() const { return registry->_rigidBody.get(); }
    HealthSystem* Health() const { return registry->healthSystem.get(); }
    UNITSTATE State() const { return registry->unitState->currentState; }
    engine::Vector3 Position() const { return player->transform()->position(); }
    float HorizontalSpeed() const;

    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    // Frames until `done` holds or `limit` seconds of game time have passed; true when it held.
    static bool Until(const std::function<bool()>& done, float limit);
    static void Stick(float x, float y) {
        engine::Input::SetAxis("Horizontal", x);
        engine::Input::SetAxis("Vertical", y);
    }
    static void Press(const std::string& button) { engine::Input::PressButton(button); }
    static void Hold(const std::string& button, bool held) { engine::Input::SetButton(button, held); }
};

}  // namespace onfoot
