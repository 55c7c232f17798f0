// The animation hub driven by a real animator: clip events reaching the player's
// controllers or the enemy by name, state behaviours sending "ready" and switching root
// motion, pushes through the real physics world and the renderer blink.
#include "UnitAnimatorTestSupport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Renderer.hpp"
#include "player/StateMachineFunctions.hpp"
#include "player/UnitAnimator.hpp"

#include <cmath>

using namespace unittest;
using engine::GameObject;

namespace {

GameObject* Spawn(const std::string& templ, float yaw = 0) {
    GameObject* go = engine::Assets::Instantiate(templ, engine::Vector3(0, 0, 0), engine::Euler(0, yaw, 0));
    if (go && templ == "TestHero")
        PlayerCharacterScriptsContainer::UpdatePlayerCharacterScriptContainer(
            go->GetComponent<PlayerCharacterScriptsContainer>());
    return go;
}

engine::Animator* AnimatorOf(GameObject* go) { return go->GetComponent<engine::Animator>(); }

}  // namespace

class UnitAnimatorTest : public UnitTest {};

TEST_F(UnitAnimatorTest, ClipEventsReachThePlayersControllersOrTheEnemy) {
    struct Case {
        const char* templ;
        const char* state;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"TestHero", "Strike", {"combat.CheckForHit", "combat.Ready"}},
        {"TestFighter", "Strike", {"enemy.CheckForHit", "enemy.Ready"}},
        {"TestHero", "Stealth", {}},  // the player has no enemy behaviour
        {"TestFighter", "Stealth", {"enemy.StealthDeathCallBack"}},
        {"TestHero", "Motion", {"mode.RootMotion:on", "mode.RootMotion:off"}},
        {"TestFighter", "Motion", {}},  // an enemy's root motion is its animator's own
        {"TestFighter", "Traverse", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " " + c.state);
        engine::Runtime::Get().Reset();
        Journal().clear();
        GameObject* go = Spawn(c.templ);
        ASSERT_NE(go, nullptr);
        AnimatorOf(go)->Play(c.state);
        Frames(40);
        EXPECT_EQ(Journal(), c.expect);
        EXPECT_EQ(engine::Log::WarningCount(), 0);  // every event name is a hub operation
    }
}

TEST_F(UnitAnimatorTest, AnEnemysRootMotionEventsSwitchItsAnimator) {
    GameObject* go = Spawn("TestFighter");
    engine::Animator* a = AnimatorOf(go);
    a->Play("Motion");
    Frames(4);  // 0.13 of the state: before the first event
    EXPECT_FALSE(a->applyRootMotion);
    Frames(4);  // past 0.2
    EXPECT_TRUE(a->applyRootMotion);
    Frames(12);  // past 0.6
    EXPECT_FALSE(a->applyRootMotion);
}

TEST_F(UnitAnimatorTest, HubsWithoutReceiversIgnoreTheEventsQuietly) {
    // An enemy without behaviour, no player registry anywhere: every event of every
    // state plays out without a warning and without a crash.
    GameObject* go = GameObject::Create("Bare");
    auto* a = go->AddComponent<engine::Animator>();
    a->controller = "UnitHub";
    go->AddComponent<UnitAnimator>();
    for (const char* state : {"Strike", "Stealth", "Motion", "Traverse", "Effects", "Combo", "Finish", "Bumped"}) {
        SCOPED_TRACE(state);
        a->Play(state);
        Frames(70);
    }
    EXPECT_EQ(engine::Log::WarningCount(), 1);  // the push had no body to move; said once
    EXPECT_TRUE(Journal().empty());
}

TEST_F(UnitAnimatorTest, ThePlayersThrowSpawnsTheProjectileAtTheHandFacingTheFighter) {
    GameObject* hero = Spawn("TestHero", 90);
    AnimatorOf(hero)->Play("Effects");
    GameObject* knife = nullptr;
    // Looked at in the frame of the throw: the state's push moves the hero afterwards.
    for (int f = 0; f < 40 && !knife; ++f) {
        Frames(1);
        knife = GameObject::Find("Knife");
    }
    ASSERT_NE(knife, nullptr);
    engine::Vector3 hand = hero->GetComponent<PlayerCharacterScriptsContainer>()->lightWeaponBone->position();
    EXPECT_NEAR(engine::Distance(knife->transform()->position(), hand), 0.f, 1e-4f);
    EXPECT_NEAR(knife->transform()->forward().x, 1.f, 1e-4f);

    // A non-player's throw does nothing.
    GameObject* fighter = Spawn("TestFighter");
    EXPECT_EQ(fighter->GetComponent<UnitAnimator>()->SpawnProjectile("TestKnife"), nullptr);
}

TEST_F(UnitAnimatorTest, StateBehavioursSendReadyOncePastTheThresholdOrOnExit) {
    struct Case {
        const char* state;
        int cancelAfter;  // frames before leaving early; -1 plays to the end
        int readiesBeforeExit;
        int readiesTotal;
    };
    const Case cases[] = {
        {"Combo", -1, 1, 1},  // once, past 85 % of its length
        {"Combo", 20, 0, 1},  // left early: sent on exit
        {"Combo", 55, 1, 1},  // left after the threshold: not again
        {"Finish", -1, 1, 2},  // past the threshold, then the exit notice
        {"Finish", 20, 0, 2},  // left early: the exit notice and the owed ready
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " cancel " << c.cancelAfter);
        engine::Runtime::Get().Reset();
        Journal().clear();
        GameObject* go = Spawn("TestFighter");
        engine::Animator* a = AnimatorOf(go);
        a->Play(c.state);
        if (c.cancelAfter < 0) {
            Frames(58);  // 0.97 of the state
            EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName(c.state));
        } else {
            Frames(c.cancelAfter);
        }
        EXPECT_EQ(static_cast<int>(Only("enemy.Ready").size()), c.readiesBeforeExit);
        if (c.cancelAfter >= 0) a->SetTrigger("Cancel");
        Frames(10);
        EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
        EXPECT_EQ(static_cast<int>(Only("enemy.Ready").size()), c.readiesTotal);
        for (auto* b : a->GetBehaviours<StateMachineFunctions>()) EXPECT_FALSE(b->isReadyEventSent);
    }
}

TEST_F(UnitAnimatorTest, RootMotionBehavioursHoldRootMotionForTheStatesLength) {
    for (const char* state : {"Rooted", "Bumped"}) {
        SCOPED_TRACE(state);
        engine::Runtime::Get().Reset();
        Journal().clear();
        GameObject* fighter = Spawn("TestFighter");
        engine::Animator* a = AnimatorOf(fighter);
        a->Play(state);
        Frames(5);
        EXPECT_TRUE(a->applyRootMotion);
        Frames(40);
        EXPECT_FALSE(a->applyRootMotion);

        GameObject* hero = Spawn("TestHero");
        AnimatorOf(hero)->Play(state);
        Frames(45);
        EXPECT_EQ(Only("mode."), (std::vector<std::string>{"mode.RootMotion:on", "mode.RootMotion:off"}));
    }
}

TEST_F(UnitAnimatorTest, TheStumbleEndsWithReadyToEveryComponentOfTheCharacter) {
    GameObject* fighter = Spawn("TestFighter");
    auto* listener = fighter->AddComponent<ReadyListener>();
    AnimatorOf(fighter)->Play("Bumped");
    Frames(20);
    EXPECT_EQ(listener->readies, 0);
    Frames(20);
    EXPECT_EQ(listener->readies, 1);
    // The hub is one of those components and hands it on to the enemy.
    EXPECT_EQ(Only("enemy.Ready").size(), 1u);
}

TEST_F(UnitAnimatorTest, APushStartsAtItsForceAlongTheFacingAndEasesToTheVerticalSpeed) {
    struct Case {
        float yaw, force;
        engine::Vector3 axis;
    };
    const Case cases[] = {{0, 5, {0, 0, 1}}, {90, 5, {1, 0, 0}}, {0, -3, {0, 0, 1}}, {0, 0, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " force " << c.force);
        engine::Runtime::Get().Reset();
        GameObject* go = Spawn("TestFighter", c.yaw);
        auto* body = go->GetComponent<engine::Rigidbody>();
        Frames(1);
        body->SetVelocity(engine::Vector3(0.7f, 0, -2.f));  // sideways drift the push replaces
        engine::RoutineHandle push = go->GetComponent<UnitAnimator>()->AddForce(c.force);
        ASSERT_TRUE(push.IsRunning());
        uint64_t steps = engine::Runtime::Get().time.fixedStepCount;
        while (engine::Runtime::Get().time.fixedStepCount == steps) Frames(1);
        engine::Vector3 first = body->velocity();
        EXPECT_NEAR(glm::dot(first, c.axis), c.force, 1e-3f);
        EXPECT_NEAR(engine::Magnitude(first - c.axis * c.force), 0.f, 1e-3f);
        Frames(30);
        EXPECT_FALSE(push.IsRunning());
        EXPECT_LT(std::fabs(glm::dot(body->velocity(), c.axis)), 0.02f + std::fabs(c.force) * 0.01f);
    }
}

TEST_F(UnitAnimatorTest, StoppingTheHubsRoutinesCancelsAPush) {
    GameObject* go = Spawn("TestFighter");
    auto* body = go->GetComponent<engine::Rigidbody>();
    auto* hub = go->GetComponent<UnitAnimator>();
    Frames(1);
    engine::RoutineHandle push = hub->AddForce(6);
    Frames(3);
    EXPECT_GT(body->velocity().z, 1.f);
    hub->StopAllCoroutines();
    EXPECT_FALSE(push.IsRunning());
    body->SetVelocity(engine::Vector3(0, 0, 2));
    Frames(10);
    EXPECT_NEAR(body->velocity().z, 2.f, 1e-3f);
}

TEST_F(UnitAnimatorTest, TheBlinkHidesAndShowsEveryRendererForTwoSecondsAfterItsDelay) {
    GameObject* go = Spawn("TestFighter");
    auto renderers = go->GetComponentsInChildren<engine::Renderer>(true);
    ASSERT_EQ(renderers.size(), 2u);
    engine::RoutineHandle blink = go->GetComponent<UnitAnimator>()->FlickerCoroutine(0.5f);
    int hiddenFrames = 0, shownFrames = 0;
    for (int f = 0; f < 25; ++f) {
        Frames(1);
        for (auto* r : renderers) EXPECT_TRUE(r->enabled());  // still waiting
    }
    for (int f = 0; f < 115; ++f) {
        Frames(1);
        EXPECT_EQ(renderers[0]->enabled(), renderers[1]->enabled());
        (renderers[0]->enabled() ? shownFrames : hiddenFrames)++;
    }
    EXPECT_GT(hiddenFrames, 20);
    EXPECT_GT(shownFrames, 20);
    Frames(15);
    EXPECT_FALSE(blink.IsRunning());
    for (auto* r : renderers) EXPECT_TRUE(r->enabled());

    // Nothing to blink: the routine ends after its delay.
    GameObject* bare = GameObject::Create("Bare");
    engine::RoutineHandle none = bare->AddComponent<UnitAnimator>()->FlickerCoroutine(0.2f);
    Frames(14);
    EXPECT_FALSE(none.IsRunning());
}

TEST_F(UnitAnimatorTest, ParameterWritersForwardToTheAnimator) {
    GameObject* go = Spawn("TestFighter");
    auto* hub = go->GetComponent<UnitAnimator>();
    engine::Animator* a = AnimatorOf(go);
    EXPECT_EQ(hub->animator.get(), a);  // filled from the same object
    const DamageObject plain;
    hub->SetAnimatorFloat("HitIndex", static_cast<float>(plain.hitType()));
    hub->SetAnimatorInt("PlayerState", static_cast<int>(UNITSTATE::Climbing));
    hub->SetAnimatorBool("Run", true);
    hub->SetAnimatorTrigger("Hit");
    EXPECT_FLOAT_EQ(a->GetFloat("HitIndex"), 0.f);
    EXPECT_EQ(a->GetInteger("PlayerState"), 21);
    EXPECT_TRUE(a->GetBool("Run"));
    EXPECT_TRUE(a->IsTriggerSet("Hit"));
    go->SendMessage("SetAnimatorTrigger", std::string("Cancel"));
    EXPECT_TRUE(a->IsTriggerSet("Cancel"));
}
