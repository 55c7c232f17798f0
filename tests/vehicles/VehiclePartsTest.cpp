// Loose parts on the shipped car: its doors come loose after 100 health points lost in all,
// hang on a hinge off the body's mass, break off when the hinge drifts or breaks, are gone
// 10 s later and come back with the car when it is re-used, its mass whole after any number of
// lives; the glass of a loose door shatters; the breakable pieces' health rules.
#include "vehicles/VehicleTestSupport.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/Json.hpp"
#include "engine/Runtime.hpp"
#include "engine/physics/HingeJoint.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Renderer.hpp"
#include "player/HealthSystem.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/DamageableObject.hpp"
#include "vehicles/DetachableObject.hpp"

namespace {

using engine::GameObject;

class VehiclePartsTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        Ground();
        GameObject* go = Spawn("Car", {0, 0.1f, 0});
        car = go->GetComponent<VehicleScriptsContainer>();
        // Enough health that 100 points lost leave the car on the road.
        car->healthSystem->MaxHp = car->healthSystem->CurrentHp = 400;
        seat = car->fourWheeler.carComponents.get();
        Seconds(0.5f);
        builtMass = car->_rigidBody->mass;
    }
    DetachableObject* Door(bool left) const {
        engine::Transform* door = (left ? seat->leftDoorInstanced : seat->rightDoorInstanced).get();
        return door ? door->GetComponent<DetachableObject>() : nullptr;
    }
    void Lose(int points, int hits) {
        for (int i = 0; i < hits; ++i) car->healthSystem->SubstractHealth(points, false);
    }
    // The spawner's re-use of a wreck: the car restored, its health refilled.
    void Recover() {
        car->aIVehicleAdvanceController->RecoverDestroyedVehicle();
        car->healthSystem->Init();
        Frames(2);
    }
    VehicleScriptsContainer* car = nullptr;
    CarComponents* seat = nullptr;
    float builtMass = 0;
};

// The live doors are copies of the template doors beside them, made straight from the live tree:
// each equals the door's written tree built back (every field of its panel, glass and shards).
TEST_F(VehiclePartsTest, ADoorCopyIsTheTemplateDoorsWrittenTreeBuiltBack) {
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        GameObject* source = (left ? seat->leftDoor : seat->rightDoor)->gameObject();
        ASSERT_FALSE(source->activeSelf()) << "the template door waits, hidden";
        const size_t objects = engine::Runtime::Get().ObjectCount();
        engine::Json list = engine::Json::array();
        engine::Assets::WriteTree(source, list.emplace_back());
        std::vector<GameObject*> built = engine::Assets::BuildObjects(list, "written door", source->scene().handle);
        ASSERT_EQ(built.size(), 1u);
        const size_t made = engine::Runtime::Get().ObjectCount() - objects;
        GameObject* copy = engine::Assets::CopyTree(source, "copied door", source->scene().handle);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(engine::Runtime::Get().ObjectCount() - objects, 2 * made);
        engine::Json a, b;
        engine::Assets::WriteTree(built.front(), a);
        engine::Assets::WriteTree(copy, b);
        EXPECT_EQ(b.dump(), a.dump());
        EXPECT_GE(b["children"].size(), 2u) << "the panel and the window";
        // The live door has the same parts, shown (woken, its glass found its renderer and shards).
        GameObject* live = (left ? seat->leftDoorInstanced : seat->rightDoorInstanced)->gameObject();
        EXPECT_TRUE(live->activeSelf());
        engine::Json l;
        engine::Assets::WriteTree(live, l);
        ASSERT_EQ(l["children"].size(), a["children"].size());
        for (size_t i = 0; i < a["children"].size(); ++i) {
            EXPECT_EQ(l["children"][i]["name"], a["children"][i]["name"]);
            EXPECT_EQ(l["children"][i]["components"].size(), a["children"][i]["components"].size());
        }
    }
}

TEST_F(VehiclePartsTest, DoorsComeLooseAfterAHundredPointsLostInAllOffTheBodysMass) {
    ASSERT_NE(Door(true), nullptr);
    ASSERT_NE(Door(false), nullptr);
    Lose(25, 3);
    EXPECT_FALSE(Door(true)->IsLoose) << "75 lost";
    Lose(25, 1);
    for (bool left : {true, false}) {
        DetachableObject* door = Door(left);
        EXPECT_TRUE(door->IsLoose);
        EXPECT_NE(door->Hinge.get(), nullptr);
        EXPECT_EQ(door->transform()->parent(), car->transform()) << "hangs on the car";
    }
    EXPECT_FLOAT_EQ(car->_rigidBody->mass, builtMass - 20) << "two doors of 10";
    Frames(6);
    EXPECT_FALSE(Door(true)->IsDetached) << "a hinge that holds keeps the door";

    // The glass of a loose door shatters at the first check: no broken-glass material, so hidden.
    auto* glass = Door(true)->GetComponentInChildren<GlassDO>(true);
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->IsDead());
    EXPECT_FALSE(glass->Renderer->enabled());
}

TEST_F(VehiclePartsTest, OneBigHitIsNeededWithoutTheAddedUpHealthAndANegativeForceNeverGoesLoose) {
    struct Case {
        float looseForce;
        bool addsUp;
        int points, hits;
        bool loose;
    } cases[] = {{100, false, 60, 3, false}, {100, false, 100, 1, true}, {-1, true, 100, 3, false}, {40, true, 20, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looseForce);
        DetachableObject* door = Door(true);
        door->LooseForce = c.looseForce;
        door->LooseHealth = c.looseForce;
        door->UseLoseHealth = c.addsUp;
        Lose(c.points, c.hits);
        EXPECT_EQ(door->IsLoose, c.loose);
        Recover();
    }
}

TEST_F(VehiclePartsTest, ADoorBreaksOffPastHalfAMetreOfDriftIsGoneTenSecondsLaterAndComesBackWithTheCar) {
    Lose(50, 2);
    DetachableObject* door = Door(true);
    ASSERT_TRUE(door->IsLoose);
    const engine::Vector3 local = door->InitialPos;
    // Pulled well off its hinge point: the next check breaks it off.
    door->transform()->SetPosition(door->transform()->position() - car->transform()->right() * 1.5f);
    Frames(6);
    EXPECT_TRUE(door->IsDetached);
    EXPECT_EQ(door->transform()->parent(), nullptr) << "free of the car";
    EXPECT_EQ(door->Hinge.get(), nullptr);
    EXPECT_EQ(Count("part broke off"), 1);
    Seconds(9.5f);
    EXPECT_TRUE(door->gameObject()->activeSelf()) << "still lying there at 9.5 s";
    Seconds(0.6f);
    EXPECT_FALSE(door->gameObject()->activeSelf()) << "gone after 10 s";
    EXPECT_EQ(Count("part gone"), 1);

    Recover();
    EXPECT_TRUE(door->gameObject()->activeSelf());
    EXPECT_EQ(seat->leftDoorInstanced.get(), door->transform()) << "the same door, back";
    EXPECT_EQ(door->transform()->parent(), car->transform()) << "under the car before it is placed";
    EXPECT_LT(glm::length(door->transform()->localPosition() - local), 1e-4f);
    EXPECT_FALSE(door->IsLoose);
    EXPECT_FALSE(door->IsDetached);
    EXPECT_EQ(door->GetComponent<engine::Rigidbody>(), nullptr) << "its own body removed";
    EXPECT_FLOAT_EQ(car->_rigidBody->mass, builtMass);
    door->OnRecoverDestroyedVehicle();
    EXPECT_FLOAT_EQ(car->_rigidBody->mass, builtMass) << "a second restore does nothing";
}

TEST_F(VehiclePartsTest, APooledCarKeepsItsMassOverTenLives) {
    for (int life = 0; life < 10; ++life) {
        SCOPED_TRACE(life);
        Lose(20, 5);
        ASSERT_TRUE(Door(true)->IsLoose);
        if (life % 2 == 0) {
            // Every other life the hinge gives way in the physics.
            Door(false)->Hinge->breakForce = 0.001f;
            Frames(8);
            EXPECT_TRUE(Door(false)->IsDetached);
        }
        EXPECT_LT(car->_rigidBody->mass, builtMass);
        Recover();
        EXPECT_FLOAT_EQ(car->_rigidBody->mass, builtMass);
        EXPECT_FALSE(Door(true)->IsLoose);
        EXPECT_FALSE(Door(false)->IsDetached);
        EXPECT_EQ(Door(false)->transform()->parent(), car->transform());
    }
}

TEST_F(VehiclePartsTest, ABrokenPieceIgnoresFurtherDamageButDeathStillRuns) {
    GameObject* go = GameObject::Create("Piece");
    auto* piece = go->AddComponent<DamageableObject>();
    Frames(1);
    std::vector<float> changes;
    int deaths = 0;
    piece->OnChangeHealthAction = [&](float change) { changes.push_back(change); };
    piece->OnDeathAction = [&] { ++deaths; };
    piece->MaxDamage = 30;
    piece->SetDamage(50);
    EXPECT_FLOAT_EQ(piece->Health, 70) << "clamped to the largest single damage";
    EXPECT_FLOAT_EQ(piece->HealthPercent, 0.7f);
    piece->SetDamage(-5);
    EXPECT_FLOAT_EQ(piece->Health, 70) << "no negative damage";
    piece->Kill();
    EXPECT_FLOAT_EQ(piece->Health, 0);
    EXPECT_EQ(deaths, 1);
    piece->Kill();
    piece->SetDamage(10);
    EXPECT_EQ(deaths, 1) << "dead stays dead";
    EXPECT_EQ(changes, (std::vector<float>{-30, 0, -70}));
    piece->Death();
    EXPECT_EQ(deaths, 2) << "Death runs whatever the health";
    EXPECT_EQ(piece->LocalCenterPoint(), engine::Vector3(0, 0, 0)) << "no mesh";
}

}  // namespace
