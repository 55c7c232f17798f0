// What the spawner hands a character it places: a pooled pedestrian starts afresh on the node's
// path with the node as its first way point (also one that died), and a police man
// of the star level wakes on the player as police the moment it starts.
#include "NpcTestSupport.hpp"

#include "engine/Layers.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/CreateAI.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/PedestrianNode.hpp"
#include "player/WayPointGroup.hpp"

namespace {

using engine::GameObject;

// Checks the state the spawner leaves on characters it places at a node, one taken from the pool
// and one created as police. The setup builds a small path whose middle point carries the trigger
// collider handed to the spawner in both tests. Each test calls the spawner directly, checks what
// must hold at once, then runs frames so that start-up code can act before the remaining checks.
class SpawnerPlacementTest : public npc::NpcTest {
protected:
    CreateAI* spawner = nullptr;
    GameObject* path = nullptr;
    // The middle point's trigger box, kept as a collider because that is what both spawner calls
    // take; its transform is the expected first way point.
    engine::Collider* node = nullptr;

    void SetUp() override {
        NpcTest::SetUp();
        spawner = managers->AddComponent<CreateAI>();
        // Each mask is a single bit made from a layer's index, so layer 3 would give 1u << 3 = 8.
        spawner->groundLayerMask = 1u << engine::Layers::NameToLayer("Default");
        spawner->pedestrianNodeMask = 1u << engine::Layers::NameToLayer("PedestrianNode");
        spawner->aiHumanLayerMask = 1u << engine::Layers::NameToLayer("Enemy");
        // A sidewalk path of three points; the node is the second.
        path = engine::Runtime::Get().CreateObject("Sidewalk");
        auto* group = path->AddComponent<WayPointGroup>();
        for (int i = 0; i < 3; ++i) {
            GameObject* point = engine::Runtime::Get().CreateObject("Point" + std::to_string(i));
            point->transform()->SetParent(path->transform());
            point->transform()->SetPosition({10.f * static_cast<float>(i), 0.f, 30.f});
            // The order of insertion sets the index: points at x = 0, 10 and 20 become 0, 1 and 2,
            // so the node has index 1.
            group->wayPoints.emplace_back(point->transform());
            if (i == 1) {
                point->layer = engine::Layers::NameToLayer("PedestrianNode");
                auto* box = point->AddComponent<engine::BoxCollider>();
                box->isTrigger = true;
                point->AddComponent<PedestrianNode>()->wayPointGroup = group;
                node = box;
            }
        }
        Frames(2);
    }
};

TEST_F(SpawnerPlacementTest, APooledPedestrianStartsAfreshOnTheNodesPathAlsoAfterDying) {
    struct Case {
        const char* name;
        bool diedBefore;
    };
    for (const Case c : {Case{"fresh from the pool", false}, Case{"back after dying", true}}) {
        SCOPED_TRACE(c.name);
        AIContoller* m = AIContoller::Instance();
        m->SetMaxHumanAndPublicValues(0, 8);
        // Reset for each case, so the later count of 1 comes from this placement alone and not
        // from the previous round.
        m->currentHumans = 0;
        GameObject* pooled = Spawn("Pedestrian", {0, 0, 0});
        Frames(1);
        AIAdvanceController* brain = Brain(pooled);
        HealthSystem* health = Parts(pooled)->healthSystem.get();
        if (c.diedBefore) {
            // Takes the full health in one blow; the frame after it runs before the death is
            // asserted.
            health->SubstractHealth(health->MaxHp, false);
            Frames(1);
            ASSERT_TRUE(brain->isDead);
        }
        pooled->SetActive(false);
        // Cleared on purpose, so finding FreezeRotation later proves that placing the character
        // set it again.
        Parts(pooled)->_rigidBody->constraints = engine::RigidbodyConstraints::None;

        ASSERT_TRUE(spawner->RepoolAIHumanNodeBased(node, pooled));
        AICharacterMovementController* walk = Parts(pooled)->aICharacterMovementController.get();
        // Has to be checked before any frame runs, since walking then moves the index on from 1 to
        // 0 or 2.
        EXPECT_EQ(walk->currentWayPoint.get(), node->transform()) << "the node is the first way point";
        EXPECT_EQ(walk->currentWayPointIndex, 1) << "its place among the path's points";
        Frames(2);
        EXPECT_TRUE(pooled->activeSelf());
        EXPECT_EQ(m->currentHumans, 1);
        EXPECT_FALSE(brain->isDead) << "the re-start revives it";
        EXPECT_EQ(brain->currentAIBehavior, AIBehavior::Wandering);
        EXPECT_FALSE(Parts(pooled)->_rigidBody->isKinematic);
        EXPECT_TRUE(brain->isInitialized);
        EXPECT_EQ(health->CurrentHp, health->MaxHp);
        EXPECT_EQ(Parts(pooled)->_rigidBody->constraints, engine::RigidbodyConstraints::FreezeRotation);
        EXPECT_TRUE(Parts(pooled)->distanceFromPlayerController->isAIGeneratedByCreateAI);
        EXPECT_EQ(Parts(pooled)->wayPointGroup.get(), path->GetComponent<WayPointGroup>());
        EXPECT_NE(walk->currentWayPointIndex, 1) << "standing on it, it walks on to a neighbour";
        // The pedestrian was spawned at the origin, so being near (10, 30) shows it was moved to
        // the node; the 0.3 margin allows for its first steps.
        const engine::Vector3 at = pooled->transform()->position();
        EXPECT_NEAR(at.x, 10.f, 0.3f);
        EXPECT_NEAR(at.z, 30.f, 0.3f);
        engine::Destroy(pooled);
        Frames(1);
    }
}

TEST_F(SpawnerPlacementTest, APoliceManWakesOnThePlayerAsPoliceWhenItStarts) {
    PoliceChaseController* chase = PoliceChaseController::Instance();
    // Six empty levels with only entry 1 filled, matching the single star that the kill callback
    // is asserted to give.
    chase->policeMenPrefabs.assign(6, StarsLevel{});
    chase->policeMenPrefabs[1].assetPrefabs = {engine::TemplateRef{"PoliceOfficer"}};
    chase->OnKillCallBack(3);
    ASSERT_EQ(chase->currentStars, 1);

    ASSERT_TRUE(spawner->CreatePoliceAIHumanNodeBased(node));
    ASSERT_EQ(chase->policeMenInstancedList.size(), 1u);
    GameObject* officer = chase->policeMenInstancedList[0].get();
    // The officer is listed and counted before a frame has passed; its waking is checked only
    // after the frames below.
    EXPECT_EQ(chase->policeMenChasing, 1);
    Frames(3);
    AIAdvanceController* brain = Brain(officer);
    EXPECT_TRUE(brain->awakeAISensesOnStart);
    EXPECT_EQ(brain->currentAIIdentity, AIIdentity::Police);
    EXPECT_EQ(brain->currentAIBehavior, AIBehavior::Shooting) << "woken on start, it draws its gun";
    EXPECT_EQ(Parts(officer)->enemyAI->target.get(), player);
    EXPECT_FLOAT_EQ(Parts(officer)->enemyAI->sightDistance, AIContoller::Instance()->policeMenSightDistance);
    EXPECT_TRUE(Parts(officer)->distanceFromPlayerController->isPolice);
    // Unlike the wandering pedestrian, the shooting officer still has the node as its way point
    // after three frames.
    EXPECT_EQ(Parts(officer)->aICharacterMovementController->currentWayPoint.get(), node->transform());
}

}  // namespace
