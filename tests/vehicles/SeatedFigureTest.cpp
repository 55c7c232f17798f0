// How a seated person reads in each vehicle: in a car the whole figure, hat and all, stays under
// the cabin's roof; on a two-wheeler the hips rest on the saddle, neither sunk into the frame nor
// floating over it; what the person only shows (a phone) sits in the figure's fist; and a gun out
// is held: the arm reaches it where the game holds it, and the gun does not move. A mission's
// passenger, seated beside the player, sits the same way.
#include "vehicles/VehicleTestSupport.hpp"

#include "core/scene/CharacterFigure.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/SceneManager.hpp"
#include "engine/physics/Collider.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/PassengerController_CarBikePickAble.hpp"
#include "vehicles/HandleTriggerType.hpp"
#include "vehicles/BikeComponents.hpp"

namespace {

using engine::GameObject;

engine::Transform* Find(engine::Transform* root, const std::string& name) {
    if (root->gameObject()->name.str() == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (engine::Transform* t = Find(root->GetChild(i), name)) return t;
    return nullptr;
}

float Top(engine::Transform* t) { return t->GetComponent<engine::MeshRenderer>()->bounds().max().y; }
float Bottom(engine::Transform* t) { return t->GetComponent<engine::MeshRenderer>()->bounds().min().y; }

class SeatedFigureTest : public VehicleTest {
protected:
    // A person as the player is made (his animator, a figure with a cap), seated as the seat seats
    // him: a child of the sit point, the vehicle's drive flag on.
    CharacterFigure* Person() {
        GameObject* person = GameObject::Create("Rider");
        person->SetActive(false);  // built on waking, with the cap set
        auto* animator = person->AddComponent<engine::Animator>();
        animator->SetController("PlayerAnimator");
        auto* figure = person->AddComponent<CharacterFigure>();
        figure->hat = {0.1f, 0.1f, 0.3f, 1};
        GameObject* rack = GameObject::Create("Rack", person);
        rack->transform()->SetLocalPosition({0.8f, 1.5f, 0});  // where the skeleton's hand holds it
        figure->held = {rack->transform()};
        person->SetActive(true);
        return figure;
    }
    CharacterFigure* Seat(engine::Transform* sitPoint, const char* flag) {
        CharacterFigure* figure = Person();
        GameObject* person = figure->gameObject();
        auto* animator = person->GetComponent<engine::Animator>();
        person->transform()->SetParent(sitPoint, false);
        person->transform()->SetLocalPosition({0, 0, 0});
        Frames(1);
        animator->SetBool(flag, true);
        Seconds(1.f);
        return figure;
    }
};

TEST_F(SeatedFigureTest, ASeatedPersonSitsInsideTheCabinOrOnTheSaddleAndHoldsWhatHeCarries) {
    Ground();
    GameObject::Create("Population")->AddComponent<AIContoller>();
    struct Case {
        const char* vehicle;
        const char* flag;
        const char* shell;  // the cabin of a car, the frame of a two-wheeler
        bool car;
    } cases[] = {
        // Traffic and police cars are this car in other colours (and go back to their pool off the lanes).
        {"Car", "DriveCar", "Cabin", true},
        {"Motorbike", "DriveBike", "Frame", false},
        {"Scooter", "DriveBike", "Frame", false},
        {"Cycle", "DriveCycle", "Frame", false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        GameObject* vehicle = Spawn(c.vehicle, {x += 12.f, 0.1f, 0});
        Seconds(0.5f);
        auto* seat = vehicle->GetComponent<VehicleSeat>();
        ASSERT_TRUE(seat && seat->sitPoint);
        CharacterFigure* figure = Seat(seat->sitPoint.get(), c.flag);
        EXPECT_EQ(figure->pose(), "drive");
        engine::Transform* shell = Find(vehicle->transform(), c.shell);
        ASSERT_TRUE(shell);
        engine::Transform* body = figure->transform();
        if (c.car) {
            EXPECT_LT(Top(Find(body, "FigureHatCrown")), Top(shell)) << "the cap comes out through the roof";
            EXPECT_LT(Top(Find(body, "FigureHead")), Top(shell)) << "the head comes out through the roof";
        } else {
            const float hips = Bottom(Find(body, "FigureHips"));
            EXPECT_GT(hips, Top(shell) - 0.15f) << "the hips sink into the frame";
            EXPECT_LT(hips, Top(shell) + 0.3f) << "the rider floats over the saddle";
        }
        // What he shows is in his fist, not where the skeleton's arm would hold it.
        engine::Transform* grip = Find(body, "FigureGripR");
        ASSERT_TRUE(grip);
        EXPECT_LT(engine::Distance(figure->held[0]->position(), grip->position()), 1e-3f);
        EXPECT_LT(engine::Distance(Find(grip->parent(), "Hand")->position(), grip->position()), 0.1f);
    }
}

TEST_F(SeatedFigureTest, AGunOutIsHeldWhereTheGameHoldsItAndPutAwayTheArmHangsAgain) {
    Ground();
    CharacterFigure* figure = Person();
    figure->transform()->SetPosition({0, 0, 0});
    // The player's gun rack, where his skeleton's hand holds it, with one gun in it.
    GameObject* rack = GameObject::Create("GunRack", figure->gameObject());
    rack->transform()->SetLocalPosition({0.8f, 1.5f, 0.05f});
    GameObject* gun = GameObject::Create("Gun", rack);
    figure->reach = rack->transform();
    engine::Transform* hand = Find(Find(figure->transform(), "FigureGripR")->parent(), "Hand");
    const engine::Vector3 rackAt = rack->transform()->position();
    for (bool out : {true, false, true}) {
        SCOPED_TRACE(out);
        gun->SetActive(out);
        Seconds(0.5f);
        EXPECT_EQ(rack->transform()->position(), rackAt) << "the gun moved";
        if (out) {
            EXPECT_LT(engine::Distance(hand->position(), rackAt), 0.1f) << "the gun floats beside the hand";
        } else {
            EXPECT_LT(hand->position().y, 1.f) << "the arm stays up with no gun";
        }
    }
}

// Rosa as mission 2 builds her, taking the seat beside the player in the car he drives: she
// sits as a driver does, her head under the cabin's roof and inside the cabin.
TEST_F(SeatedFigureTest, AMissionPassengerSitsUnderTheRoofBesideThePlayer) {
    Ground();
    GameObject::Create("Population")->AddComponent<AIContoller>();
    // The player drives (she leaves the seat when he does not).
    auto* scene = GameObject::Create("GameManagers")->AddComponent<GameObjectsContainer>();
    scene->CurrentPlayer().SetState(CurrentPlayerStateEnum::Driving);
    GameObject* car = Spawn("Car", {0, 0.1f, 0});
    Seconds(0.5f);
    auto* vehicle = car->GetComponent<VehicleScriptsContainer>();
    ASSERT_TRUE(vehicle && vehicle->aIVehicle);
    vehicle->aIVehicle->vehicleStatus = VehicleStatus::Player;

    // Her node of the level, without the level's task she reports to.
    auto level = engine::Assets::TemplateJson("Level2");
    ASSERT_TRUE(level);
    engine::Json node;
    for (const auto& child : (*level)["children"])
        if (child.value("name", "") == "Rosa") node = child;
    ASSERT_FALSE(node.is_null());
    for (auto& c : node["components"]) c.erase("onGetInVehicleEvent");
    auto built = engine::Assets::BuildObjects(engine::Json::array({node}), "Level2 Rosa",
                                              engine::SceneManager::GetActiveScene().handle);
    ASSERT_EQ(built.size(), 1u);
    GameObject* rosa = built[0];
    rosa->transform()->SetPosition({3, 0.1f, 0});
    Seconds(0.5f);

    auto* passenger = rosa->GetComponent<PassengerController_CarBikePickAble>();
    auto* seat = car->GetComponent<VehicleSeat>();
    ASSERT_TRUE(passenger && seat && seat->handleTrigger);
    passenger->walkTowardsTarget = true;
    passenger->OnTriggerEnter(seat->handleTrigger->GetComponent<engine::Collider>());
    ASSERT_FALSE(passenger->walkTowardsTarget) << "she did not take the seat";
    Seconds(1.f);

    auto* figure = rosa->GetComponent<CharacterFigure>();
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->pose(), "drive");
    engine::Transform* cabin = Find(car->transform(), "Cabin");
    engine::Transform* head = Find(rosa->transform(), "FigureHead");
    ASSERT_TRUE(cabin && head);
    EXPECT_LT(Top(head), Top(cabin)) << "her head comes out through the roof";
    const engine::Bounds room = cabin->GetComponent<engine::MeshRenderer>()->bounds();
    const engine::Vector3 at = head->position();
    EXPECT_TRUE(at.x > room.min().x && at.x < room.max().x && at.z > room.min().z && at.z < room.max().z)
        << "her head is outside the cabin";
}

}  // namespace
