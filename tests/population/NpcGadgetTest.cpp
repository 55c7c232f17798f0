// The gadget roll of a wandering character on the game's pedestrian, given four gadgets (one
// of each kind): a roll that wins switches one kind on and root motion off, any other
// behaviour switches them all off; a chance above 100 (a divisor of 0) wins every roll, as 100 does.
// The gadget ridden is held by the rider's gadget posture until a stealth finish lets it go.
#include "NpcTestSupport.hpp"

#include "engine/Runtime.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "player/DamageObject.hpp"
#include "population/ExtraRidingGadgetsController.hpp"
#include "population/Gadget.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/GadgetsIKController.hpp"
#include "vehicles/TwoWheelerHandReferences.hpp"

#include <set>

namespace {

class NpcGadgetTest : public npc::NpcTest {
protected:
    // The pedestrian with a gadgets controller and four switched-off gadgets under it.
    engine::GameObject* Rider(int chance) {
        engine::GameObject* go = Spawn("Pedestrian", {0, 0, 0});
        AICharacterScriptsContainer* parts = Parts(go);
        auto* controller = go->AddComponent<ExtraRidingGadgetsController>();
        controller->animator = parts->animator;
        parts->extraRidingGadgetsController = controller;
        for (GadgetType type : {GadgetType::Skateboard, GadgetType::SkateboardFlying, GadgetType::Hoverboard,
                                GadgetType::Scooter}) {
            engine::GameObject* board = engine::Runtime::Get().CreateObject("Gadget" + std::to_string(static_cast<int>(type)));
            board->transform()->SetParent(go->transform());
            auto* gadget = board->AddComponent<Gadget>();
            gadget->gadgetType = type;
            gadget->aICharacterScriptsContainer = parts;
            board->SetActive(false);
            controller->gadgets.emplace_back(gadget);
        }
        Brain(go)->chancesToSpawnWithGadget = chance;
        Frames(2);
        return go;
    }
    static std::vector<GadgetType> On(engine::GameObject* go) {
        std::vector<GadgetType> on;
        for (auto& g : go->GetComponent<ExtraRidingGadgetsController>()->gadgets)
            if (g->gameObject()->activeSelf()) on.push_back(g->gadgetType);
        return on;
    }
    static bool Riding(engine::GameObject* go) { return Parts(go)->animator->GetBool("IsRidingOnGadget"); }
};

TEST_F(NpcGadgetTest, TheRollNeverDividesByZero) {
    struct Roll {
        int chance, roll;
        bool gadget;
    } rolls[] = {{101, 0, true}, {150, 7, true}, {200, 51, true}, {1000, 99, true}, {100, 0, true}, {99, 0, true},
                 {99, 1, true}, {51, 1, true}, {50, 1, false}, {50, 2, true}, {0, 0, false}};
    for (const Roll& r : rolls)
        EXPECT_EQ(AIAdvanceController::RollsGadget(r.chance, r.roll), r.gadget) << r.chance << " " << r.roll;
}

TEST_F(NpcGadgetTest, AWinningRollRidesOneKindAndAnyOtherBehaviourPutsThemAllAway) {
    std::set<GadgetType> kinds;
    for (int i = 0; i < 24; ++i) {
        engine::GameObject* go = Rider(100);
        AIAdvanceController* brain = Brain(go);
        brain->SetCurrentAIBehavior(AIBehavior::Fighting);
        brain->SetCurrentAIBehavior(AIBehavior::Wandering);
        const std::vector<GadgetType> on = On(go);
        ASSERT_EQ(on.size(), 1u) << "every roll wins at 100";
        kinds.insert(on[0]);
        EXPECT_TRUE(Riding(go));
        EXPECT_FALSE(Parts(go)->aICharacterMovementController->doRunWalkOnRootMotion);

        brain->SetCurrentAIBehavior(AIBehavior::Idle);
        EXPECT_TRUE(On(go).empty());
        EXPECT_FALSE(Riding(go));
        engine::Destroy(go);
    }
    EXPECT_EQ(kinds.size(), 4u) << "the kind is drawn among all four";

    for (int chance : {0, 101, 250}) {
        SCOPED_TRACE(chance);
        engine::GameObject* go = Rider(chance);
        Brain(go)->SetCurrentAIBehavior(AIBehavior::Fighting);
        Brain(go)->SetCurrentAIBehavior(AIBehavior::Wandering);
        EXPECT_EQ(On(go).size(), chance > 0 ? 1u : 0u);
        EXPECT_EQ(Riding(go), chance > 0);
        engine::Destroy(go);
    }
}

TEST_F(NpcGadgetTest, TheRiddenGadgetIsHeldByThePostureUntilAStealthFinish) {
    engine::GameObject* go = Rider(0);
    auto* posture = go->AddComponent<GadgetsIKController>();
    Parts(go)->gadgetsIKController = posture;
    go->GetComponent<ExtraRidingGadgetsController>()->EnableGadget(GadgetType::Hoverboard);
    ASSERT_NE(posture->currentGadget.get(), nullptr);
    EXPECT_EQ(posture->currentGadget->gadgetType, GadgetType::Hoverboard);

    EnemyAI* body = Parts(go)->enemyAI.get();
    ASSERT_NE(body, nullptr);
    body->defendChance = 0;
    DamageObject kick;
    kick.damageObject_DC.name = "PlayerKick1_DC";
    kick.damageObject_DC.asset = engine::Assets::LoadData<DamageObject_DC>("PlayerKick1_DC");
    ASSERT_NE(kick.damageObject_DC.asset, nullptr);
    kick.inflictor = player;
    body->StealthHit(kick, true);
    EXPECT_EQ(body->enemyState, UNITSTATE::DEATH) << "the finish started";
    EXPECT_EQ(posture->currentGadget.get(), nullptr);
}

}  // namespace

namespace {

// The shipped gadget rider, wandering on a gadget and then alerted: within 10 m of the player
// and in view it leaves a rideable vehicle of the gadget's kind where the board was, at its
// heading; farther away, or out of view, the board just goes.
TEST_F(NpcGadgetTest, AGadgetPutAwayNearThePlayerInViewLeavesARideable) {
    engine::GameObject* eye = engine::Runtime::Get().CreateObject("Eye");
    eye->AddComponent<engine::Camera>();
    const struct {
        float distance;
        bool inView;
        bool leaves;
    } cases[] = {{8, true, true}, {12, true, false}, {8, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        engine::GameObject* go = Spawn("GadgetRider", {0, 0, 0}, 30);
        Frames(2);
        Brain(go)->SetCurrentAIBehavior(AIBehavior::Fighting);
        Brain(go)->SetCurrentAIBehavior(AIBehavior::Wandering);
        ASSERT_EQ(On(go).size(), 1u) << "the rider always rolls a gadget";
        Gadget* gadget = nullptr;
        for (auto& g : go->GetComponent<ExtraRidingGadgetsController>()->gadgets)
            if (g->gameObject()->activeSelf()) gadget = g.get();
        ASSERT_NE(gadget, nullptr);
        // The camera before or behind the rider, the player at the distance.
        eye->transform()->SetPosition({0, 1.5f, -6.f});
        eye->transform()->SetRotation(engine::Euler(0, c.inView ? 0.f : 180.f, 0));
        Parts(go)->distanceFromPlayerController->distanceFromPlayerValue = c.distance;
        Frames(1);
        Parts(go)->distanceFromPlayerController->distanceFromPlayerValue = c.distance;
        const engine::Vector3 at = gadget->transform()->position();
        const engine::Quaternion heading = gadget->transform()->rotation();
        const size_t before = engine::FindObjectsOfType<TwoWheelerHandReferences>().size();
        Brain(go)->SetCurrentAIBehavior(AIBehavior::Idle);
        EXPECT_TRUE(On(go).empty());
        std::vector<TwoWheelerHandReferences*> rideables = engine::FindObjectsOfType<TwoWheelerHandReferences>();
        ASSERT_EQ(rideables.size(), before + (c.leaves ? 1 : 0));
        if (c.leaves) {
            engine::Transform* left = rideables.back()->transform();
            EXPECT_LT(glm::length(left->position() - at), 1e-3f);
            EXPECT_GT(std::abs(glm::dot(left->rotation(), heading)), 0.9999f);
            EXPECT_EQ(left->parent(), nullptr) << "its own object, not the rider's";
            engine::Destroy(left->gameObject());
        }
        engine::Destroy(go);
        Frames(2);
    }
}

}  // namespace
