#pragma once
// The player character template of assets/ in a small gameplay set-up: the scene managers
// the mode controller talks to, a real preference file, and stand-ins (derived from the real
// classes) for the controllers whose behaviour comes with other subsystems, so the calls the
// mode controller makes can be seen.
#include "core/base/CoroutineExtensions.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/flow/GameController.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "missions/UIController.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerFlyingController.hpp"
#include "player/PlayerMovement.hpp"
#include "player/PlayerRagdollController.hpp"
#include "population/CreateAI.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace modestest {

// Every call the stand-ins get, in order.
std::vector<std::string>& Calls();

class ModeProbeMovement : public PlayerMovement {
    SKY_COMPONENT(ModeProbeMovement, PlayerMovement)
public:
    void PreDisable() override {
        Calls().push_back("movement.PreDisable");
        PlayerMovement::PreDisable();
    }
};

class ModeProbeCombat : public PlayerCombat {
    SKY_COMPONENT(ModeProbeCombat, PlayerCombat)
public:
    void Death() override { Calls().push_back("combat.Death"); }
};

class ModeProbeFlying : public PlayerFlyingController {
    SKY_COMPONENT(ModeProbeFlying, PlayerFlyingController)
public:
    void Death() override { Calls().push_back("flying.Death"); }
};

class ModeProbeRagdoll : public PlayerRagdollController {
    SKY_COMPONENT(ModeProbeRagdoll, PlayerRagdollController)
public:
    void EnableDeathFinalRagdoll() override { Calls().push_back("ragdoll.EnableDeathFinalRagdoll"); }
};

class ModeProbePanel : public UIController {
    SKY_COMPONENT(ModeProbePanel, UIController)
public:
    // Records the player state the display finds when asked.
    void TurnControlsPanelOnOff() override {
        GameObjectsContainer* scene = GameObjectsContainer::Instance();
        const int state = scene ? static_cast<int>(scene->CurrentPlayer().State()) : -1;
        Calls().push_back("panel." + std::to_string(state));
    }
};

// Counts the applications of the layer request (each one sets root motion once).
class ModeProbeController : public PlayerAdvanceController {
    SKY_COMPONENT(ModeProbeController, PlayerAdvanceController)
public:
    int rootMotionWrites = 0;
    void SetApplyRootMotion(bool value) override {
        ++rootMotionWrites;
        PlayerAdvanceController::SetApplyRootMotion(value);
    }
};

class PlayerAdvanceTest : public ::testing::Test {
protected:
    engine::GameObject* managers = nullptr;
    engine::GameObject* player = nullptr;
    engine::GameObject* deathPanel = nullptr;
    PlayerCharacterScriptsContainer* registry = nullptr;
    PlayerAdvanceController* mode = nullptr;
    std::filesystem::path dir;

    void SetUp() override;
    void TearDown() override;

    // The managers of the gameplay scene that the mode controller reaches; `withFlow` adds
    // the game-flow controller (it loads the open-world level when it starts).
    void BuildManagers(bool withFlow);
    // The player template with the stand-ins swapped in; `probeController` swaps the mode
    // controller too.
    void SpawnPlayer(bool probeController = false);

    engine::Animator* Anim() const { return registry->animator.get(); }
    engine::Rigidbody* Body() const { return registry->_rigidBody.get(); }
    HealthSystem* Health() const { return registry->healthSystem.get(); }
    static CurrentPlayerStateEnum State() { return GameObjectsContainer::Instance()->CurrentPlayer().State(); }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }
    static int Count(const std::string& call);
};

}  // namespace modestest
