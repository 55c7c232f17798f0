#pragma once
// Shared set-up for the unit-model tests: a clean runtime on the player fixtures and
// small stand-ins for the controllers the hub and the health report to. The stand-ins
// derive from the real classes, so the hub finds them exactly as it finds the real ones.
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "player/Combo.hpp"
#include "player/DamageObject.hpp"
#include "player/EnemyAI.hpp"
#include "player/IDamagable.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unittest {

// Writes every call it gets, in order, to one journal per test.
std::vector<std::string>& Journal();

class ProbeEnemy : public EnemyAI {
    SKY_COMPONENT(ProbeEnemy, EnemyAI)
public:
    void CheckForHit() override { Journal().push_back("enemy.CheckForHit"); }
    void Ready() override { Journal().push_back("enemy.Ready"); }
    void StealthDeathCallBack() override { Journal().push_back("enemy.StealthDeathCallBack"); }
};

class ProbeCombat : public PlayerCombat {
    SKY_COMPONENT(ProbeCombat, PlayerCombat)
public:
    void CheckForHit() override { Journal().push_back("combat.CheckForHit"); }
    void Ready() override { Journal().push_back("combat.Ready"); }
};

class ProbeMode : public PlayerAdvanceController {
    SKY_COMPONENT(ProbeMode, PlayerAdvanceController)
public:
    void Death(bool byPlayer) override {
        Journal().push_back(name() + std::string(".Death:") + (byPlayer ? "player" : "other"));
    }
    void SetApplyRootMotion(bool value) override {
        Journal().push_back(std::string("mode.RootMotion:") + (value ? "on" : "off"));
    }
};

// Bound to a health's death event in the fighter template.
class DeathCounter : public engine::Component {
    SKY_COMPONENT(DeathCounter, engine::Component)
public:
    int deaths = 0;
    void Died() { ++deaths; }
};

// Any other component with a "Ready" operation, as a non-player's movement has.
class ReadyListener : public engine::Component {
    SKY_COMPONENT(ReadyListener, engine::Component)
public:
    int readies = 0;
    void Ready() { ++readies; }
};

// A practice target: takes the blow's damage through its health and remembers the blow.
class TrainingTarget : public engine::Component, public IDamagable<DamageObject> {
    SKY_COMPONENT(TrainingTarget, engine::Component)
public:
    int hits = 0;
    int lastDamage = 0;
    std::string lastSfx;
    engine::Ref<engine::GameObject> lastInflictor;
    void Hit(const DamageObject& DO, bool isDamageByPlayer) override;
};

// Swings the blows of its combos with a box test in front of itself, as the fighters do.
class TestAttacker : public engine::Component {
    SKY_COMPONENT(TestAttacker, engine::Component)
public:
    std::vector<Combo> combos;
    // Returns how many targets took the blow.
    int Strike(DamageObject& blow);
};

class UnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        engine::Log::ResetCounts();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/player"));
        Journal().clear();
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }
    static std::vector<std::string> Only(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& s : Journal())
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }
};

}  // namespace unittest
