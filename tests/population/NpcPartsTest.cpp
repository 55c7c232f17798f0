// The smaller parts of a city character: the distance culling and the removal it shares with
// death (pooled, police and plain characters, a vehicle with the player inside, a second call),
// the rider's ragdoll push, hand weapons shown again when enabled, and the blob shadow laid on
// a slope and on a step (and left off once its probe found nothing).
#include "NpcTestSupport.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/render/Renderer.hpp"
#include "population/AIShadowAlignWithNormal.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "player/HandWeaponsContainer.hpp"
#include "population/RagdollDataContainer.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>

using namespace npc;

namespace {
using NpcPartsTest = NpcTest;
}  // namespace

TEST_F(NpcPartsTest, FarAndUnseenCharactersLeaveOnTheCullingTick) {
    AIContoller* population = AIContoller::Instance();
    PoliceChaseController* chase = PoliceChaseController::Instance();
    struct Case {
        const char* name;
        float distance;
        bool pooled, police;
        bool staysActive, staysAlive;
        int humans, policeMen, policeKilled;
    } cases[] = {
        {"near", 100.f, true, false, true, true, 5, 3, 0},
        {"far pooled", 300.f, true, false, false, true, 4, 3, 0},
        {"far police", 300.f, false, true, true, false, 5, 2, 0},
        {"far plain", 300.f, false, false, true, false, 5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        population->currentHumans = 5;
        chase->policeMenChasing = 3;
        chase->policeMenChasingKilled = 0;
        engine::GameObject* go = Spawn("Pedestrian", {c.distance, 0.05f, -20});
        auto* culling = Parts(go)->distanceFromPlayerController.get();
        culling->isAIGeneratedByCreateAI = c.pooled;
        culling->isPolice = c.police;
        engine::Ref<engine::GameObject> ref(go);
        Seconds(1.2f);
        EXPECT_EQ(ref.IsAlive(), c.staysAlive);
        // A removed character took its culling component with it: its distance is read only while alive.
        if (ref.IsAlive()) {
            EXPECT_NEAR(culling->distanceFromPlayerValue, c.distance, 0.5f);
        }
        if (ref.IsAlive()) {
            EXPECT_EQ(go->activeSelf(), c.staysActive);
        }
        EXPECT_EQ(population->currentHumans, c.humans);
        EXPECT_EQ(chase->policeMenChasing, c.policeMen);
        EXPECT_EQ(chase->policeMenChasingKilled, c.policeKilled);
        if (ref.IsAlive()) engine::Destroy(go);
        Frames(1);
    }
}

TEST_F(NpcPartsTest, ASeenCharacterIsNeverCulledHoweverFar) {
    engine::GameObject* go = Spawn("Pedestrian", {0, 0.05f, 300});
    Parts(go)->distanceFromPlayerController->isAIGeneratedByCreateAI = true;
    engine::GameObject* eye = engine::Runtime::Get().CreateObject("Camera");
    eye->transform()->SetPosition({0, 1, 290});
    eye->AddComponent<engine::Camera>();
    Seconds(2.5f);
    EXPECT_TRUE(go->activeSelf());
    eye->SetActive(false);
    Seconds(1.2f);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(NpcPartsTest, KilledPoliceCountAsKilledAndASecondRemovalChangesNothing) {
    PoliceChaseController* chase = PoliceChaseController::Instance();
    AIContoller* population = AIContoller::Instance();
    chase->policeMenChasing = 2;
    population->currentHumans = 4;
    engine::GameObject* officer = Spawn("PoliceOfficer", {0, 0.05f, 0});
    engine::GameObject* walker = Spawn("Pedestrian", {5, 0.05f, 0});
    Frames(1);
    auto* police = Parts(officer)->distanceFromPlayerController.get();
    police->isPolice = true;
    auto* pooled = Parts(walker)->distanceFromPlayerController.get();
    pooled->isAIGeneratedByCreateAI = true;
    for (int i = 0; i < 2; ++i) {
        police->DisableAICharacter(false);
        pooled->DisableAICharacter(false);
    }
    EXPECT_EQ(chase->policeMenChasing, 1);
    EXPECT_EQ(chase->policeMenChasingKilled, 1);
    EXPECT_EQ(population->currentHumans, 3);
    EXPECT_FALSE(walker->activeSelf());
    engine::Ref<engine::GameObject> gone(officer);
    Frames(1);
    EXPECT_FALSE(gone.IsAlive());
}

TEST_F(NpcPartsTest, ARemovedVehicleWithThePlayerInsideKillsThePlayerFirst) {
    engine::GameObject* car = engine::Runtime::Get().CreateObject("Car");
    auto* culling = car->AddComponent<DistanceFromPlayerController>();
    culling->vehicle = true;
    culling->isAIGeneratedByCreateAI = true;
    AIContoller::Instance()->currentVehicles = 2;
    player->transform()->SetParent(car->transform());
    auto* health = player->AddComponent<HealthSystem>();
    player->GetComponent<PlayerCharacterScriptsContainer>()->healthSystem = health;
    culling->DisableAICharacter(true);
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_EQ(health->CurrentHp, 0);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(AIContoller::Instance()->currentVehicles, 1);
}

TEST_F(NpcPartsTest, AThrownRiderIsPushedAwayFromThePlayerUnlessItWasAStealthDeath) {
    struct Case {
        float force;
        bool stealth;
        float speed;
    } cases[] = {{-1.f, false, 5.f}, {12.f, false, 12.f}, {-1.f, true, 0.f}};
    // The player level with the riders: the push is along +x and a fifth of it up.
    player->transform()->SetPosition({0, 5, -20});
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        engine::GameObject* rider = engine::Runtime::Get().CreateObject("Rider");
        rider->transform()->SetPosition({x += 10.f, 5, -20});
        auto* pelvis = rider->AddComponent<engine::Rigidbody>();
        pelvis->useGravity = false;
        pelvis->isKinematic = true;
        rider->AddComponent<engine::SphereCollider>()->radius = 0.2f;
        auto* ragdoll = rider->AddComponent<RagdollDataContainer>();
        ragdoll->pelvis = pelvis;
        ragdoll->Rigidbodys.emplace_back(pelvis);
        engine::Ref<engine::GameObject> ref(rider);
        ragdoll->EnableRagdoll(nullptr, c.force, c.stealth);
        EXPECT_FALSE(pelvis->isKinematic);
        Frames(2);
        // Away from the player (along +x here) and a little up: |(1, 0.2, 0)| times the force.
        const float expected = c.speed * std::sqrt(1.04f);
        EXPECT_NEAR(engine::Magnitude(pelvis->velocity()), expected, 0.05f * expected + 1e-3f);
        if (c.speed > 0) {
            EXPECT_GT(pelvis->velocity().x, 0.f);
        }
        Seconds(10.1f);
        EXPECT_FALSE(ref.IsAlive());
    }
}

TEST_F(NpcPartsTest, HandWeaponsShowTheChosenOneAgainWhenEnabled) {
    engine::GameObject* go = Spawn("Pedestrian", {0, 0.05f, 0});
    auto* hands = Parts(go)->handWeaponsContainer.get();
    std::vector<engine::GameObject*> weapons;
    for (const char* n : {"Bat", "Knife"}) {
        weapons.push_back(engine::Runtime::Get().CreateObject(n));
        hands->handWeaponsList.emplace_back(weapons.back());
    }
    hands->EnableWeapon(1);
    EXPECT_FALSE(weapons[0]->activeSelf());
    EXPECT_TRUE(weapons[1]->activeSelf());
    // Something else showed them all meanwhile; enabling the holder again restores the choice.
    hands->SetEnabled(false);
    for (auto* w : weapons) w->SetActive(true);
    hands->SetEnabled(true);
    EXPECT_FALSE(weapons[0]->activeSelf());
    EXPECT_TRUE(weapons[1]->activeSelf());
    EXPECT_EQ(hands->currentHandWeapon, 1);
}

TEST_F(NpcPartsTest, TheShadowLiesOnTheGroundUnderTheCharacterOnASlopeAndOnAStep) {
    // Seen from behind the player: a shadow out of every camera's sight is not probed.
    engine::GameObject* eye = engine::Runtime::Get().CreateObject("Camera");
    eye->transform()->SetPosition({30, 8, -40});
    eye->AddComponent<engine::Camera>();
    // A slope of 15 degrees rising to +x around (60, 6, 0), and a step 0.4 high from x 20 to 30.
    const float tilt = glm::radians(15.f);
    engine::GameObject* slope = Box("Slope", {60, 6, 0}, {40, 1, 40});
    slope->transform()->SetRotation(engine::Euler(0, 0, 15));
    Box("Step", {25, 0.2f, 0}, {10, 0.4f, 20});
    // The slope's top face passes through the centre's top point, rising by tan(15) per metre.
    const engine::Vector3 top = engine::Vector3(60, 6, 0) + engine::Euler(0, 0, 15) * engine::Vector3(0, 0.5f, 0);
    auto slopeHeight = [&](float x) { return top.y + std::tan(tilt) * (x - top.x); };

    struct Case {
        const char* where;
        engine::Vector3 at;
        std::function<float(float x)> ground;
    } cases[] = {
        {"on the slope", {62, 8, 0}, slopeHeight},
        {"on the step", {25, 0.45f, 0}, [](float) { return 0.4f; }},
        {"below the step", {35, 0.05f, 0}, [](float) { return 0.f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine::GameObject* go = Spawn("Pedestrian", c.at, 30);
        Brain(go)->SetEnabled(false);
        engine::Transform* shadow = Parts(go)->shadowTransform.get();
        ASSERT_NE(shadow, nullptr);
        auto* align = shadow->gameObject()->GetComponent<AIShadowAlignWithNormal>();
        ASSERT_NE(align, nullptr);
        EXPECT_FLOAT_EQ(align->rayCastOffset.y, 1.f) << "half the ray's length";
        Seconds(1.f);
        ASSERT_EQ(align->_meshRenderer.get(), shadow->gameObject()->GetComponent<engine::Renderer>());
        EXPECT_TRUE(align->_meshRenderer->enabled());
        const engine::Vector3 p = shadow->position();
        EXPECT_NEAR(p.y, c.ground(p.x) + 0.02f, 0.03f);
        // Under the character, turned with it, not with the ground.
        EXPECT_NEAR(shadow->localPosition().x, 0.f, 1e-4f);
        EXPECT_NEAR(shadow->localPosition().z, 0.f, 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(shadow->rotation(), go->transform()->rotation())), 1.f, 1e-4f);
        engine::Destroy(go);
        Frames(1);
    }

    // Moved off the step the shadow drops to the street; back up, it rises onto the step again.
    engine::GameObject* go = Spawn("Pedestrian", {28, 0.45f, 0});
    Brain(go)->SetEnabled(false);
    engine::Transform* shadow = Parts(go)->shadowTransform.get();
    Seconds(0.5f);
    EXPECT_NEAR(shadow->position().y, 0.42f, 0.03f);
    go->transform()->SetPosition({32, 0.45f, 0});
    Seconds(1.f);
    EXPECT_NEAR(shadow->position().y, 0.02f, 0.03f);
    go->transform()->SetPosition({28, 0.45f, 0});
    Seconds(1.f);
    EXPECT_NEAR(shadow->position().y, 0.42f, 0.03f);
    engine::Destroy(go);
    Frames(1);

    // On a ledge 10 m up that then goes: the probe finds no ground within reach and the shadow
    // goes off; off it is not seen, so it stays off with a ledge back under it.
    engine::GameObject* ledge = Box("Ledge", {10, 9.5f, 0}, {4, 1, 4});
    go = Spawn("Pedestrian", {10, 10.05f, 0});
    Brain(go)->SetEnabled(false);
    auto* renderer = Parts(go)->shadowTransform->gameObject()->GetComponent<engine::Renderer>();
    Seconds(0.5f);
    ASSERT_TRUE(renderer->enabled());
    EXPECT_NEAR(Parts(go)->shadowTransform->position().y, 10.02f, 0.03f);
    engine::Destroy(ledge);
    Frames(2);
    EXPECT_FALSE(renderer->enabled());
    Box("LedgeAgain", {10, 9.5f, 0}, {4, 1, 4});
    Seconds(1.f);
    EXPECT_FALSE(renderer->enabled());
}
