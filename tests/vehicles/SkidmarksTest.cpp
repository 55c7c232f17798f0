// Tyre marks: the ring of 1024 sections, chained strips and what the mesh draws of them, the
// intensity limits; and a car sliding on the shipped template writes marks above a slip of 0.4
// while the player drives it, into the ground manager (a jet ski into the water one).
#include "vehicles/VehicleTestSupport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/render/Mesh.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/Skidmarks.hpp"
#include "vehicles/VehicleControl.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;

class SkidmarksTest : public VehicleTest {
protected:
    Skidmarks* Manager(bool water = false) {
        GameObject* go = GameObject::Create(water ? "WaterSkidMarks" : "Skidmarks");
        Skidmarks* marks = water ? go->AddComponent<WaterSkidMarks>() : go->AddComponent<Skidmarks>();
        Frames(1);
        return marks;
    }
    static int Quads(Skidmarks* marks) {
        marks->RebuildMesh();
        return static_cast<int>(marks->MarksMesh()->vertices.size()) / 4;
    }
};

TEST_F(SkidmarksTest, IntensityIsCappedAndANegativeOneAddsNothing) {
    Skidmarks* marks = Manager();
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, 1.7f, -1), 0);
    EXPECT_FLOAT_EQ(marks->Section(0).intensity, 1.f);
    EXPECT_FLOAT_EQ(marks->Section(0).pos.y, 0.02f) << "lifted off the ground";
    EXPECT_EQ(marks->AddSkidMark({0, 0, 1}, {0, 1, 0}, -0.1f, 0), -1);
    EXPECT_EQ(marks->numMarks, 1);
}

TEST_F(SkidmarksTest, ThreeChainedSectionsDrawAZeroLengthQuadThenAVisibleOne) {
    Skidmarks* marks = Manager();
    int last = -1;
    for (float z : {0.f, 1.f, 2.f}) last = marks->AddSkidMark({0, 0, z}, {0, 1, 0}, 0.5f, last);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(Quads(marks), 2);
    const engine::Mesh& mesh = *marks->MarksMesh();
    EXPECT_LT(glm::length(mesh.vertices[0] - mesh.vertices[2]), 1e-5f) << "the strip's first segment has no length";
    EXPECT_NEAR(glm::length(mesh.vertices[4] - mesh.vertices[6]), 1.f, 1e-4f);
    EXPECT_NEAR(glm::length(mesh.vertices[6] - mesh.vertices[7]), 0.275f, 1e-4f) << "the strip's width";
    EXPECT_FLOAT_EQ(mesh.colors[0].a, 0.5f) << "the intensity is the alpha";
    EXPECT_EQ(mesh.triangles.size(), 12u);
}

TEST_F(SkidmarksTest, TheRingHolds1024AndForgetsQuadsWhosePredecessorIsGone) {
    Skidmarks* marks = Manager();
    ASSERT_EQ(marks->maxMarks, 1024);
    int last = -1;
    for (int i = 0; i < 1024; ++i) last = marks->AddSkidMark({0, 0, i * 0.1f}, {0, 1, 0}, 0.5f, last);
    // Section 0 starts the strip; section 1's predecessor is numMarks - 1024 = 0: not drawn.
    EXPECT_EQ(Quads(marks), 1022);
    last = marks->AddSkidMark({0, 0, 102.4f}, {0, 1, 0}, 0.5f, last);
    EXPECT_EQ(last, 1024);
    EXPECT_FLOAT_EQ(marks->skidmarks[0].pos.z, 102.4f) << "the 1025th reuses slot 0";
    EXPECT_EQ(marks->Section(1024).lastIndex, 1023);
    // One more drawn in slot 0, one fewer at the old end (section 2's predecessor is now too old).
    EXPECT_EQ(Quads(marks), 1022);
}

TEST_F(SkidmarksTest, ASlidingCarThePlayerDrivesLeavesMarksAboveTheStartSlip) {
    Skidmarks* ground = Manager(false);
    Skidmarks* water = Manager(true);
    Ground();
    GameObject* managers = GameObject::Create("GameManagers");
    managers->AddComponent<GameObjectsContainer>();
    GameObject::Create("Player")->AddComponent<PlayerCharacterScriptsContainer>();
    GameObject* go = Spawn("Car", {0, 0.1f, 0});
    auto* car = go->GetComponent<VehicleScriptsContainer>();
    Frames(2);
    GameObjectsContainer::Instance()->CurrentPlayer().ChangeCurrentPlayer(go->transform(), CurrentPlayerStateEnum::Driving);
    Frames(2);
    auto* writer = car->fourWheeler.vehicleControl->GetWheelColliders().front()->GetComponent<WheelSkidmarks>();
    ASSERT_NE(writer, nullptr) << "the driven car's wheels get writers";
    EXPECT_EQ(ground->numMarks, 0) << "standing still";
    // Thrown sideways: the wheels slide.
    car->_rigidBody->SetVelocity({12, 0, 0});
    Frames(10);
    EXPECT_GT(ground->numMarks, 0);
    EXPECT_EQ(water->numMarks, 0);
    EXPECT_GT(static_cast<int>(ground->MarksMesh()->vertices.size()), 0) << "built after the frame";
    const int before = water->numMarks;
    car->aIVehicleAdvanceController->isVehicleIsJetSki = true;
    car->_rigidBody->SetVelocity({-12, 0, 0});
    Frames(10);
    EXPECT_GT(water->numMarks, before) << "a jet ski writes wakes";
}

}  // namespace
