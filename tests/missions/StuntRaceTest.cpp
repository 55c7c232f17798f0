// Stunt and racing pieces on a small hand-built course with real physics: the path follower's
// advance (11.9 m reaches a node, 12 m does not; the last node stays the target; inactive nodes
// are not on the path; an empty route gives no target and the driver does not move), checkpoints
// passed in and out of order by a racer and by the player's vehicle, falls into a death zone
// (respawns 3 m above the last checkpoint, the fourth fall of the player kills), the racers'
// start (once, racing only, none after the player's own vehicle) and the large HUD text that
// carries both the reward and the course's messages (the reward is paid once).
#include "core/CoreTestSupport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "missions/AddCoinsOnObjectDisable.hpp"
#include "missions/LevelController.hpp"
#include "missions/StuntModeController.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIVehicle.hpp"
#include "population/AIVehiclePathFollower.hpp"
#include "population/Node.hpp"
#include "population/VehiclePath.hpp"

#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Vector3;

// Sets up the managers, a player and an empty course that is switched off. Tests hang vehicles,
// gates and zones on the course, finish wiring them, and then activate it, so the pieces go live
// together and with their references set.
class StuntRaceTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The report is shared by the whole process, so events left from an earlier test would be
        // counted here.
        engine::Report::Clear();
        GameObject* managers = GameObject::Create("Managers");
        state = managers->AddComponent<GameStateController>();
        scene = managers->AddComponent<GameObjectsContainer>();
        wallet = managers->AddComponent<Data_Container>();
        ui = managers->AddComponent<UIObjectsContainer>();
        text = GameObject::Create("MissionPassedText");
        ui->missionPassedTextWithReward = text->AddComponent<engine::Text>();
        // The payer sits on the text's own object, so hiding the text also disables the payer.
        // That is the event the reward test at the end works with.
        pay = text->AddComponent<AddCoinsOnObjectDisable>();
        text->SetActive(false);
        GameObject* p = GameObject::Create("Player");
        p->tag = "Player";
        playerHealth = p->AddComponent<HealthSystem>();
        playerHealth->MaxHp = playerHealth->CurrentHp = 100;
        p->AddComponent<PlayerCharacterScriptsContainer>()->healthSystem = playerHealth;
        scene->CurrentPlayer().ChangeCurrentPlayer(p->transform(), CurrentPlayerStateEnum::TPCombatMode);
        course = GameObject::Create("Course");
        course->SetActive(false);
    }

    // A vehicle: a kinematic box body tagged "Vehicle" with its driver, registry and checkpoint record.
    VehicleCheckPointController* MakeVehicle(const std::string& name, Vector3 at, VehicleStatus status) {
        GameObject* v = GameObject::Create(name, course);
        v->tag = "Vehicle";
        v->transform()->SetPosition(at);
        auto* body = v->AddComponent<engine::Rigidbody>();
        // Kinematic, so neither gravity nor contacts move the vehicle and it stays where a test
        // puts it. A respawn can change this, which MoveTo allows for.
        body->isKinematic = true;
        v->AddComponent<engine::BoxCollider>()->size = {1.8f, 1.2f, 4.f};
        auto* registry = v->AddComponent<VehicleScriptsContainer>();
        registry->_rigidBody = body;
        registry->aIVehicle = v->AddComponent<AIVehicle>();
        registry->aIVehicle->vehicleStatus = status;
        registry->healthSystem = v->AddComponent<HealthSystem>();
        registry->aiVehiclePathFollower = v->AddComponent<AIVehiclePathFollower>();
        // Off from the start: a vehicle drives only after a test, or the start of the race, has
        // switched its follower on.
        registry->aiVehiclePathFollower->SetEnabled(false);
        // Returns the checkpoint record, as that is what most tests read. The other parts are
        // reached from it with GetComponent.
        return v->AddComponent<VehicleCheckPointController>();
    }
    CheckPointTrigger* MakeCheckPoint(GameObject* parent, Vector3 at) {
        GameObject* c = GameObject::Create("CheckPoint", parent);
        c->tag = "CheckPoint";
        c->transform()->SetPosition(at);
        auto* box = c->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = {18.f, 5.f, 2.f};
        // The renderer is on a child, not on the trigger's own object, so the checkpoint has to
        // look below itself to find the marker it hides.
        GameObject* banner = GameObject::Create("Banner", c);
        banner->AddComponent<engine::MeshRenderer>();
        return c->AddComponent<CheckPointTrigger>();
    }
    DeathColliderStuntMode* MakeZone(Vector3 at) {
        GameObject* z = GameObject::Create("DeathZone", course);
        z->transform()->SetPosition(at);
        auto* box = z->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        // Three metres high around its centre, so a body placed 1 m above the centre is inside.
        box->size = {20.f, 3.f, 20.f};
        return z->AddComponent<DeathColliderStuntMode>();
    }
    // Moves the vehicle in the way its body allows at the moment: a kinematic one by MovePosition,
    // one made dynamic by a respawn by setting its position. The frames afterwards let physics
    // notice the triggers entered or left.
    static void MoveTo(VehicleCheckPointController* v, Vector3 at) {
        auto* body = v->GetComponent<engine::Rigidbody>();
        if (body->isKinematic)
            body->MovePosition(at);
        else
            body->SetPosition(at);
        Frames(3);
    }
    // Counts events by name and, if asked, by a piece of text anywhere in the detail's JSON. The
    // report is built anew on each call, so the result is current.
    int Count(const std::string& what, const std::string& contains = "") const {
        int n = 0;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == what && (contains.empty() || e["detail"].dump().find(contains) != std::string::npos)) ++n;
        return n;
    }

    GameStateController* state = nullptr;
    GameObjectsContainer* scene = nullptr;
    Data_Container* wallet = nullptr;
    UIObjectsContainer* ui = nullptr;
    GameObject* text = nullptr;
    AddCoinsOnObjectDisable* pay = nullptr;
    HealthSystem* playerHealth = nullptr;
    GameObject* course = nullptr;
};

// ---------------------------------------------------------------- the path follower

TEST_F(StuntRaceTest, ThePathFollowerMovesOnInsideTwelveMetresAndKeepsTheLastNode) {
    GameObject* route = GameObject::Create("Route", course);
    route->AddComponent<VehiclePath>();
    std::vector<GameObject*> nodes;
    for (int i = 0; i < 4; ++i) {
        GameObject* n = GameObject::Create(std::to_string(i + 1), route);
        n->transform()->SetPosition({0, 0, 50.f * static_cast<float>(i + 1)});
        n->AddComponent<Node>();
        nodes.push_back(n);
    }
    // The nodes stand at z = 50, 100, 150 and 200. With the third switched off the path is 50,
    // 100, 200, so its index 2 is nodes[3].
    nodes[2]->SetActive(false);  // not on the path
    VehicleCheckPointController* car = MakeVehicle("Car", {0, 0, 0}, VehicleStatus::FollowingPath);
    course->SetActive(true);
    auto* follower = car->GetComponent<AIVehiclePathFollower>();
    follower->vehiclePathToFollow = route->GetComponent<VehiclePath>();
    follower->CalculateNodes();
    follower->SetEnabled(true);
    ASSERT_EQ(follower->nodes.size(), 3u);
    EXPECT_EQ(follower->currentTarget(), nodes[0]->transform());

    // At z = 38 the first node is exactly 12 m away and nothing happens; at 38.1 it is 11.9 m and
    // the index moves to 1. At 188 the car is near the last node, but its target is still the one
    // at 100, so the index stays. Near 100 it becomes 2, and near 200 it becomes 3, one past the
    // end, where the target remains the last node.
    struct Step {
        float z;
        int index;
        GameObject* target;
    } steps[] = {{38.f, 0, nodes[0]}, {38.1f, 1, nodes[1]}, {200.f - 12.f, 1, nodes[1]},
                 {100.f - 11.9f, 2, nodes[3]}, {200.f - 11.9f, 3, nodes[3]}, {200.f, 3, nodes[3]}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.z);
        car->transform()->SetPosition({0, 0, s.z});
        Frames(1);
        EXPECT_EQ(follower->currentNodeIndes, s.index);
        EXPECT_EQ(follower->currentTarget(), s.target->transform());
    }
    // Recomputing the nodes of a new route keeps the index.
    follower->CalculateNodes();
    // The index is still 3, past the end of three nodes. Code that gives a vehicle a fresh route
    // and wants it driven from the beginning has to reset the index itself.
    EXPECT_EQ(follower->currentNodeIndes, 3);
}

TEST_F(StuntRaceTest, AnEmptyRouteGivesNoTargetAndTheDriverStaysPut) {
    GameObject* route = GameObject::Create("Route", course);
    route->AddComponent<VehiclePath>();
    VehicleCheckPointController* car = MakeVehicle("Car", {0, 0, 0}, VehicleStatus::FollowingPath);
    course->SetActive(true);
    auto* follower = car->GetComponent<AIVehiclePathFollower>();
    follower->vehiclePathToFollow = route->GetComponent<VehiclePath>();
    follower->CalculateNodes();
    follower->SetEnabled(true);
    // 0 is already out of range for an empty route, and -1 and 5 lie outside on either side. None
    // may be used to read the list, and the index must be left as it was.
    for (int index : {0, -1, 5}) {
        follower->currentNodeIndes = index;
        EXPECT_EQ(follower->currentTarget(), nullptr);
        Frames(3);
        EXPECT_EQ(car->GetComponent<AIVehicle>()->AIAccel, 0.f);
        EXPECT_EQ(follower->currentNodeIndes, index);
    }
}

TEST_F(StuntRaceTest, SetUpToFollowMakesAGangsterRacerThatIsNeverCulled) {
    VehicleCheckPointController* car = MakeVehicle("Car", {0, 0, 0}, VehicleStatus::EmptyOn);
    course->SetActive(true);
    // One call has to change three things: the follower is switched on, the status becomes
    // FollowingPath and the identity becomes Gangster. The vehicle starts as EmptyOn, so the
    // status check can't pass by itself.
    car->GetComponent<AIVehiclePathFollower>()->SetUpVehicleToFollowPath();
    EXPECT_TRUE(car->GetComponent<AIVehiclePathFollower>()->enabled());
    EXPECT_EQ(car->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::FollowingPath);
    EXPECT_EQ(car->GetComponent<AIVehicle>()->aIIdentity, AIIdentity::Gangster);
}

// ---------------------------------------------------------------- checkpoints

TEST_F(StuntRaceTest, CheckPointsCountOnlyUpwardAndThePlayerSeesEveryOne) {
    GameObject* points = GameObject::Create("CheckPoints", course);
    points->AddComponent<CheckPointsController>();
    std::vector<CheckPointTrigger*> cps;
    for (int i = 0; i < 3; ++i) cps.push_back(MakeCheckPoint(points, {0, 0, 40.f * static_cast<float>(i + 1)}));
    // Both vehicles wait 30 m to the side. The gates reach 9 m either way from x = 0, so nothing
    // is touched until a test moves a vehicle in.
    VehicleCheckPointController* racer = MakeVehicle("Racer", {30, 0, 0}, VehicleStatus::FollowingPath);
    VehicleCheckPointController* mine = MakeVehicle("Mine", {-30, 0, 0}, VehicleStatus::Player);
    course->SetActive(true);
    Frames(1);
    ASSERT_EQ(CheckPointsController::Instance()->currentCheckPointsCount, 3);
    // The ids follow the order in which the gates were created under their parent, counting from
    // 0. They decide what counts as forward.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cps[static_cast<size_t>(i)]->checkPointId, i);

    struct Case {
        VehicleCheckPointController* vehicle;
        // The racer gets nothing for gate 0, one message for going up from 0 to 2, and nothing for
        // going back to 1. The player gets one for each gate he passes and one more for the step
        // up from 0 to 2, so his total runs 1, 3, 4.
        int messages[3];  // "CHECK POINT!" shown after passing 0, 2, 1
    } cases[] = {{racer, {0, 1, 1}}, {mine, {1, 3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle->gameObject()->name);
        // Starts the count again for the second vehicle, as the expected numbers are totals per
        // vehicle.
        engine::Report::Clear();
        int k = 0;
        for (int id : {0, 2, 1}) {
            MoveTo(c.vehicle, cps[static_cast<size_t>(id)]->transform()->position());
            // Leaves the gate 30 m sideways before going to the next one, so the following move is
            // a new entry and not a continued contact.
            MoveTo(c.vehicle, cps[static_cast<size_t>(id)]->transform()->position() + Vector3(30, 0, 0));
            EXPECT_EQ(Count("stunt message", "CHECK POINT!"), c.messages[k++]) << "after " << id;
        }
        ASSERT_TRUE(c.vehicle->lastCheckPointTriggered);
        // Gate 1 came last, yet the record still says 2: passing a lower gate never takes a
        // vehicle back.
        EXPECT_EQ(c.vehicle->lastCheckPointTriggered->checkPointId, 2);
    }
    // The player's markers are hidden as he passes them; the racer's passing left them alone
    // until then.
    for (auto* cp : cps) {
        ASSERT_TRUE(cp->meshRenderer) << "the banner below it";
        EXPECT_FALSE(cp->meshRenderer->enabled());
    }
}

// ---------------------------------------------------------------- falls and respawns

TEST_F(StuntRaceTest, ThreeFallsRespawnAboveTheCheckPointAndTheFourthKills) {
    GameObject* points = GameObject::Create("CheckPoints", course);
    points->AddComponent<CheckPointsController>();
    CheckPointTrigger* cp = MakeCheckPoint(points, {0, 6, 40});
    DeathColliderStuntMode* zone = MakeZone({60, 0, 0});
    VehicleCheckPointController* mine = MakeVehicle("Mine", {0, 6, 20}, VehicleStatus::Player);
    // A respawn makes the body dynamic. With gravity on, it would sink from its 9 m during
    // MoveTo's remaining frames and miss the tight height check.
    mine->GetComponent<engine::Rigidbody>()->useGravity = false;
    course->SetActive(true);
    Frames(1);
    // A checkpoint has to be on record before the first fall, because that is where the vehicle is
    // put back.
    MoveTo(mine, cp->transform()->position());
    ASSERT_EQ(mine->lastCheckPointTriggered.get(), cp);

    // The three chances go 2, 1, 0 over the first three falls, each of which still respawns the
    // vehicle. The fourth finds none left and kills the player, so the counter never goes below 0.
    for (int fall = 1; fall <= 4; ++fall) {
        SCOPED_TRACE(fall);
        MoveTo(mine, zone->transform()->position() + Vector3(0, 1, 0));
        if (fall <= 3) {
            EXPECT_EQ(mine->respawnChances, 3 - fall);
            const Vector3 at = mine->transform()->position();
            // The checkpoint's own height counts: 6 m plus 3 m gives 9.
            EXPECT_NEAR(at.y, 9.f, 1e-4f) << "3 m above the checkpoint";
            EXPECT_NEAR(at.z, 40.f, 1e-4f);
            EXPECT_FALSE(mine->GetComponent<engine::Rigidbody>()->isKinematic);
            EXPECT_EQ(ui->missionPassedTextWithReward->text, "RESPAWNING!");
            EXPECT_FALSE(playerHealth->isDead());
        } else {
            EXPECT_EQ(mine->respawnChances, 0);
            EXPECT_TRUE(playerHealth->isDead());
            EXPECT_TRUE(mine->isDeadEventCalled);
        }
    }
    EXPECT_EQ(Count("vehicle respawned"), 3);
    EXPECT_EQ(Count("player killed by fall"), 1);
}

TEST_F(StuntRaceTest, AFallenRacerIsBackWithoutAFadeAFifthOfASecondLater) {
    DeathColliderStuntMode* zone = MakeZone({60, 0, 0});
    VehicleCheckPointController* racer = MakeVehicle("Racer", {0, 0, 10}, VehicleStatus::FollowingPath);
    // Made dynamic at the start, so finding the body kinematic after the fall shows that the
    // respawn is holding it.
    racer->GetComponent<engine::Rigidbody>()->isKinematic = false;
    racer->GetComponent<engine::Rigidbody>()->useGravity = false;
    course->SetActive(true);
    Frames(1);
    // Doesn't use MoveTo, so that only two frames pass and the checks below still fall within the
    // 0.2 s hold.
    racer->GetComponent<engine::Rigidbody>()->SetPosition(zone->transform()->position() + Vector3(0, 1, 0));
    Frames(2);
    // No checkpoint yet: back at its start, 3 m up, held for 0.2 s.
    EXPECT_NEAR(racer->transform()->position().y, 3.f, 1e-3f);
    EXPECT_NEAR(racer->transform()->position().z, 10.f, 1e-3f);
    EXPECT_TRUE(racer->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_EQ(racer->respawnChances, 3) << "a racer has no count of respawns";
    // At 60 frames a second the hold lasts 12 frames, so 13 more carry the test past its end.
    Frames(13);
    EXPECT_FALSE(racer->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_EQ(Count("stunt message", "RESPAWNING!"), 0);
}

TEST_F(StuntRaceTest, ThePlayerOnFootInADeathZoneDiesOnce) {
    DeathColliderStuntMode* zone = MakeZone({0, 0, 0});
    course->SetActive(true);
    GameObject* p = PlayerCharacterScriptsContainer::Instance()->gameObject();
    // The fixture's player has no body or collider, and without them the zone's trigger couldn't
    // notice him.
    auto* body = p->AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    p->AddComponent<engine::BoxCollider>();
    body->SetPosition({0, 1, 0});
    Frames(2);
    EXPECT_TRUE(playerHealth->isDead());
    EXPECT_TRUE(zone->isDeadEventCalled);
    // He stays in the zone for more than one frame, but the zone's flag lets the death be reported
    // a single time.
    EXPECT_EQ(Count("player killed by fall"), 1);
}

// ---------------------------------------------------------------- the racers' start

TEST_F(StuntRaceTest, RacersStartOnceInRacingOnlyAndNoneAfterThePlayersVehicle) {
    GameObject* route = GameObject::Create("Route", course);
    route->AddComponent<VehiclePath>();
    GameObject* n = GameObject::Create("1", route);
    n->transform()->SetPosition({0, 0, 100});
    n->AddComponent<Node>();
    auto* stunt = course->AddComponent<StuntModeController>();
    stunt->vehiclePath = route->GetComponent<VehiclePath>();
    // The order of creation is the point here: one vehicle before the player's, the player's own,
    // and one after it. Going through them in this order, the start must stop at the player's
    // vehicle.
    VehicleCheckPointController* first = MakeVehicle("Racer1", {4, 0, 0}, VehicleStatus::EmptyOn);
    VehicleCheckPointController* mine = MakeVehicle("Mine", {0, 0, 0}, VehicleStatus::Player);
    VehicleCheckPointController* after = MakeVehicle("Racer2", {-4, 0, 0}, VehicleStatus::EmptyOn);
    course->SetActive(true);
    Frames(1);
    // The prompt to pick a vehicle appears when the course is activated, before any race has been
    // started.
    EXPECT_EQ(Count("stunt message", "PICK SUITABLE VEHICLE!"), 1);

    state->CurrentSelectedMode = GameModeType::Stunt;
    stunt->StartStuntMode();
    // The flag is set even when the mode is Stunt and no racer starts, so a later call in Racing
    // does nothing. Whoever wants another start has to clear the flag first.
    EXPECT_TRUE(stunt->isStuntModeLoadCalled);
    EXPECT_EQ(first->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::EmptyOn) << "no racers in a stunt level";
    // The first entry used up the start: racing later starts nothing either.
    state->CurrentSelectedMode = GameModeType::Racing;
    stunt->StartStuntMode();
    EXPECT_EQ(first->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::EmptyOn);

    // Cleared by hand to allow a second start, this time with the mode already set to Racing.
    stunt->isStuntModeLoadCalled = false;
    stunt->StartStuntMode();
    auto* follower = first->GetComponent<AIVehiclePathFollower>();
    EXPECT_EQ(first->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::FollowingPath);
    EXPECT_TRUE(follower->enabled());
    // The start hands the course's route to the racer and computes its nodes: the route has just
    // the one.
    ASSERT_EQ(follower->nodes.size(), 1u);
    EXPECT_EQ(mine->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::Player);
    EXPECT_EQ(after->GetComponent<AIVehicle>()->vehicleStatus, VehicleStatus::EmptyOn) << "after the player's: parked";
    EXPECT_FALSE(after->GetComponent<AIVehiclePathFollower>()->enabled());
}

// ---------------------------------------------------------------- the reward and the messages

TEST_F(StuntRaceTest, TheRewardIsPaidOnceThoughTheTextCarriesTheCourseMessagesAfterIt) {
    wallet->SetCoins(100);
    // Paid when the text is hidden: 100 coins plus 25000 make 25100.
    pay->coinsToAdd = 25000.f;
    text->SetActive(true);  // "MISSION PASSED!"
    text->SetActive(false);
    EXPECT_EQ(wallet->Coins(), 25100);
    for (const char* message : {"CHECK POINT!", "RESPAWNING!", "PICK SUITABLE VEHICLE!"}) {
        // A course message uses the same text object, so hiding it disables the payer again, just
        // as after the reward. The total must stay at 25100 each time; paying on every hide would
        // hand out the reward with each checkpoint.
        ShowStuntMessage(message);
        EXPECT_EQ(ui->missionPassedTextWithReward->text, message);
        text->SetActive(false);
        EXPECT_EQ(wallet->Coins(), 25100) << message;
    }
}

}  // namespace
