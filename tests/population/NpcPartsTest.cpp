// The smaller parts of a city character: the distance culling and the removal it shares with
// death (pooled, police and plain characters, a vehicle with the player inside, a second call),
// the rider's ragdoll push and hand weapons shown again when enabled.
#include "NpcTestSupport.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "player/HandWeaponsContainer.hpp"
#include "population/RagdollDataContainer.hpp"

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
        if (ref.IsAlive()) EXPECT_NEAR(culling->distanceFromPlayerValue, c.distance, 0.5f);
        if (ref.IsAlive()) EXPECT_EQ(go->activeSelf(), c.staysActive);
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
        if (c.speed > 0) EXPECT_GT(pelvis->velocity().x, 0.f);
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
